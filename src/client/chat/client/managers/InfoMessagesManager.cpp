#include "chat/client/managers/InfoMessagesManager.h"

#include <memory>

namespace brivo {

namespace {
std::unique_ptr<InfoMessagesManager>& holder() {
    thread_local std::unique_ptr<InfoMessagesManager> instance;
    return instance;
}
} // namespace

InfoMessagesManager* InfoMessagesManager::getInstance() {
    auto& h = holder();
    if (!h)
        h.reset(new InfoMessagesManager());
    return h.get();
}

void InfoMessagesManager::resetInstance() {
    holder().reset();
}

void InfoMessagesManager::addMessage(const QString& key, const QVariant& messageTemplate) {
    m_messages.insert(key, messageTemplate);
}

} // namespace brivo
