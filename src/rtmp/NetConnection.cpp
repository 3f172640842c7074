/*
 * Runs the client side of one RTMP connection as a state machine: it opens a plain or TLS socket,
 * hands it to a session, sends "connect" and matches replies to calls by transaction id. Decoded
 * commands go to pending calls, registered methods or streams, and shared-object messages to the
 * objects of that name. Calls made while connecting wait in a queue until the connect reply
 * arrives. Each way a live connection ends passes through one teardown. Callbacks may close,
 * reopen or delete the connection, so a generation counter and guarded pointers are checked after
 * them, and many reports are deferred to the event loop.
 */
#include "NetConnection.h"

#include "AmfBody.h"
#include "NetStream.h"
#include "RtmpLog.h"
#include "SharedObject.h"
#include "SharedObjectMessage.h"

#include "amf/Amf0.h"

#include <QSslSocket>

namespace brivo::rtmp {

namespace {
// Covers the whole attempt, from connectTo until the connect reply: TCP, TLS, RTMP handshake and
// the server's answer.
constexpr int ConnectTimeoutMs = 20000;
constexpr int MaxPendingCalls = 4096;
const QString CodeSuccess = QStringLiteral("NetConnection.Connect.Success");
const QString CodeFailed = QStringLiteral("NetConnection.Connect.Failed");
const QString CodeRejected = QStringLiteral("NetConnection.Connect.Rejected");
const QString CodeClosed = QStringLiteral("NetConnection.Connect.Closed");
const QString CodeCallFailed = QStringLiteral("NetConnection.Call.Failed");
amf::Value str(const QString& s) {
    return amf::Value::string(s);
}
} // namespace

NetConnection::NetConnection(QObject* parent)
    : QObject(parent) {
    m_connectTimer.setSingleShot(true);
    // The reply handler and teardown both stop this timer; the state check keeps a late timeout
    // from ending an established connection.
    QObject::connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Connecting)
            onSessionClosed(QStringLiteral("connect timed out"));
    });
}

// The state is Closed before teardown so that anything called back from there finds no live
// connection. Deferred reports use this object as their context and are dropped with it.
NetConnection::~NetConnection() {
    m_state = State::Closed;
    teardown();
}

void NetConnection::connectTo(const QString& url, const amf::ValueList& connectionArgs) {
    // A live attempt is dropped without a Closed report of its own. Calls still queued are kept
    // and go out on the new connection.
    if (m_state == State::Connecting || m_state == State::Connected || m_state == State::Rejected) {
        teardown();
        m_state = State::Closed;
    }
    // Raised before any reportLater below, so reports of the earlier attempt are discarded while
    // those of this one carry the current number.
    ++m_generation;
    m_uri = url;
    m_url = RtmpUrl::parse(url);
    m_connectArgs = connectionArgs;
    // Transaction id 1 belongs to "connect", so ordinary calls count from 2 on every new
    // connection.
    m_nextTxn = 2;
    if (!m_url.valid) {
        qCWarning(lcRtmpConnection) << "not an rtmp address:" << url;
        m_state = State::Closed;
        failQueued();
        reportLater(NetStatus::make(QStringLiteral("error"), CodeFailed, QStringLiteral("invalid address")));
        return;
    }
    m_state = State::Connecting;
    m_tlsFailure.clear();
    m_tcpUp = false;
    m_connectTimer.start(ConnectTimeoutMs);
    qCDebug(lcRtmpConnection) << "connecting to" << m_url.host << m_url.port << "app" << m_url.app
                              << (m_url.secure ? "over TLS" : "");
    if (!m_url.secure) {
        m_socket = new QTcpSocket(this);
        QObject::connect(m_socket, &QTcpSocket::connected, this, &NetConnection::onSocketConnected);
        QObject::connect(m_socket, &QTcpSocket::errorOccurred, this, &NetConnection::onSocketError);
        m_socket->connectToHost(m_url.host, m_url.port);
        return;
    }
    // The RTMP handshake starts once TLS is up; a certificate that does not verify ends it
    // there, and nothing is ever sent in the clear instead.
    auto* ssl = new QSslSocket(this);
    m_socket = ssl;
    ssl->setSslConfiguration(m_tlsSet ? m_tls : Transport::clientConfiguration());
    // Lets onSocketError tell a TLS failure after TCP came up from a host that could not be
    // reached.
    QObject::connect(ssl, &QSslSocket::connected, this, [this] { m_tcpUp = true; });
    // Waits for encrypted, not connected: starting the session at TCP level would begin the RTMP
    // handshake before TLS is ready.
    QObject::connect(ssl, &QSslSocket::encrypted, this, &NetConnection::onSocketConnected);
    QObject::connect(ssl, &QSslSocket::sslErrors, this, &NetConnection::onSslErrors);
    QObject::connect(ssl, &QTcpSocket::errorOccurred, this, &NetConnection::onSocketError);
    ssl->connectToHostEncrypted(m_url.host, m_url.port);
}

