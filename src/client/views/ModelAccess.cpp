/*
 * Forwards the screens' questions and orders about the chat to the objects that hold the answers:
 * LocalCache for lookups by id, the singleton managers for rooms, groups, buddies and blocked
 * users, and the ChatClient or ChatRoom passed in. Nothing is stored here, so a call reads the
 * state of that moment. The header needs only forward declarations for the chat types, so a screen
 * can use these functions without including the managers. Functions that take a reference need an
 * object the caller has already checked for null.
 */
#include "views/ModelAccess.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/ClientSettings.h"
#include "chat/client/LocalCache.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/BuddiesManager.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "util/VariantUtil.h"

#include <QAbstractItemModel>

namespace brivo::ModelAccess {

QSharedPointer<ChatClient> localClient() {
    return ChatClient::getLocalChatClient();
}

QSharedPointer<ChatClient> client(qint32 id) {
    return LocalCache::getInstance()->getChatClientById(id);
}

QSharedPointer<ChatRoom> currentRoom() {
    return RoomsManager::getInstance()->currentRoom();
}

QSharedPointer<ChatRoom> room(qint32 id) {
    return LocalCache::getInstance()->getChatRoomById(id);
}

QString nicknameCensored(const ChatClient& client) {
    return client.nicknameCensored();
}

bool isVisible(const ChatClient& client) {
    return client.visible();
}

QString country(const ChatClient& client) {
    return client.country();
}

QSharedPointer<ChatGroup> group(const ChatClient& client) {
    return client.group();
}

ClientSettings* settings(const ChatClient& client) {
    return client.settings();
}

bool localGroupAllows(int permissionBit) {
    const auto local = localClient();
    // Without a local user nothing is allowed. A user whose group isn't known is refused too, as
    // the test on g comes before permissions() is reached.
    if (!local)
        return false;
    const auto g = group(*local);
    return g && g->permissions()->has(Permissions::Bit(permissionBit));
}

bool localGroupHasTab(int tabBit) {
    const auto local = localClient();
    if (!local)
        return false;
    const auto g = group(*local);
    return g && g->tabsPermissions()->has(TabsPermissions::Bit(tabBit));
}

QString welcomeMessage(const ChatRoom& room) {
    return room.welcomeMessage();
}

int memberCount(const ChatRoom& room) {
    return room.clientsCount();
}

int maxUsers(const ChatRoom& room) {
    return room.maxUsers();
}

QString roomName(const ChatRoom& room) {
    return room.name();
}

void setRooms(const QVariantList& records) {
    RoomsManager::getInstance()->setRooms(records);
}

void setGroups(const QVariantList& records) {
    GroupsManager::getInstance()->setGroups(records);
}

void setBlocked(const QVariantList& records) {
    BlockedManager::getInstance()->setBlocked(records);
}

void setBuddies(const QVariantList& records) {
    BuddiesManager::getInstance()->setBuddies(records);
}

void setChatClients(const QSharedPointer<ChatRoom>& room, const QVariantList& records) {
    // A null room drops the records, so the result of currentRoom() can be passed in unchecked.
    if (room)
        room->setChatClients(records);
}

void setCurrentRoom(const QSharedPointer<ChatRoom>& room) {
    RoomsManager::getInstance()->setCurrentRoom(room);
}

void raiseFirstRoom() {
    RoomsManager::getInstance()->raiseFirstRoom();
}

QAbstractItemModel* membersModel(const QSharedPointer<ChatRoom>& room) {
    return room ? room->clients() : nullptr;
}

QAbstractItemModel* buddiesModel() {
    return BuddiesManager::getInstance()->users();
}

QAbstractItemModel* blockedModel() {
    return BlockedManager::getInstance()->users();
}

QAbstractItemModel* roomsModel() {
    return RoomsManager::getInstance()->rooms();
}

qint32 roomIdAt(int row) {
    const auto rooms = RoomsManager::getInstance()->roomList();
    // Rows outside the list, such as -1 or row 3 in a list of three rooms, give 0 instead of
    // reading past the end.
    return row >= 0 && row < rooms.size() ? rooms[row]->id() : 0;
}

void switchRoom(const QSharedPointer<ChatRoom>& room, const QString& password) {
    if (room)
        RoomsManager::getInstance()->switchRoom(room, password);
}

bool hasRoomKey(qint32 roomId) {
    // Tells only that a key is present; the key itself isn't handed to the screen.
    return !RoomsManager::getInstance()->roomKey(roomId).isEmpty();
}

} // namespace brivo::ModelAccess
