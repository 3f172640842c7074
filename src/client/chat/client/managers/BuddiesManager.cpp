/*
 * Keeps the buddies in m_list and tells listeners when the list is replaced or gains an entry.
 */
#include "chat/client/managers/BuddiesManager.h"

#include <memory>

namespace brivo {

void BuddiesManager::setBuddies(const QVariantList& records) {
    m_list.replace(records);
    emit buddiesManagerUsersChanged();
}

void BuddiesManager::addBuddy(const QSharedPointer<ChatClient>& client) {
    // Listeners hear only of real additions, not of null or a repeated id.
    if (m_list.add(client))
        emit buddiesManagerUsersChanged();
}

void BuddiesManager::removeBuddy(qint32 id) {
    m_list.remove(id);
}

bool BuddiesManager::isBuddy(const QSharedPointer<ChatClient>& client) const {
    return isBuddy(client.data());
}

bool BuddiesManager::isBuddy(const ChatClient* client) const {
    // Matches by id, so another object for the same user also counts.
    return m_list.contains(client);
}

} // namespace brivo