// Since the errors are not ignored, Qt fails the handshake and then signals a socket error; the
// text is kept here because onSocketError prefers it to the socket's own message.
void NetConnection::onSslErrors(const QList<QSslError>& errors) {
    // Never ignored: the handshake fails after this, and the report says why.
    m_tlsFailure = Transport::describe(errors, m_url.host);
    qCWarning(lcRtmpConnection).noquote() << m_url.host << m_tlsFailure;
}

void NetConnection::onSocketConnected() {
    if (!m_socket || m_session)
        return;
    // From here the session reports the end of the connection. Leaving the socket's signals
    // attached would give a second path for the same failure.
    m_socket->disconnect(this);
    m_session = new Session(Role::Client, m_socket, m_config, this);
    // Connected before start() so that nothing the session emits while starting is missed.
    QObject::connect(m_session, &Session::established, this, &NetConnection::onEstablished);
    QObject::connect(m_session, &Session::messageReceived, this, &NetConnection::onMessage);
    QObject::connect(m_session, &Session::closed, this, &NetConnection::onSessionClosed);
    m_session->start();
}

// Handles failures before a session exists. The reason is chosen in order: a refused certificate,
// then a TLS handshake that failed after TCP was up, then the plain socket error.
void NetConnection::onSocketError() {
    if (m_session)
        return;
    QString why = m_socket ? m_socket->errorString() : QStringLiteral("socket error");
    if (!m_tlsFailure.isEmpty())
        why = m_tlsFailure;
    else if (m_url.secure && m_tcpUp)
        why = Transport::describeHandshakeFailure(m_url.host, m_url.port, why);
    onSessionClosed(why);
}

// "connect" gets no entry in m_pending; handleCommand recognises its reply by id 1 while the state
// is Connecting. The objectEncoding field asks for 3 (AMF3) or 0 (AMF0) for what follows.
void NetConnection::onEstablished() {
    const bool amf3 = m_encoding == amf::Encoding::Amf3;
    Command c;
    c.name = QStringLiteral("connect");
    c.transactionId = 1;
    c.commandObject = amf::Value::object({
        {QStringLiteral("app"), str(m_url.app)},
        {QStringLiteral("flashVer"), str(QStringLiteral("LNX 11,2,202,235"))},
        {QStringLiteral("tcUrl"), str(m_url.tcUrl())},
        {QStringLiteral("fpad"), amf::Value::boolean(false)},
        {QStringLiteral("capabilities"), amf::Value::number(15)},
        {QStringLiteral("audioCodecs"), amf::Value::number(4071)},
        {QStringLiteral("videoCodecs"), amf::Value::number(252)},
        {QStringLiteral("videoFunction"), amf::Value::number(1)},
        {QStringLiteral("objectEncoding"), amf::Value::number(amf3 ? 3 : 0)},
    });
    c.args = m_connectArgs;
    m_session->sendCommand(c, amf::Encoding::Amf0); // connect is AMF0 for every encoding
}

