/*
 * Wraps each event in a five-field record and hands it to the sink together with the connections
 * that should get it. The scope methods pick those connections from the session registry at the
 * moment of the call, so nothing is queued for a user who comes online later. They meet in send,
 * which keeps the running count and makes one sink call for the whole list.
 */
#include "server/EventRouter.h"

#include "server/ServerLog.h"
#include "server/SessionRegistry.h"

namespace brivo::server {

EventRouter::EventRouter(SessionRegistry& sessions, EventSink& sink)
    : m_sessions(sessions)
    , m_sink(sink) {}

amf::Value EventRouter::record(Scope scope, const QString& type, const amf::Value& body, Id sender,
                               Id receiver) {
    return amf::Value::object({
        {QStringLiteral("scope"), amf::Value::integer(static_cast<int>(scope))},
        {QStringLiteral("type"), amf::Value::string(type)},
        {QStringLiteral("body"), body},
        {QStringLiteral("sender"), amf::Value::number(sender.toDouble())},
        {QStringLiteral("receiver"), amf::Value::number(receiver.toDouble())},
    });
}

// The count grows by recipients, not by calls: a room event that reaches three connections adds 3.
// An empty list neither counts nor reaches the sink.
void EventRouter::send(const QList<quint64>& connections, const amf::Value& record) {
    if (connections.isEmpty())
        return;
    m_sent += static_cast<quint64>(connections.size());
    m_sink.deliverEvent(connections, record);
}

void EventRouter::toUser(Id userId, const QString& type, const amf::Value& body, Id sender) {
    const Session* s = m_sessions.byUser(userId);
    // A session may exist without a connection; connection id 0 stands for that here and in the
    // loops below.
    if (!s || !s->connectionId) {
        qCDebug(lcEventRouter) << "personal event" << type << "for offline user" << userId << "dropped";
        return;
    }
    send({s->connectionId}, record(Scope::Personal, type, body, sender, userId));
}

void EventRouter::toRoom(Id roomId, const QString& type, const amf::Value& body, Id sender) {
    // Exception 0 leaves nobody out as long as no session has user id 0.
    toRoomExcept(roomId, 0, type, body, sender);
}

void EventRouter::toRoomExcept(Id roomId, Id exceptUser, const QString& type, const amf::Value& body,
                               Id sender) {
    const auto& members = m_sessions.inRoom(roomId);
    QList<quint64> connections;
    connections.reserve(members.size());
    for (const Session* s : members)
        if (s->userId != exceptUser && s->connectionId)
            connections.append(s->connectionId);
    send(connections, record(Scope::Room, type, body, sender, roomId));
}

// The receiver is only written into the record; it does not narrow who gets the event.
void EventRouter::toAll(const QString& type, const amf::Value& body, Id sender, Id receiver) {
    QList<quint64> connections;
    for (const Session* s : m_sessions.all())
        if (s->connectionId)
            connections.append(s->connectionId);
    send(connections, record(Scope::Global, type, body, sender, receiver));
}

void EventRouter::toSession(const Session& session, const amf::Value& record) {
    if (session.connectionId)
        send({session.connectionId}, record);
}

} // namespace brivo::server
