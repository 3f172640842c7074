#include "chat/client/managers/BuddiesManager.h"

#include "chat/client/models/ChatClient.h"

#include <memory>

namespace brivo {

namespace {
std::unique_ptr<BuddiesManager>& holder() {
    static std::unique_ptr<BuddiesManager> instance;
    return instance;
}
} // namespace

BuddiesManager* BuddiesManager::getInstance() {
    auto& h = holder();
    if (!h)
        h.reset(new BuddiesManager());
    return h.get();
}

void BuddiesManager::resetInstance() {
    holder().reset();
}

void BuddiesManager::setBuddies(const QVariantList& records) {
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
    emit buddiesManagerUsersChanged();
}

void BuddiesManager::addBuddy(const QSharedPointer<ChatClient>& client) {
    if (!client || m_ids.value(client->id()))
        return;
    if (!m_users.add(client))
        return;
    m_ids.insert(client->id(), true);
    emit buddiesManagerUsersChanged();
}

void BuddiesManager::removeBuddy(const QSharedPointer<ChatClient>& client) {
    if (!client || !m_users.remove(client.data()))
        return;
    m_ids.remove(client->id());
}

bool BuddiesManager::isBuddy(const QSharedPointer<ChatClient>& client) const {
    return isBuddy(client.data());
}

bool BuddiesManager::isBuddy(const ChatClient* client) const {
    return client && m_ids.value(client->id());
}

} // namespace brivo