void NetConnection::onMessage(const Message& m) {
    switch (m.typeId) {
    case MessageType::CommandAmf0:
    case MessageType::CommandAmf3: {
        // Must come before the normal decoding, which would turn a large raw result into values
        // first.
        if (takeRawResult(m))
            return;
        Command c;
        QString error;
        if (!CommandCodec::decode(m, c, &error)) {
            qCWarning(lcRtmpConnection) << "undecodable command ignored:" << error;
            return;
        }
        handleCommand(m, c);
        return;
    }
    case MessageType::SharedObjectAmf0:
    case MessageType::SharedObjectAmf3: {
        SharedObjectMessage so;
        QString error;
        if (!SharedObjectCodec::decode(m, so, &error)) {
            qCWarning(lcRtmpConnection) << "undecodable shared-object message ignored:" << error;
            return;
        }
        // Iterates over a copy because a handler may attach or detach objects; the guarded
        // pointers cover objects deleted on the way.
        const auto objects = m_sharedObjects;
        for (const QPointer<SharedObject>& o : objects) {
            if (o && o->name() == so.name)
                o->onMessage(so);
        }
        return;
    }
    case MessageType::DataAmf0:
    case MessageType::DataAmf3:
        // Data on stream 0 belongs to the connection, not to a stream. Its first value names a
        // registered method and the rest are arguments: "foo", 1, 2 invokes foo with (1, 2). Data
        // on other streams falls through to its NetStream.
        if (m.streamId == 0) {
            amf::ValueList values;
            if (CommandCodec::decodeData(m, values) && !values.isEmpty() && values[0].isString()) {
                Command c;
                c.name = values[0].toString();
                c.args = values.mid(1);
                handleServerCall(c, 0);
            }
            return;
        }
        [[fallthrough]];
    case MessageType::Audio:
    case MessageType::Video:
    case MessageType::Aggregate:
        // An unknown or already deleted stream yields null, and the message is dropped.
        if (NetStream* s = m_streams.value(m.streamId))
            s->onMessage(m);
        return;
    default:
        qCDebug(lcRtmpConnection) << "message type" << m.typeId << "ignored";
        return;
    }
}

void NetConnection::handleCommand(const Message& m, const Command& c) {
    if (c.name == QLatin1String("_result") || c.name == QLatin1String("_error")) {
        const bool ok = c.name == QLatin1String("_result");
        if (c.transactionId == 1 && m_state == State::Connecting) {
            handleConnectReply(c);
            return;
        }
        auto it = m_pending.find(c.transactionId);
        if (it == m_pending.end()) {
            qCDebug(lcRtmpConnection) << "reply to unknown transaction" << c.transactionId;
            return;
        }
        // Copied and erased before any callback runs: a callback may make new calls or close the
        // connection, either of which could invalidate the iterator.
        const PendingCall call = it.value();
        m_pending.erase(it);
        if (ok) {
            // Some results arrive as the command object with no arguments after it, so that value
            // then serves as the result.
            const amf::Value& result = c.args.isEmpty() ? c.commandObject : c.args.first();
            // A raw call gets here when takeRawResult declined its reply; the decoded value is
            // encoded again as AMF0 so the callback still receives bytes.
            if (call.callback)
                call.callback(result);
            else if (call.raw)
                call.raw(amf::encodeAmf0(result));
            return;
        }
        NetStatus s = NetStatus::fromInfo(findInfoObject(c.commandObject, c.args));
        // Level and code are overwritten so that listeners see Call.Failed whatever the server
        // sent; its description is kept, or the method name stands in.
        s.level = QStringLiteral("error");
        s.code = CodeCallFailed;
        if (s.description.isEmpty())
            s.description = call.method;
        qCWarning(lcRtmpConnection) << "call" << call.method << "failed:" << s.description;
        // A netStatus listener may delete this connection, and the fault callback is then skipped.
        // The call itself is a local copy and stays valid.
        QPointer<NetConnection> self(this);
        report(s);
        if (self && call.fault)
            call.fault(s);
        return;
    }
    if (m.streamId != 0) {
        if (NetStream* s = m_streams.value(m.streamId))
            s->onStatusCommand(c);
        return;
    }
    if (c.name == QLatin1String("onStatus")) {
        report(NetStatus::fromInfo(findInfoObject(c.commandObject, c.args)));
        return;
    }
    handleServerCall(c, 0);
}

