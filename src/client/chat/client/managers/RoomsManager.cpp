#include "chat/client/managers/RoomsManager.h"

#include "chat/client/LocalCache.h"

#include <memory>

namespace brivo {

namespace {
std::unique_ptr<RoomsManager>& holder() {
    static std::unique_ptr<RoomsManager> instance;
    return instance;
}
} // namespace

RoomsManager* RoomsManager::getInstance() {
    auto& h = holder();
    if (!h)
        h.reset(new RoomsManager());
    return h.get();
}

void RoomsManager::resetInstance() {
    holder().reset();
}

void RoomsManager::setRooms(const QList<QSharedPointer<ChatRoom>>& rooms) {
    m_rooms = rooms;
    LocalCache::getInstance()->addChatRooms(rooms);
}

qint32 RoomsManager::currentRoomId() const {
    return m_currentRoom ? m_currentRoom->id() : 0;
}

void RoomsManager::setCurrentRoom(const QSharedPointer<ChatRoom>& room) {
    if (m_currentRoom == room)
        return;
    m_currentRoom = room;
    emit roomsManagerCurrentRoomChanged();
}

} // namespace brivo
