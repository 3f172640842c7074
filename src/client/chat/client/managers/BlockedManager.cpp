#include "chat/client/managers/BlockedManager.h"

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

void BlockedManager::addBlocked(const QSharedPointer<ChatClient>& client) {
    if (!client || m_ids.value(client->id()))
        return;
    m_users.append(client);
    m_ids.insert(client->id(), true);
}

void BlockedManager::removeBlocked(const QSharedPointer<ChatClient>& client) {
    if (!client || !m_users.removeOne(client))
        return;
    m_ids.insert(client->id(), false);
}

bool BlockedManager::isBlocked(const QSharedPointer<ChatClient>& client) const {
    return client && m_ids.value(client->id());
}

} // namespace brivo
