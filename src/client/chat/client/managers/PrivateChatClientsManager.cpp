/*
 * Keeps the private chat partner, announcing each change, and one slot each for a message and a
 * call until a view fetches them or the session ends.
 */
#include "chat/client/managers/PrivateChatClientsManager.h"

#include "chat/client/models/ChatClient.h"

namespace brivo {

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

void PrivateChatClientsManager::endSession() {
    // Goes through the setter so listeners hear that the partner is gone.
    setPrivateChatRemoteClient({});
    m_first.reset();
    m_call.reset();
}

} // namespace brivo
