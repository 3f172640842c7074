#include "chat/client/managers/PrivateChatClientsManager.h"

#include "chat/client/models/ChatClient.h"

namespace brivo {

namespace {
PrivateChatClientsManager*& slot() {
    static PrivateChatClientsManager* instance = nullptr;
    return instance;
}
} // namespace

PrivateChatClientsManager* PrivateChatClientsManager::getInstance() {
    if (!slot())
        slot() = new PrivateChatClientsManager(); // lives to the end of the process
    return slot();
}

void PrivateChatClientsManager::resetInstance() {
    delete slot();
    slot() = nullptr;
}

void PrivateChatClientsManager::setPrivateChatRemoteClient(const QSharedPointer<ChatClient>& client) {
    if (client == m_remote)
        return;
    m_remote = client;
    emit propertyChange(QStringLiteral("privateChatRemoteClient"));
}

void PrivateChatClientsManager::firstMessage(const QSharedPointer<ChatClient>& clientFrom,
                                             const QString& message) {
    if (clientFrom && !message.isEmpty())
        m_first = FirstMessage{clientFrom, message};
    else
        m_first.reset();
}

} // namespace brivo
