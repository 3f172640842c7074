#pragma once

#include "amf/AmfValue.h"
#include "storage/Id.h"

#include <QList>
#include <QString>

namespace brivo::server {

class SessionRegistry;
struct Session;

/// Where event records leave the application: the shared object "brivo" of each connection.
class EventSink {
public:
    virtual ~EventSink() = default;
    /// Invokes "receiveEvent" with the record on each of these connections.
    virtual void deliverEvent(const QList<quint64>& connectionIds, const amf::Value& record) = 0;
};

/// Event scopes as the client's filter reads them.
enum class Scope { Personal = 0, Room = 1, Global = 2 };

/// Builds event records and sends each only where the client's filter lets it through:
/// personal ones to the addressee, room ones to the room's members, global ones to everyone.
class EventRouter {
public:
    EventRouter(SessionRegistry& sessions, EventSink& sink);

    static amf::Value record(Scope scope, const QString& type, const amf::Value& body, Id sender,
                             Id receiver);

    /// Personal event: receiver is the addressee's client id.
    void toUser(Id userId, const QString& type, const amf::Value& body, Id sender);
    /// Room event: receiver is the room id; every member gets it (the sender included).
    void toRoom(Id roomId, const QString& type, const amf::Value& body, Id sender);
    /// Room event to the room's members except one user (whose copy differs, see the ban token).
    void toRoomExcept(Id roomId, Id exceptUser, const QString& type, const amf::Value& body, Id sender);
    /// Global event to every logged-in connection; receiver as the type wants it (often a room id).
    void toAll(const QString& type, const amf::Value& body, Id sender, Id receiver);
    /// Sends a prepared record to one session.
    void toSession(const Session& session, const amf::Value& record);
    /// Sends a prepared record to these connections (one delivery for all of them).
    void toConnections(const QList<quint64>& connectionIds, const amf::Value& record) {
        send(connectionIds, record);
    }

    /// Events sent since start (for statistics and tests).
    quint64 sentCount() const { return m_sent; }

private:
    void send(const QList<quint64>& connections, const amf::Value& record);

    SessionRegistry& m_sessions;
    EventSink& m_sink;
    quint64 m_sent = 0;
};

} // namespace brivo::server
