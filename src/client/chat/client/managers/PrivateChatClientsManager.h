#pragma once

#include "chat/client/events/ServerEvent.h"

#include "util/Singleton.h"

#include <QObject>
#include <QSharedPointer>
#include <optional>

namespace brivo {

class ChatClient;

/// The partner of the private chat view that the home screen hosts, and what arrived for that
/// view before it existed: one private message and one call invitation, a newer one replacing
/// an older one that nobody took.
class PrivateChatClientsManager : public QObject, public Singleton<PrivateChatClientsManager> {
    Q_OBJECT
public:
    struct FirstMessage {
        QSharedPointer<ChatClient> clientFrom;
        QString message;
    };

    QSharedPointer<ChatClient> privateChatRemoteClient() const { return m_remote; }
    /// Raises propertyChange("privateChatRemoteClient") only for another client.
    void setPrivateChatRemoteClient(const QSharedPointer<ChatClient>& client);

    /// Stores the pair when both are given; clears it otherwise.
    void firstMessage(const QSharedPointer<ChatClient>& clientFrom = {}, const QString& message = {});
    std::optional<FirstMessage> getFirstMessage() const { return m_first; }

    std::optional<ServerEvent> privateCall() const { return m_call; }
    void setPrivateCall(const std::optional<ServerEvent>& call) { m_call = call; }

    /// The session ended: no partner, nothing kept for a view to come.
    void endSession();

signals:
    void propertyChange(const QString& property);

private:
    friend class Singleton<PrivateChatClientsManager>;
    PrivateChatClientsManager() = default;

    QSharedPointer<ChatClient> m_remote;
    std::optional<FirstMessage> m_first;
    std::optional<ServerEvent> m_call;
};

} // namespace brivo