// Nothing is consumed until every check has passed, so on false the same message can still take
// the normal path through handleCommand.
bool NetConnection::takeRawResult(const Message& m) {
    if (m.streamId != 0 || m_pending.isEmpty())
        return false;
    QByteArrayView body;
    if (!detail::amfBody(m, MessageType::CommandAmf0, MessageType::CommandAmf3, body, nullptr, "", ""))
        return false;
    // Name, transaction id and command object in plain AMF0: then the result's AMF3 tables start
    // empty, as a reader of the result alone has them.
    amf::Amf0Reader r(body);
    amf::Value v[3];
    // Reads name, transaction id and command object. A 0x11 marker before any of them means AMF3
    // data whose reference tables the result might share, so the raw route is refused.
    for (amf::Value& x : v) {
        if (r.atEnd() || body.at(r.position()) == 0x11 || !r.read(x))
            return false;
    }
    // With nothing left after the command object there are no separate result bytes; handleCommand
    // then uses the command object as the result.
    if (r.atEnd() || !v[0].isString() || v[0].toString() != QLatin1String("_result"))
        return false;
    const auto it = m_pending.find(v[1].toNumber());
    if (it == m_pending.end() || !it->raw || (v[1].toNumber() == 1 && m_state == State::Connecting))
        return false;
    const RawResultCallback raw = it->raw;
    m_pending.erase(it);
    // Passes everything after the command object. The view does not own its bytes, so a callback
    // that keeps them must copy them.
    raw(body.sliced(r.position()));
    return true;
}

void NetConnection::handleConnectReply(const Command& c) {
    m_connectTimer.stop();
    amf::Value info = findInfoObject(c.commandObject, c.args);
    if (c.name == QLatin1String("_result")) {
        m_state = State::Connected;
        NetStatus s =
            info.isMap() ? NetStatus::fromInfo(info) : NetStatus::make(QStringLiteral("status"), CodeSuccess);
        if (s.code.isEmpty())
            s.code = CodeSuccess;
        qCDebug(lcRtmpConnection) << "connected to" << m_uri;
        // The queue is emptied first, then sent in order, so queued calls take ids 2, 3 and so on,
        // ahead of anything listeners of connectedInternal send.
        const QList<PendingCall> queued = std::exchange(m_queued, {});
        for (const PendingCall& call : queued)
            sendCall(call);
        // A listener of connectedInternal may close, reconnect or delete this object; success is
        // reported only if this same connection is still up.
        const quint64 gen = m_generation;
        QPointer<NetConnection> self(this);
        emit connectedInternal();
        if (self && gen == m_generation && m_state == State::Connected)
            report(s);
        return;
    }
    m_state = State::Rejected;
    NetStatus s =
        info.isMap() ? NetStatus::fromInfo(info) : NetStatus::make(QStringLiteral("error"), CodeRejected);
    // A rejection without a code, or one carrying the success code, must not look like success to
    // listeners.
    if (s.code.isEmpty() || s.code == CodeSuccess)
        s.code = CodeRejected;
    qCWarning(lcRtmpConnection) << "connect rejected:" << s.code << s.description;
    const quint64 gen = m_generation;
    QPointer<NetConnection> self(this);
    report(s);
    if (!self || gen != m_generation || m_state != State::Rejected)
        return;
    // When the session reports its end, onSessionClosed finds the state Rejected and adds the
    // Closed report after the rejection.
    if (m_session)
        m_session->close(QStringLiteral("connect rejected"));
}

