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
    // Event types (the wire names are in protocol/ServerEventTypes.h).
    static inline const QString CONTROL_ROOM_CLEAR_TEXT =
        QLatin1String(protocol::ServerEventTypes::CONTROL_ROOM_CLEAR_TEXT);
    static inline const QString CONTROL_USER_CHANGE_ROOM =
        QLatin1String(protocol::ServerEventTypes::CONTROL_USER_CHANGE_ROOM);
    static inline const QString NOTIFICATION_CAMERA_TURN_ON =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_CAMERA_TURN_ON);
    static inline const QString NOTIFICATION_CAMERA_TURN_OFF =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_CAMERA_TURN_OFF);
    static inline const QString NOTIFICATION_MIC_TURN_ON =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_MIC_TURN_ON);
    static inline const QString NOTIFICATION_MIC_TURN_OFF =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_MIC_TURN_OFF);
    static inline const QString NOTIFICATION_MIC_SPEAK_ON =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_MIC_SPEAK_ON);
    static inline const QString NOTIFICATION_MIC_SPEAK_OFF =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_MIC_SPEAK_OFF);
    static inline const QString NOTIFICATION_USER_START_WATCH_VIDEO =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_START_WATCH_VIDEO);
    static inline const QString NOTIFICATION_USER_STOP_WATCH_VIDEO =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_STOP_WATCH_VIDEO);
    static inline const QString NOTIFICATION_USER_ENTER_ROOM =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_ENTER_ROOM);
    static inline const QString NOTIFICATION_USER_LEAVE_ROOM =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_LEAVE_ROOM);
    static inline const QString NOTIFICATION_USER_LOGGED_OUT =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_LOGGED_OUT);
    static inline const QString NOTIFICATION_USER_TIMED_OUT =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_TIMED_OUT);
    static inline const QString NOTIFICATION_USER_KICKED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_KICKED);
    static inline const QString NOTIFICATION_USER_DELETED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_DELETED);
    static inline const QString NOTIFICATION_USER_BANNED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_BANNED);
    static inline const QString NOTIFICATION_USER_BANNED_AUDIO =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_BANNED_AUDIO);
    static inline const QString NOTIFICATION_USER_BANNED_VIDEO =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_BANNED_VIDEO);
    static inline const QString NOTIFICATION_USER_BANNED_TEXT =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_BANNED_TEXT);
    static inline const QString NOTIFICATION_USER_BANNED_AUDIO_EXPIRED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_BANNED_AUDIO_EXPIRED);
    static inline const QString NOTIFICATION_USER_PROFILE_CHANGED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_PROFILE_CHANGED);
    static inline const QString NOTIFICATION_USER_SETTINGS_CHANGED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_SETTINGS_CHANGED);
    static inline const QString NOTIFICATION_USER_STATUS_CHANGED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_STATUS_CHANGED);
    static inline const QString NOTIFICATION_USER_VISIBILITY_CHANGED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_VISIBILITY_CHANGED);
    static inline const QString NOTIFICATION_USER_TYPE_START =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_TYPE_START);
    static inline const QString NOTIFICATION_USER_TYPE_STOP =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_TYPE_STOP);
    static inline const QString NOTIFICATION_USER_STREAM_REPUBLISH =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_STREAM_REPUBLISH);
    static inline const QString NOTIFICATION_USER_STREAM_PUBLISHED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_STREAM_PUBLISHED);
    static inline const QString NOTIFICATION_USER_STREAM_SETFARID =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_STREAM_SETFARID);
    static inline const QString RECONNECT_ALL_STREAMS =
        QLatin1String(protocol::ServerEventTypes::RECONNECT_ALL_STREAMS);
    static inline const QString NOTIFICATION_INVITE_WEBCAM =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_INVITE_WEBCAM);
    static inline const QString NOTIFICATION_INVITE_ROOM =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_INVITE_ROOM);
    static inline const QString NOTIFICATION_ROOM_CREATED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_ROOM_CREATED);
    static inline const QString NOTIFICATION_ROOM_UPDATED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_ROOM_UPDATED);
    static inline const QString NOTIFICATION_ROOM_DELETED =
        QLatin1String(protocol::ServerEventTypes::NOTIFICATION_ROOM_DELETED);
    static inline const QString MESSAGE_ROOM = QLatin1String(protocol::ServerEventTypes::MESSAGE_ROOM);
    static inline const QString MESSAGE_PRIVATE = QLatin1String(protocol::ServerEventTypes::MESSAGE_PRIVATE);
    static inline const QString MESSAGE_GLOBAL_PRIVATE =
        QLatin1String(protocol::ServerEventTypes::MESSAGE_GLOBAL_PRIVATE);
    static inline const QString INVITE_PRIVATEVOICE =
        QLatin1String(protocol::ServerEventTypes::INVITE_PRIVATEVOICE);
    static inline const QString INVITE_PRIVATEVOICE_FORCE =
        QLatin1String(protocol::ServerEventTypes::INVITE_PRIVATEVOICE_FORCE);
    static inline const QString PRIVATEVOICE_ACCEPT =
        QLatin1String(protocol::ServerEventTypes::PRIVATEVOICE_ACCEPT);
    static inline const QString PRIVATEVOICE_REJECT =
        QLatin1String(protocol::ServerEventTypes::PRIVATEVOICE_REJECT);
    static inline const QString PRIVATEVOICE_PLAY =
        QLatin1String(protocol::ServerEventTypes::PRIVATEVOICE_PLAY);
    static inline const QString PRIVATEVOICE_STOP =
        QLatin1String(protocol::ServerEventTypes::PRIVATEVOICE_STOP);
    static inline const QString SPY_MESSAGE = QLatin1String(protocol::ServerEventTypes::SPY_MESSAGE);

    ServerEvent(const QString& type, int scope, const QVariant& body, qint32 senderId, qint32 receiverId);
    /// From an event record (a map with "scope", "type", "body", "sender", "receiver").
    static ServerEvent fromRecord(const QVariant& record);
    virtual ~ServerEvent() = default;
    ServerEvent(const ServerEvent&) = default;
    ServerEvent& operator=(const ServerEvent&) = default;

    /// A copy with the same fields (and, for spy events, the same serverEventType).
    virtual std::unique_ptr<ServerEvent> clone() const;

    QString type() const { return m_type; }
    int scope() const { return m_scope; }
    QVariant body() const { return m_body; }
    void setBody(const QVariant& body) { m_body = body; }
    qint32 senderId() const { return m_senderId; }
    qint32 receiverId() const { return m_receiverId; }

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
