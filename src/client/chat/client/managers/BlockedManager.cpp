#include "chat/client/managers/BlockedManager.h"

#include "chat/client/models/ChatClient.h"

#include <memory>

namespace brivo {

namespace {
std::unique_ptr<BlockedManager>& holder() {
    static std::unique_ptr<BlockedManager> instance;
    return instance;
}
} // namespace

BlockedManager* BlockedManager::getInstance() {
    auto& h = holder();
    if (!h)
        h.reset(new BlockedManager());
    return h.get();
}

void BlockedManager::resetInstance() {
    holder().reset();
}

void BlockedManager::setBlocked(const QVariantList& records) {
    QList<QSharedPointer<ChatClient>> clients;
    m_ids.clear();
    for (const QVariant& r : records) {
        const auto c = ChatClient::updateOrCreate(r);
        if (!c || m_ids.value(c->id()))
            continue;
        clients.append(c);
        m_ids.insert(c->id(), true);
    }
    m_users.setClients(clients);
    emit blockedUsersCollectionChanged();
}

void BlockedManager::addBlocked(const QSharedPointer<ChatClient>& client) {
    if (!client || m_ids.value(client->id()))
        return;
    if (!m_users.add(client))
        return;
    m_ids.insert(client->id(), true);
    emit blockedUsersCollectionChanged();
}

void BlockedManager::removeBlocked(const QSharedPointer<ChatClient>& client) {
    if (!client || !m_users.remove(client.data()))
        return;
    // The id stays known, marked false.
    m_ids.insert(client->id(), false);
}

bool BlockedManager::isBlocked(const QSharedPointer<ChatClient>& client) const {
    return isBlocked(client.data());
}

bool BlockedManager::isBlocked(const ChatClient* client) const {
    return client && m_ids.value(client->id());
}

} // namespace brivo