void NetConnection::handleServerCall(const Command& c, quint32 streamId) {
    const auto it = m_methods.constFind(c.name);
    // Transaction id 0 means the server expects no answer, not even an error for an unknown
    // method.
    const bool wantsReply = c.transactionId != 0;
    Command reply;
    reply.transactionId = c.transactionId;
    if (it == m_methods.constEnd()) {
        qCDebug(lcRtmpConnection) << "server invoked unknown method" << c.name;
        if (!wantsReply)
            return;
        reply.name = QStringLiteral("_error");
        reply.args = {amf::Value::object({
            {QStringLiteral("level"), str(QStringLiteral("error"))},
            {QStringLiteral("code"), str(CodeCallFailed)},
            {QStringLiteral("description"), str(QStringLiteral("Method not found (%1).").arg(c.name))},
        })};
    } else {
        const MethodHandler handler = it.value(); // the handler may register or remove methods
        const quint64 gen = m_generation;
        QPointer<NetConnection> self(this);
        const amf::Value result = handler(c.args);
        // After a reconnect inside the handler, the old transaction id would mean nothing to the
        // new server, so the result is discarded.
        if (!self || !wantsReply || gen != m_generation || m_state != State::Connected)
            return;
        reply.name = QStringLiteral("_result");
        reply.args = {result};
    }
    if (m_session)
        m_session->sendCommand(reply, m_encoding, streamId);
}

void NetConnection::call(const QString& method, const amf::ValueList& args, ResultCallback onResult,
                         FaultCallback onFault) {
    enqueue(PendingCall{method, args, std::move(onResult), 0, std::move(onFault), {}});
}

// Fills raw and leaves callback empty, which is how takeRawResult and handleCommand tell the two
// kinds of call apart.
void NetConnection::callRaw(const QString& method, const amf::ValueList& args, RawResultCallback onResult,
                            FaultCallback onFault) {
    enqueue(PendingCall{method, args, {}, 0, std::move(onFault), std::move(onResult)});
}

// A call made without a connection is reported through netStatus; its fault callback is not run.
void NetConnection::enqueue(PendingCall pc) {
    const QString method = pc.method;
    if (m_state == State::Connected) {
        sendCall(std::move(pc));
    } else if (m_state == State::Connecting) {
        m_queued.append(std::move(pc));
    } else {
        qCWarning(lcRtmpConnection) << "call" << method << "without a connection";
        reportLater(NetStatus::make(QStringLiteral("error"), CodeCallFailed,
                                    QStringLiteral("not connected (%1)").arg(method)));
    }
}

// Unlike enqueue, this also queues while Idle, so streams and shared objects can be set up before
// connectTo. In the Rejected and Closed states the call is dropped without a report.
void NetConnection::callInternal(const QString& method, const amf::ValueList& args, ResultCallback onResult) {
    PendingCall pc{method, args, std::move(onResult), 0, {}, {}};
    if (m_state == State::Connected)
        sendCall(std::move(pc));
    else if (m_state == State::Connecting || m_state == State::Idle)
        m_queued.append(std::move(pc));
}

void NetConnection::sendCall(PendingCall call) {
    if (!m_session)
        return;
    Command c;
    c.name = call.method;
    c.transactionId = m_nextTxn++;
    c.args = call.args;
    m_session->sendCommand(c, m_encoding, call.streamId);
    if (m_pending.size() >= MaxPendingCalls) {
        // A server that never answers must not grow the table for ever: forget the oldest call.
        auto oldest = m_pending.begin();
        // The hash has no order, so the oldest call is found by its smallest id, as ids only grow
        // within a connection. With 4096 waiting, the next call evicts one and the size stays at
        // 4096. The evicted call gets no callback, and a late reply to it is logged as unknown.
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it.key() < oldest.key())
                oldest = it;
        }
        qCWarning(lcRtmpConnection) << "no answer to" << oldest->method << "; forgotten";
        m_pending.erase(oldest);
    }
    m_pending.insert(c.transactionId, std::move(call));
}

// Registering an existing name replaces its handler; an empty handler removes it.
void NetConnection::registerMethod(const QString& name, MethodHandler handler) {
    if (handler)
        m_methods.insert(name, std::move(handler));
    else
        m_methods.remove(name);
}

void NetConnection::failQueued() {
    const QList<PendingCall> queued = std::exchange(m_queued, {});
    for (const PendingCall& call : queued)
        reportLater(NetStatus::make(QStringLiteral("error"), CodeCallFailed,
                                    QStringLiteral("not delivered (%1)").arg(call.method)));
}

