/*
 * Holds shared pointers to clients, rooms and image sources in three hashes, keyed by id or
 * address. Looking up an unknown key gives a null pointer and adds no entry. The local client is
 * not kept apart: it is found through the user id that Options holds at the moment of the call.
 */
#include "chat/client/LocalCache.h"

#include "chat/client/Options.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"

#include <memory>

namespace brivo {

// With a known id the passed object is dropped in favour of the first one, so callers must go on
// with the returned pointer.
QSharedPointer<ChatClient> LocalCache::addChatClient(const QSharedPointer<ChatClient>& client) {
    if (!client)
        return {};
    auto it = m_clients.find(client->id());
    if (it == m_clients.end())
        it = m_clients.insert(client->id(), client);
    return it.value();
}

QSharedPointer<ChatClient> LocalCache::getChatClientById(qint32 id) const {
    return m_clients.value(id);
}

QSharedPointer<ChatClient> LocalCache::getLocalChatClient() const {
    return m_clients.value(Options::getInstance()->userId());
}

void LocalCache::purgeChatClient(qint32 id) {
    m_clients.remove(id);
}

void LocalCache::addChatRoom(const QSharedPointer<ChatRoom>& room) {
    if (room)
        m_rooms.insert(room->id(), room);
}

void LocalCache::addChatRooms(const QList<QSharedPointer<ChatRoom>>& rooms) {
    for (const auto& r : rooms)
        addChatRoom(r);
}

QSharedPointer<ChatRoom> LocalCache::getChatRoomById(qint32 id) const {
    return m_rooms.value(id);
}

void LocalCache::removeChatRoomById(qint32 id) {
    m_rooms.remove(id);
}

QSharedPointer<QObject> LocalCache::addImage(const QString& url, const QSharedPointer<QObject>& image) {
    auto it = m_images.find(url);
    if (it == m_images.end()) {
        // Null is refused only for a new address; for a known one the call acts as a lookup.
        if (!image)
            return {};
        it = m_images.insert(url, image);
    }
    return it.value();
}

QSharedPointer<QObject> LocalCache::getImageByUrl(const QString& url) const {
    return m_images.value(url);
}

void LocalCache::reset() {
    m_clients.clear();
    m_rooms.clear();
}

} // namespace brivo
