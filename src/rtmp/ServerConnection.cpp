/*
 * Runs the server's side of one RTMP peer, from the handshake through the connect exchange to
 * teardown. Signals from the session link drive it: decoded messages are sorted by type, and
 * commands then go by state, by reply or request, and by stream id. Connection-level commands are
 * answered here or handed to the application, while stream commands and media go to the stream
 * relay. The state moves from Handshaking through AwaitingConnect and Connecting to Connected, and
 * nearly every handler checks it first. Answers from the application come back later through
 * responders, which carry the transaction id of the request.
 */
#include "ServerConnection.h"

#include "LogThrottle.h"
#include "RtmpLog.h"
#include "RtmpServer.h"
#include "SharedObjectHost.h"
#include "SharedObjectMessage.h"
#include "StreamRelay.h"

#include <QDateTime>

namespace brivo::rtmp {

namespace {
amf::Value str(const QString& s) {
    return amf::Value::string(s);
}
// Compares without building a QString for the literal; the match is case-sensitive.
bool is(const QString& a, const char* b) {
    return a == QLatin1String(b);
}
} // namespace

// The server is the QObject parent. All link signals are wired here, before start() sets the link
// going, so no early event is missed.
ServerConnection::ServerConnection(RtmpServer* server, quint64 id, qintptr descriptor,
                                   const QHostAddress& address, quint16 port, IoThread* io,
                                   const SessionConfig& config, const Transport& transport)
    : QObject(server)
    , m_server(server)
    , m_id(id)
    , m_session(new SessionLink(id, descriptor, io, config, transport, this))
    , m_peerAddress(address)
    , m_peerPort(port)
    , m_secure(transport.isTls()) {
    // The guard keeps a late signal from pulling a connection that has already moved on, or
    // closed, back to waiting for its connect.
    QObject::connect(m_session, &SessionLink::established, this, [this] {
        if (m_state == State::Handshaking)
            m_state = State::AwaitingConnect;
    });
    QObject::connect(m_session, &SessionLink::messageReceived, this, &ServerConnection::onMessage);
    // The application hears of raw traffic only once it has accepted the peer.
    QObject::connect(m_session, &SessionLink::dataReceived, this, [this] {
        if (m_state == State::Connected)
            m_server->application()->onDataReceived(this);
    });
    QObject::connect(m_session, &SessionLink::closed, this, &ServerConnection::onSessionClosed);
}

ServerConnection::~ServerConnection() {
    // Signals from the link must not reach this object while its members are being torn down.
    m_session->disconnect(this);
}

void ServerConnection::start() {
    m_session->start();
    // A peer that does not get to its connect soon holds a slot of its address and of the server.
    QTimer::singleShot(m_server->config().connectTimeoutMs, this, [this] {
        // One deadline covers the handshake and the wait for connect together. From Connecting on
        // it has no effect, so an application that takes long to decide does not lose the peer.
        if (m_state == State::Handshaking || m_state == State::AwaitingConnect)
            m_session->abort(QStringLiteral("no connect command"));
    });
}

void ServerConnection::sendMessage(const Message& m) {
    if (m_session && m_state != State::Closed)
        m_session->send(m);
}

void ServerConnection::sendUserControl(quint16 event, quint32 value) {
    if (m_session && m_state != State::Closed)
        m_session->sendUserControl(event, value);
}

qint64 ServerConnection::pendingWriteBytes() const {
    return m_session ? m_session->pendingWriteBytes() : 0;
}

// Uses the encoding the peer asked for in its connect. The connect reply bypasses this method
// because it has a fixed encoding.
void ServerConnection::sendCommand(const Command& c, quint32 streamId) {
    if (m_session && m_state != State::Closed)
        m_session->sendCommand(c, m_request.objectEncoding, streamId);
}

// Only asks the link to close. The state change and the cleanup follow in onSessionClosed() when
// the link reports it.
void ServerConnection::close() {
    if (m_session)
        m_session->close(QStringLiteral("closed by the server"));
}

void ServerConnection::onMessage(const Message& m) {
    switch (m.typeId) {
    case MessageType::CommandAmf0:
    case MessageType::CommandAmf3: {
        Command c;
        QString error;
        // Commands are decoded in every state, so a malformed one ends the connection even before
        // connect; onCommand() does the state checks.
        if (!CommandCodec::decode(m, c, &error)) {
            m_session->abort(QStringLiteral("undecodable command: ") + error);
            return;
        }
        onCommand(m, c);
        return;
    }
    case MessageType::SharedObjectAmf0:
    case MessageType::SharedObjectAmf3: {
        if (m_state != State::Connected)
            return;
        SharedObjectMessage so;
        QString error;
        if (!SharedObjectCodec::decode(m, so, &error)) {
            m_session->abort(QStringLiteral("undecodable shared-object message: ") + error);
            return;
        }
        m_server->sharedObjects()->onMessage(this, so);
        return;
    }
    case MessageType::Audio:
    case MessageType::Video:
    case MessageType::DataAmf0:
    case MessageType::DataAmf3:
    case MessageType::Aggregate:
        // Media and data on stream 0 are dropped, as that id stands for the connection itself.
        if (m_state == State::Connected && m.streamId != 0)
            m_server->streams()->onPublisherMessage(this, m);
        return;
    default:
        return; // user control from clients (buffer length) and unknown types
    }
}

void ServerConnection::onCommand(const Message& m, const Command& c) {
    // Until connect arrives, other commands are ignored but not punished. While the application is
    // still deciding (Connecting), the next check drops everything, a second connect included.
    if (m_state == State::AwaitingConnect) {
        if (is(c.name, "connect"))
            onConnectCommand(c);
        else
            qCDebug(lcRtmpServer) << "command before connect ignored:" << c.name;
        return;
    }
    if (m_state != State::Connected)
        return;
    if (is(c.name, "_result") || is(c.name, "_error")) {
        // take() removes the entry, so a callback runs at most once, and yields an empty function
        // for an unknown id. An _error also uses up the entry, but the callback is called for
        // _result only.
        const ResultCallback cb = m_pending.take(c.transactionId);
        if (cb && is(c.name, "_result"))
            cb(c.args.isEmpty() ? c.commandObject : c.args.first());
        else if (!cb)
            qCDebug(lcRtmpServer) << "reply to unknown transaction" << c.transactionId;
        return;
    }
    if (m.streamId != 0) {
        onStreamCommand(m, c);
        return;
    }
    if (is(c.name, "createStream")) {
        // With a limit of 8, the ninth stream open at the same time is refused; deleting one makes
        // room again.
        if (m_streams.size() >= m_server->config().maxStreamsPerConnection) {
            CallResponder(this, c.transactionId).error(QStringLiteral("too many streams"));
            return;
        }
        // Ids count up from 1 and are not reused after a delete until the 32-bit counter wraps.
        // The loop then skips 0, which means the connection, and ids still in use.
        while (m_streams.contains(m_nextStreamId) || m_nextStreamId == 0)
            ++m_nextStreamId;
        const quint32 id = m_nextStreamId++;
        m_streams.append(id);
        CallResponder(this, c.transactionId).result(amf::Value::number(id));
        return;
    }
    if (is(c.name, "deleteStream")) {
        const quint32 id = quint32(c.args.value(0).toNumber());
        // The relay is told only if the id was in this connection's list, so an unknown or
        // repeated id does nothing.
        if (m_streams.removeAll(id) > 0)
            m_server->streams()->stop(this, id);
        return;
    }
    // These get a null result so that a client waiting for the answer goes on. They change nothing
    // here: publishing and playing start with the stream commands.
    if (is(c.name, "releaseStream") || is(c.name, "FCPublish") || is(c.name, "FCUnpublish") ||
        is(c.name, "FCSubscribe") || is(c.name, "FCUnsubscribe") || is(c.name, "getStreamLength")) {
        CallResponder(this, c.transactionId).result(amf::Value::null());
        return;
    }
    if (is(c.name, "connect"))
        return;
    // What is left is a call to the application. The responder keeps the transaction id, so the
    // answer may come later through answerCall().
    m_server->application()->onCall(this, c.name, c.args, CallResponder(this, c.transactionId));
}

void ServerConnection::onConnectCommand(const Command& c) {
    const amf::Value& o = c.commandObject;
    // Without a command object there is nothing to read. The state is still AwaitingConnect here,
    // which answerConnect() accepts for this case.
    if (!o.isMap()) {
        answerConnect(c.transactionId, false, {});
        return;
    }
    // Set before the application is asked, so an immediate answer is accepted and further commands
    // are ignored meanwhile.
    m_state = State::Connecting;
    m_request.commandObject = o;
    m_request.app = o.member(QStringLiteral("app")).toString();
    // The query goes first, then the slashes: "live/?k=1" becomes "live/" and then "live". The
    // other way round, the slash before the query would stay.
    const int q = m_request.app.indexOf(QLatin1Char('?'));
    if (q >= 0)
        m_request.app.truncate(q);
    while (m_request.app.endsWith(QLatin1Char('/')))
        m_request.app.chop(1);
    m_request.tcUrl = o.member(QStringLiteral("tcUrl")).toString();
    m_request.objectEncoding = o.member(QStringLiteral("objectEncoding")).toNumber() == 3
                                   ? amf::Encoding::Amf3
                                   : amf::Encoding::Amf0;
    m_request.args = c.args;
    const ServerConfig& cfg = m_server->config();
    m_session->sendWindowAckSize(cfg.session.windowAckSize);
    m_session->sendPeerBandwidth(cfg.session.windowAckSize, cfg.peerBandwidthLimit);
    m_session->sendUserControl(UserControlEvent::StreamBegin, 0);
    qCDebug(lcRtmpServer) << "connection" << m_id << "connect app" << loggable(m_request.app);
    // A refused peer is still taken as far as its connect, because only then is there a
    // transaction to answer with the reason.
    if (!m_refusal.isEmpty()) {
        answerConnect(c.transactionId, false,
                      amf::Value::object({{QStringLiteral("description"), str(m_refusal)}}));
        return;
    }
    m_server->application()->onConnect(this, m_request, ConnectResponder(this, c.transactionId));
}

void ServerConnection::answerConnect(double txn, bool accept, const amf::Value& info) {
    // Only the first accepting answer counts: after it the state is Connected, and a responder
    // used again or after the close does nothing.
    if (m_state != State::Connecting && m_state != State::AwaitingConnect)
        return;
    amf::Value i = amf::Value::object(
        {{QStringLiteral("level"), str(accept ? QStringLiteral("status") : QStringLiteral("error"))},
         {QStringLiteral("code"), str(accept ? QStringLiteral("NetConnection.Connect.Success")
                                             : QStringLiteral("NetConnection.Connect.Rejected"))},
         {QStringLiteral("description"),
          str(accept ? QStringLiteral("Connection succeeded.") : QStringLiteral("Connection rejected."))}});
    if (accept)
        i.setMember(QStringLiteral("objectEncoding"), amf::Value::number(int(m_request.objectEncoding)));
    // Members of info go in after the defaults, which lets a refusal or the application supply its
    // own description or code.
    if (info.isMap()) {
        for (const auto& [k, v] : info.members())
            i.setMember(k, v);
    }
    Command reply;
    reply.name = accept ? QStringLiteral("_result") : QStringLiteral("_error");
    reply.transactionId = txn;
    if (accept)
        reply.commandObject =
            amf::Value::object({{QStringLiteral("fmsVer"), str(QStringLiteral("FMS/3,5,7,7009"))},
                                {QStringLiteral("capabilities"), amf::Value::number(31)},
                                {QStringLiteral("mode"), amf::Value::number(1)}});
    reply.args = {i};
    if (m_session)
        m_session->sendCommand(reply, amf::Encoding::Amf0); // the connect reply is AMF0 for every encoding
    if (!accept) {
        qCDebug(lcRtmpServer) << "connection" << m_id << "rejected";
        close();
        return;
    }
    // Changed only after the reply was sent. invoke() needs Connected, so no call to the client
    // can get ahead of the connect result.
    m_state = State::Connected;
    m_wasConnected = true;
    // An interval of zero or less turns the keep-alive off. The timer is connected here just once,
    // since a connection is accepted once.
    if (const int interval = m_server->config().pingIntervalMs; interval > 0) {
        QObject::connect(&m_keepAlive, &QTimer::timeout, this, &ServerConnection::onKeepAlive);
        m_keepAlive.start(interval);
    }
    emit m_server->clientConnected(this);
}

void ServerConnection::answerCall(double txn, bool ok, const amf::Value& value) {
    // Transaction 0 means the caller wants no reply.
    if (m_state != State::Connected || txn == 0)
        return;
    Command reply;
    reply.name = ok ? QStringLiteral("_result") : QStringLiteral("_error");
    reply.transactionId = txn;
    reply.args = {value};
    sendCommand(reply);
}

void ServerConnection::invoke(const QString& method, const amf::ValueList& args, ResultCallback onResult) {
    if (m_state != State::Connected)
        return;
    Command c;
    c.name = method;
    c.args = args;
    if (onResult) {
        // Only calls with a callback use up a number: the first gets 1, the next 2. The callback
        // is stored before the command is sent, and waits for a reply or the close.
        c.transactionId = m_nextTxn++;
        m_pending.insert(c.transactionId, std::move(onResult));
    }
    sendCommand(c);
}

void ServerConnection::sendStatus(quint32 streamId, const QString& level, const QString& code,
                                  const QString& description, const amf::MemberList& extra) {
    amf::MemberList members{{QStringLiteral("level"), str(level)},
                            {QStringLiteral("code"), str(code)},
                            {QStringLiteral("description"), str(description)}};
    // Extra members follow the three standard ones.
    members += extra;
    Command c;
    c.name = QStringLiteral("onStatus");
    c.args = {amf::Value::object(members)};
    sendCommand(c, streamId);
}

void ServerConnection::onStreamCommand(const Message& m, const Command& c) {
    const quint32 id = m.streamId;
    // Only ids handed out by createStream, and not deleted since, are accepted.
    if (!m_streams.contains(id)) {
        qCDebug(lcRtmpServer) << "command" << c.name << "on unknown stream" << id;
        return;
    }
    StreamRelay* relay = m_server->streams();
    if (is(c.name, "publish")) {
        const amf::Value first = c.args.value(0);
        // A boolean in place of a name stops the stream; only its type is looked at, not its
        // value.
        if (first.type() == amf::Value::Type::Boolean) {
            relay->stop(this, id);
            return;
        }
        QString name = first.toString();
        // The query is not part of the stream name: "cam1?k=2" is published as "cam1".
        const int q = name.indexOf(QLatin1Char('?'));
        if (q >= 0)
            name.truncate(q);
        const amf::MemberList details{{QStringLiteral("details"), str(name)}};
        // An empty name is turned down before the relay is asked. Otherwise the relay decides, and
        // its refusal gives the same BadName status.
        if (name.isEmpty() || !relay->publish(this, id, name)) {
            sendStatus(id, QStringLiteral("error"), QStringLiteral("NetStream.Publish.BadName"),
                       name + QStringLiteral(" is not available."), details);
            return;
        }
        sendUserControl(UserControlEvent::StreamBegin, id);
        sendStatus(id, QStringLiteral("status"), QStringLiteral("NetStream.Publish.Start"),
                   name + QStringLiteral(" is now published."), details);
    } else if (is(c.name, "play")) {
        QString name = c.args.value(0).toString();
        const int q = name.indexOf(QLatin1Char('?'));
        if (q >= 0)
            name.truncate(q);
        // As with publish, a boolean stops the stream instead of naming one.
        if (c.args.value(0).type() == amf::Value::Type::Boolean)
            relay->stop(this, id);
        else
            relay->play(this, id, name);
    } else if (is(c.name, "pause")) {
        relay->pause(this, id, c.args.value(0).toBool());
    } else if (is(c.name, "closeStream")) {
        relay->stop(this, id);
    } else if (is(c.name, "receiveAudio") || is(c.name, "receiveVideo")) {
        // One relay call serves both commands; its third argument is true for audio and false for
        // video.
        relay->setReceive(this, id, is(c.name, "receiveAudio"), c.args.value(0).toBool());
    } else if (is(c.name, "deleteStream")) {
        // Here the stream is the one the message came on, whereas the connection-level
        // deleteStream names it in its argument.
        m_streams.removeAll(id);
        relay->stop(this, id);
    } else {
        qCDebug(lcRtmpServer) << "stream command" << c.name << "ignored";
    }
}

void ServerConnection::onKeepAlive() {
    const quint64 seen = m_session->bytesReceived();
    // Any received byte counts as life, not just a ping answer. With an interval of 10 s, a peer
    // that falls silent is dropped 20 to 30 s after its last byte, depending on where in the
    // interval it stopped.
    if (seen != m_lastSeen) {
        m_lastSeen = seen;
        m_silentTicks = 0;
    } else if (++m_silentTicks >= 2) {
        m_session->abort(QStringLiteral("peer silent for two ping intervals"));
        return;
    }
    // The milliseconds are cut to 32 bits and so wrap about every 49.7 days. That does no harm, as
    // the value is not compared with anything here.
    m_session->sendUserControl(UserControlEvent::PingRequest, quint32(QDateTime::currentMSecsSinceEpoch()));
}

void ServerConnection::onSessionClosed(const QString& reason) {
    if (m_state == State::Closed)
        return;
    // Set first, so that sends made by the cleanup below are ignored and a second close signal
    // returns early.
    m_state = State::Closed;
    m_keepAlive.stop();
    // Callbacks still waiting are dropped without being called.
    m_pending.clear();
    qCDebug(lcRtmpServer) << "connection" << m_id << "closed:" << reason;
    m_server->streams()->removeConnection(this);
    m_server->sharedObjects()->removeConnection(this);
    // Only a peer that was accepted gets an onDisconnect(). The state is already Closed by now,
    // hence the separate flag.
    if (m_wasConnected)
        m_server->application()->onDisconnect(this);
    emit closed();
    // Comes last, after the relay, the shared objects and the application have been told; nothing
    // touches this object afterwards.
    m_server->onConnectionClosed(this);
}

} // namespace brivo::rtmp
