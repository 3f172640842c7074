#pragma once

// Still to come: the sorted rooms list model, room switching with its reply, the three room
// server events and RoomEvent. What is here is the room list and the current room the event
// filter and the services already read; extend this class, keep its API.

#include "chat/client/models/ChatRoom.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>

namespace brivo {

/// The rooms known to the client and the room the local user is in.
class RoomsManager : public QObject {
    Q_OBJECT
public:
    static RoomsManager* getInstance();
    static void resetInstance();

    QList<QSharedPointer<ChatRoom>> roomList() const { return m_rooms; }
    /// Replaces the list (and registers the rooms in LocalCache).
    void setRooms(const QList<QSharedPointer<ChatRoom>>& rooms);
    QSharedPointer<ChatRoom> currentRoom() const { return m_currentRoom; }
    /// The current room's id, or 0 with no current room.
    qint32 currentRoomId() const;
    void setCurrentRoom(const QSharedPointer<ChatRoom>& room);

signals:
    void roomsManagerCurrentRoomChanged();

private:
    RoomsManager() = default;
    QList<QSharedPointer<ChatRoom>> m_rooms;
    QSharedPointer<ChatRoom> m_currentRoom;
};

} // namespace brivo
