#pragma once

#include "chat/client/events/RoomEvent.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/models/RoomsListModel.h"
#include "util/Singleton.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QVariantList>

namespace brivo {

class ServerEvent;
class Timer;

/// The rooms known to the client, sorted by index, and the room the local user is in. Follows
/// the server's room events; switches the local user into another room on request.
class RoomsManager : public QObject, public Singleton<RoomsManager> {
    Q_OBJECT
    Q_PROPERTY(brivo::RoomsListModel* rooms READ rooms CONSTANT)
    Q_PROPERTY(brivo::ChatRoom* currentRoom READ currentRoomObject NOTIFY roomsManagerCurrentRoomChanged)
public:
    /// The sorted list, one object for the manager's life.
    RoomsListModel* rooms() { return &m_rooms; }
    QList<QSharedPointer<ChatRoom>> roomList() const { return m_rooms.rooms(); }
    /// A new ChatRoom for every record, each registered in the room registry.
    void setRooms(const QVariantList& records);
    /// Replaces the list with these rooms (and registers them).
    void setRooms(const QList<QSharedPointer<ChatRoom>>& rooms);
    QSharedPointer<ChatRoom> currentRoom() const { return m_currentRoom; }
    ChatRoom* currentRoomObject() const { return m_currentRoom.data(); }
    /// The current room's id, or 0 with no current room.
    qint32 currentRoomId() const;
    /// While a room is current, its members' local times advance by a minute each minute.
    void setCurrentRoom(const QSharedPointer<ChatRoom>& room);
    /// "ChatRoomsService.switchRoom"; on a non-null reply the room becomes current, takes the
    /// reply's members and "roomSwitched" is raised. Until then the old room stays current.
    /// A password given here (typed by the user) is sent as its digest and, once the server let
    /// the user in, kept in memory for this session's later entries into the room (after a
    /// reconnection); without one the kept digest, if any, goes.
    Q_INVOKABLE void switchRoom(const QSharedPointer<brivo::ChatRoom>& room, const QString& password = {});
    Q_INVOKABLE void switchRoomById(qint32 roomId);
    /// The session ended: no room is current (the clock stops) and no password is kept. A switch
    /// asked before is dropped when its reply comes.
    void endSession();
    /// The password digest that let the user into the room this session; empty when none.
    QString roomKey(qint32 roomId) const { return m_roomKeys.value(roomId); }
    /// Raises "firstRoom" (the shell, after the first switch of a login).
    void raiseFirstRoom();
    /// How long after a lost connection the members listed then count as coming back.
    static constexpr qint64 RETURN_WINDOW_MS = 120'000;
    /// True once when this member enters this room within the window after the connection went
    /// while he was listed in it: he is returning (after a server restart every client comes
    /// back), not arriving.
    bool takeExpectedReturn(qint32 roomId, qint32 clientId);

signals:
    void roomsManagerCurrentRoomChanged();
    void roomSwitched(const brivo::RoomEvent& event);
    /// The server did not let the user into the room (the old room stays current); why is the
    /// server's text when it gave one ("Wrong password."), else empty.
    void switchRefused(qint32 roomId, const QString& why);
    /// FIRST_ROOM: nothing set.
    void firstRoom();

private:
    friend class Singleton<RoomsManager>;
    RoomsManager();
    void onRoomCreated(ServerEvent& e);
    void onRoomUpdated(ServerEvent& e);
    void onRoomDeleted(ServerEvent& e);
    void onRoomClientsCount(ServerEvent& e);
    /// Acts on what a listed room announces: count questions and the sounds of its members.
    void watch(const QList<QSharedPointer<ChatRoom>>& rooms);
    void askClientsCount(ChatRoom* room);
    void onMemberEntered(ChatRoom* room);
    void onMemberLeft(ChatRoom* room);
    /// The connection went: the current room's members are expected back.
    void expectReturns();

    RoomsListModel m_rooms;
    QSharedPointer<ChatRoom> m_currentRoom;
    Timer* m_minuteTimer = nullptr;
    QHash<qint32, QString> m_roomKeys; ///< room id -> password digest the server accepted
    bool m_countsPushed = false;       ///< this login's server tells every count change itself
    QHash<QPair<qint32, qint32>, qint64> m_expectedReturns; ///< (room, member) -> until, ms since the epoch
};

} // namespace brivo