// Also serves socket errors and the connect timeout. A second notice of the same end finds the
// state Closed and reports nothing. Ending while Connecting gives Connect.Failed, any later end
// Connect.Closed.
void NetConnection::onSessionClosed(const QString& reason) {
    const State before = m_state;
    if (before == State::Closed || before == State::Idle)
        return;
    // Set before teardown, which calls into streams, shared objects and listeners; a close() from
    // one of them then returns at once.
    m_state = State::Closed;
    teardown();
    qCDebug(lcRtmpConnection) << "connection ended:" << reason;
    if (before == State::Connecting) {
        failQueued();
        reportLater(NetStatus::make(QStringLiteral("error"), CodeFailed, reason));
    } else {
        reportLater(NetStatus::make(QStringLiteral("status"), CodeClosed, reason));
    }
}

void NetConnection::close() {
    const State before = m_state;
    if (before == State::Idle || before == State::Closed)
        return;
    m_state = State::Closed;
    teardown();
    // Closing during an attempt reports the undelivered calls but sends no Connect status.
    if (before == State::Connecting)
        failQueued();
    else
        reportLater(NetStatus::make(QStringLiteral("status"), CodeClosed, QStringLiteral("closed")));
}

// Pending calls are forgotten without running their callbacks. Stream ids are valid for one
// connection, so the stream table is emptied, whereas shared objects stay attached for the next
// connectTo.
void NetConnection::teardown() {
    m_connectTimer.stop();
    m_pending.clear();
    // Streams are told from a copy, since a stream may detach itself in response.
    const auto streams = m_streams;
    m_streams.clear();
    for (const QPointer<NetStream>& s : streams) {
        if (s)
            s->onConnectionClosed();
    }
    const auto objects = m_sharedObjects;
    for (const QPointer<SharedObject>& o : objects) {
        if (o)
            o->onConnectionDown();
    }
    if (m_session) {
        // The member is cleared and the signals cut before close(), so the closing session cannot
        // call back into onSessionClosed. Deletion is deferred because teardown may be running
        // inside one of the session's own signals.
        Session* s = m_session;
        m_session = nullptr;
        s->disconnect(this);
        s->close();
        s->deleteLater();
        m_socket = nullptr; // owned by the session
    } else if (m_socket) {
        QTcpSocket* s = m_socket;
        m_socket = nullptr;
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    emit closedInternal();
}

void NetConnection::report(const NetStatus& status) {
    emit netStatus(status);
}

// Deferred so that listeners run after the caller has finished changing state. If close() queues a
// report in generation 3 and connectTo follows at once, the counter is 4 when the timer fires and
// the old report is dropped.
void NetConnection::reportLater(const NetStatus& status) {
    const quint64 gen = m_generation;
    QTimer::singleShot(0, this, [this, status, gen] {
        if (gen == m_generation)
            emit netStatus(status);
    });
}

// Dropped silently unless connected, as in sendMessage and sendSharedObject; nothing is queued for
// later.
void NetConnection::sendCommandOnStream(quint32 streamId, const Command& c) {
    if (m_session && m_state == State::Connected)
        m_session->sendCommand(c, m_encoding, streamId);
}

void NetConnection::sendMessage(const Message& m) {
    if (m_session && m_state == State::Connected)
        m_session->send(m);
}

void NetConnection::attachStream(quint32 streamId, NetStream* stream) {
    m_streams.insert(streamId, stream);
}

void NetConnection::detachStream(quint32 streamId) {
    m_streams.remove(streamId);
}

void NetConnection::attachSharedObject(SharedObject* so) {
    m_sharedObjects.append(so);
}

void NetConnection::detachSharedObject(SharedObject* so) {
    // Also clears out entries whose object has already been deleted.
    m_sharedObjects.removeIf([so](const QPointer<SharedObject>& p) { return !p || p == so; });
}

void NetConnection::sendSharedObject(const SharedObjectMessage& so) {
    if (m_session && m_state == State::Connected)
        m_session->send(SharedObjectCodec::encode(so, m_encoding));
}

} // namespace brivo::rtmp
