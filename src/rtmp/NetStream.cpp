/*
 * Turns stream requests into RTMP commands and media messages on one message stream of a shared
 * connection, and turns what arrives on that stream into Qt signals. The constructor asks the
 * server for a stream id; until onCreated stores it, whenReady holds requests in m_waiting and
 * then runs them in call order. Commands go out through sendCommand and media through sendMedia,
 * and both drop their input while there is no id or once m_closed is set. The connection is held
 * by QPointer because it may be deleted before the stream.
 */
#include "NetStream.h"

#include "Command.h"
#include "NetConnection.h"
#include "RtmpLog.h"

#include <QtEndian>

namespace brivo::rtmp {

namespace {
constexpr int MaxWaiting = 64;
}

NetStream::NetStream(NetConnection* connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection) {
    if (!m_connection || m_connection->state() == NetConnection::State::Closed ||
        m_connection->state() == NetConnection::State::Rejected) {
        qCWarning(lcRtmpStream) << "stream on a connection that is not open";
        m_closed = true;
        return;
    }
    m_creating = true;
    // The reply can come after this stream was deleted, so the callback holds a QPointer and not a
    // bare this.
    QPointer<NetStream> self(this);
    m_connection->callInternal(QStringLiteral("createStream"), {}, [self](const amf::Value& result) {
        if (self)
            self->onCreated(result);
    });
}

NetStream::~NetStream() {
    close();
}

void NetStream::onCreated(const amf::Value& result) {
    m_creating = false;
    const double id = result.toNumber();
    if (m_closed || !m_connection)
        return;
    // Zero must be refused because the rest of the class reads m_streamId == 0 as "no id yet". The
    // upper bound is 16777215, so the conversion to quint32 below cannot overflow.
    if (id < 1 || id > 0xFFFFFF) {
        qCWarning(lcRtmpStream) << "createStream answered" << id;
        m_closed = true;
        m_waiting.clear();
        emit netStatus(NetStatus::make(QStringLiteral("error"), QStringLiteral("NetStream.Failed"),
                                       QStringLiteral("no stream id")));
        return;
    }
    m_streamId = quint32(id);
    m_connection->attachStream(m_streamId, this);
    // The list is emptied before the actions run, so nothing they do can change the list being
    // walked. The id is already set, so a request made from inside an action runs at once through
    // whenReady.
    const auto waiting = std::exchange(m_waiting, {});
    QPointer<NetStream> self(this);
    for (const auto& action : waiting) {
        action();
        // An action may end in this stream being closed or deleted, so members are touched again
        // only after this check.
        if (!self || m_closed)
            return;
    }
    emit ready();
}

void NetStream::whenReady(std::function<void()> action) {
    if (m_closed)
        return;
    if (m_streamId != 0) {
        action();
        return;
    }
    // Requests beyond 64 are dropped without a signal; those already queued keep their order.
    if (m_waiting.size() < MaxWaiting)
        m_waiting.append(std::move(action));
}

void NetStream::sendCommand(const QString& name, const amf::ValueList& args) {
    if (!m_connection || m_closed || m_streamId == 0)
        return;
    Command c;
    c.name = name;
    c.args = args;
    m_connection->sendCommandOnStream(m_streamId, c);
}

void NetStream::publish(const QString& name, const QString& type) {
    whenReady([this, name, type] {
        sendCommand(QStringLiteral("publish"), {amf::Value::string(name), amf::Value::string(type)});
    });
}

void NetStream::play(const QString& name) {
    whenReady([this, name] {
        sendCommand(QStringLiteral("play"), {amf::Value::string(name), amf::Value::number(-2)});
        // A buffer time chosen earlier is sent again after each play, so it also follows a play
        // issued long after setBufferTime.
        if (m_bufferTimeSet && m_connection && m_connection->m_session)
            m_connection->m_session->sendUserControl(UserControlEvent::SetBufferLength, m_streamId,
                                                     m_bufferTime);
    });
}

void NetStream::pause(bool paused) {
    whenReady([this, paused] {
        sendCommand(QStringLiteral("pause"),
                    {amf::Value::boolean(paused), amf::Value::number(m_lastTimestamp)});
    });
}

void NetStream::receiveAudio(bool on) {
    whenReady([this, on] { sendCommand(QStringLiteral("receiveAudio"), {amf::Value::boolean(on)}); });
}

void NetStream::receiveVideo(bool on) {
    whenReady([this, on] { sendCommand(QStringLiteral("receiveVideo"), {amf::Value::boolean(on)}); });
}

void NetStream::setBufferTime(quint32 ms) {
    m_bufferTime = ms;
    m_bufferTimeSet = true;
    // The lambda keeps its own ms, so two calls made before the id arrives send both values in
    // order and the later one wins.
    whenReady([this, ms] {
        if (m_connection && m_connection->m_session && m_connection->isConnected())
            m_connection->m_session->sendUserControl(UserControlEvent::SetBufferLength, m_streamId, ms);
    });
}

void NetStream::close() {
    if (m_closed)
        return;
    m_waiting.clear();
    // closeStream travels on the stream itself, while deleteStream goes on stream 0 with the id as
    // its argument. Both must precede m_closed = true, because sendCommand refuses to send once
    // that is set.
    if (m_streamId != 0 && m_connection && m_connection->isConnected()) {
        sendCommand(QStringLiteral("closeStream"), {});
        Command del;
        del.name = QStringLiteral("deleteStream");
        del.args = {amf::Value::number(m_streamId)};
        m_connection->sendCommandOnStream(0, del);
    }
    // Done even when the connection is no longer up, so that it does not keep a pointer to a
    // stream about to be destroyed.
    if (m_streamId != 0 && m_connection)
        m_connection->detachStream(m_streamId);
    m_closed = true;
}

// Called from the connection's side, so nothing is sent and nothing is detached here. A later
// close() returns at once.
void NetStream::onConnectionClosed() {
    m_closed = true;
    m_waiting.clear();
}

void NetStream::sendMedia(quint8 type, quint32 csid, quint32 ts, const QByteArray& payload) {
    if (m_closed || m_streamId == 0 || !m_connection)
        return;
    Message m;
    m.typeId = type;
    m.streamId = m_streamId;
    m.timestamp = ts;
    m.chunkStreamId = csid;
    m.payload = payload;
    m_connection->sendMessage(m);
}

void NetStream::sendAudio(quint32 ts, const QByteArray& payload) {
    sendMedia(MessageType::Audio, ChunkStream::Audio, ts, payload);
}

void NetStream::sendVideo(quint32 ts, const QByteArray& payload) {
    sendMedia(MessageType::Video, ChunkStream::Video, ts, payload);
}

void NetStream::sendData(quint32 ts, const QByteArray& payload) {
    sendMedia(MessageType::DataAmf0, ChunkStream::StreamCommand, ts, payload);
}

void NetStream::onMessage(const Message& m) {
    switch (m.typeId) {
    case MessageType::Audio:
        // Kept for time() and as the position that pause() sends; data messages do not move it.
        m_lastTimestamp = m.timestamp;
        emit audioReceived(m.timestamp, m.payload);
        return;
    case MessageType::Video:
        m_lastTimestamp = m.timestamp;
        emit videoReceived(m.timestamp, m.payload);
        return;
    case MessageType::DataAmf0:
    case MessageType::DataAmf3:
        emit dataReceived(m.timestamp, CommandCodec::dataBody(m));
        return;
    case MessageType::Aggregate: {
        // The parts go through this same method one by one. A slot connected to one of the signals
        // may delete the stream, so the loop stops as soon as the guard is null.
        QPointer<NetStream> self(this);
        for (const Message& sub : splitAggregate(m)) {
            onMessage(sub);
            if (!self)
                return;
        }
        return;
    }
    default:
        return;
    }
}

void NetStream::onStatusCommand(const Command& c) {
    if (c.name != QLatin1String("onStatus")) {
        qCDebug(lcRtmpStream) << "stream command" << c.name << "ignored";
        return;
    }
    // The info object is searched for in both the command object and the arguments.
    const NetStatus s = NetStatus::fromInfo(findInfoObject(c.commandObject, c.args));
    qCDebug(lcRtmpStream) << "stream" << m_streamId << "status" << s.code;
    emit netStatus(s);
}

} // namespace brivo::rtmp
