#pragma once

#include "protocol/ServerEventTypes.h"

#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <memory>

namespace brivo {

class ChatClient;
class ChatRoom;

/// One pushed event as subscribers receive it: the record's scope, type, body, sender and
/// receiver, with look-ups into the registries made at the time of asking. A subscriber may
/// replace the body; the subscribers after it see the replacement.
class ServerEvent {
public:
    // Event types as QString, one per wire name of protocol/ServerEventTypes.h.
#define BRIVO_SERVER_EVENT_MIRROR(id, wire, ...)                                                             \
    static inline const QString id = QLatin1String(protocol::ServerEventTypes::id);
    BRIVO_SERVER_EVENT_TYPES(BRIVO_SERVER_EVENT_MIRROR)
#undef BRIVO_SERVER_EVENT_MIRROR
    static inline const QString SPY_MESSAGE = QLatin1String(protocol::ServerEventTypes::SPY_MESSAGE);

    ServerEvent(const QString& type, int scope, const QVariant& body, qint32 senderId, qint32 receiverId);
    /// From an event record (a map with "scope", "type", "body", "sender", "receiver").
    static ServerEvent fromRecord(const QVariant& record);
    virtual ~ServerEvent() = default;
    ServerEvent(const ServerEvent&) = default;
    ServerEvent& operator=(const ServerEvent&) = default;

    /// A copy with the same fields (and, for spy events, the same serverEventType).
    virtual std::unique_ptr<ServerEvent> clone() const;

    QString type() const {
        return m_type;
    }
    int scope() const {
        return m_scope;
    }
    QVariant body() const {
        return m_body;
    }
    void setBody(const QVariant& body) {
        m_body = body;
    }
    qint32 senderId() const {
        return m_senderId;
    }
    qint32 receiverId() const {
        return m_receiverId;
    }

    QSharedPointer<ChatClient> senderChatClient() const;
    QSharedPointer<ChatClient> receiverChatClient() const;
    QSharedPointer<ChatRoom> receiverChatRoom() const;
    /// The client whose id is the body as an integer (digits text counts; anything else is 0).
    QSharedPointer<ChatClient> bodyChatClient() const;
    bool isSenderChatClientExists() const;
    bool isReceiverChatClientExists() const;
    bool isReceiverChatRoomExists() const;
    bool isBodyChatClientExists() const;
    bool isSenderChatClientLocal() const;
    bool isReceiverChatClientLocal() const;
    bool isBodyChatClientLocal() const;
    bool isSenderChatClientNotExistsOrLocal() const;
    /// The receiver room is known and is the current room.
    bool isReceiverRoomCurrent() const;
    /// The body when it is text, otherwise a null QString.
    QString getBodyAsString() const;
    /// The body as a client id: an integer, a text of digits, else 0.
    qint32 bodyAsId() const;

protected:
    QString m_type;
    int m_scope = 0;
    QVariant m_body;
    qint32 m_senderId = 0;
    qint32 m_receiverId = 0;
};

} // namespace brivo
