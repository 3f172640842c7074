#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVariantList>

class QAbstractItemModel;

namespace brivo {

class ChatClient;
class ChatGroup;
class ChatRoom;
class ClientSettings;

/// The few reads the screens make of the chat model, in one place.
namespace ModelAccess {
QSharedPointer<ChatClient> localClient();
/// The registered client of the id, or null.
QSharedPointer<ChatClient> client(qint32 id);
QSharedPointer<ChatRoom> currentRoom();
QSharedPointer<ChatRoom> room(qint32 id);
/// The displayed nickname ("loginCensored", else "login").
QString nicknameCensored(const ChatClient& client);
bool isVisible(const ChatClient& client);
QString country(const ChatClient& client);
/// The client's group, or null when none of that name is known.
QSharedPointer<ChatGroup> group(const ChatClient& client);
/// The client's settings, or null.
ClientSettings* settings(const ChatClient& client);
/// Whether the local user's group has the permission bit (false without a local user or group).
bool localGroupAllows(int permissionBit);
/// Whether the local user's group has the administration tab bit (TabsPermissions).
bool localGroupHasTab(int tabBit);
QString welcomeMessage(const ChatRoom& room);
/// The room's member count (the shown members for the current room) and maximum.
int memberCount(const ChatRoom& room);
int maxUsers(const ChatRoom& room);
QString roomName(const ChatRoom& room);
/// Fills the managers from initial-data lists.
void setRooms(const QVariantList& records);
void setGroups(const QVariantList& records);
void setBlocked(const QVariantList& records);
void setBuddies(const QVariantList& records);
/// The room takes the records as its members.
void setChatClients(const QSharedPointer<ChatRoom>& room, const QVariantList& records);
void setCurrentRoom(const QSharedPointer<ChatRoom>& room);
/// Raises "firstRoom" on the rooms manager.
void raiseFirstRoom();
/// The list models the screens draw: a room's members, the buddies, the blocked users, the rooms.
QAbstractItemModel* membersModel(const QSharedPointer<ChatRoom>& room);
QAbstractItemModel* buddiesModel();
QAbstractItemModel* blockedModel();
QAbstractItemModel* roomsModel();
/// The id of the room in the given row of the rooms list, 0 when none.
qint32 roomIdAt(int row);
/// switchRoom of the rooms manager, with the password the user typed (or none).
void switchRoom(const QSharedPointer<ChatRoom>& room, const QString& password = {});
/// Whether a password that let the user into the room this session is kept.
bool hasRoomKey(qint32 roomId);
} // namespace ModelAccess

} // namespace brivo
