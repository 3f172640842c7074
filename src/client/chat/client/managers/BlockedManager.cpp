/*
 * Keeps the blocked users in m_list, which deals with duplicates and the registry, and signals
 * additions and replacements.
 */
#include "chat/client/managers/BlockedManager.h"

#include <memory>

namespace brivo {

void BlockedManager::setBlocked(const QVariantList& records) {
    m_list.replace(records);
    // Raised even when the new records equal the old ones.
    emit blockedUsersCollectionChanged();
}

void BlockedManager::addBlocked(const QSharedPointer<ChatClient>& client) {
    // False for null or an id already held, so blocking twice signals once.
    if (m_list.add(client))
        emit blockedUsersCollectionChanged();
}

void BlockedManager::removeBlocked(qint32 id) {
    m_list.remove(id);
}

bool BlockedManager::isBlocked(const QSharedPointer<ChatClient>& client) const {
    return isBlocked(client.data());
}

bool BlockedManager::isBlocked(const ChatClient* client) const {
    return m_list.contains(client);
}

} // namespace brivo
