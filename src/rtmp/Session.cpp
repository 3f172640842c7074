#include "Session.h"

#include "RtmpLog.h"
#include "Transport.h"

#include <QSslSocket>
#include <QtEndian>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#endif

namespace brivo::rtmp {

namespace {
QByteArray be32(quint32 v) {
    QByteArray b(4, Qt::Uninitialized);
    qToBigEndian(v, b.data());
    return b;
}
Message control(quint8 type, const QByteArray& payload) {
    Message m;
    m.typeId = type;
    m.chunkStreamId = ChunkStream::Control;
    m.payload = payload;
    return m;
}
constexpr qint64 ReadBufferSize = 256 * 1024;
constexpr int LingerMs = 5000;
constexpr qsizetype FlushThreshold = 16 * 1024;
/// Flushes every session that sent something, once per event-loop turn. A zero timer of the
/// thread is used rather than a posted call per session, which would wake the loop each time.
class FlushScheduler {
public:
    static FlushScheduler& instance() {
        thread_local FlushScheduler scheduler;
        return scheduler;
    }
    void schedule(Session* s) {
        m_dirty.append(s);
        if (!m_timer) {
            m_timer = std::make_unique<QTimer>();
            m_timer->setSingleShot(true);
            m_timer->setInterval(0);
            QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { run(); });
        }
        if (!m_timer->isActive())
            m_timer->start();
    }

private:
    void run() {
        const QList<QPointer<Session>> dirty = std::exchange(m_dirty, {});
        for (const QPointer<Session>& s : dirty) {
            if (s)
                s->flush();
        }
    }
    QList<QPointer<Session>> m_dirty;
    std::unique_ptr<QTimer> m_timer;
};

} // namespace

Session::Session(Role role, QTcpSocket* socket, const SessionConfig& config, QObject* parent)
    : QObject(parent)
    , m_role(role)
    , m_config(config)
    , m_socket(socket)
    , m_handshake(role, config.clientHandshake)
    , m_reader(config.limits)
    , m_direct(!qobject_cast<QSslSocket*>(socket)) {
    m_socket->setParent(this);
    m_socket->setReadBufferSize(ReadBufferSize);
    // Calls are small request/answer exchanges: Nagle's delay would dominate their round trip.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, &Session::onReadyRead);
    if (m_config.budget) {
        QObject::connect(m_socket, &QTcpSocket::bytesWritten, this, [this] { accountQueued(); });
        if (auto* ssl = qobject_cast<QSslSocket*>(m_socket.data()))
            QObject::connect(ssl, &QSslSocket::encryptedBytesWritten, this, [this] { accountQueued(); });
    }
    QObject::connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        QPointer<Session> self(this);
        drain();
        if (self)
            finish(QStringLiteral("connection closed by peer"));
    });
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e != QAbstractSocket::RemoteHostClosedError)
            finish(m_socket ? m_socket->errorString() : QStringLiteral("socket error"));
        else {
            QPointer<Session> self(this);
            drain();
            if (self)
                finish(QStringLiteral("connection closed by peer"));
        }
    });
    m_handshakeTimer.setSingleShot(true);
    QObject::connect(&m_handshakeTimer, &QTimer::timeout, this,
                     [this] { abort(QStringLiteral("handshake timed out")); });
}

Session::~Session() {
    if (m_socket)
        m_socket->disconnect(this);
    if (m_config.budget)
        m_config.budget->queued -= std::exchange(m_accounted, 0);
}

bool Session::accountQueued() {
    OutgoingBudget* budget = m_config.budget.get();
    if (!budget)
        return false;
    const qint64 now = m_closed || !m_socket ? 0 : m_out.size() + pendingWriteBytes();
    const qint64 total = (budget->queued += now - m_accounted);
    m_accounted = now;
    // While the budget is exceeded, a queue this long is a slow reader's: a peer that keeps up
    // holds little beyond what the kernel takes.
    qint64 slow = budget->limit / 16;
    if (m_config.maxQueuedBytes > 0)
        slow = qMin(slow, m_config.maxQueuedBytes / 4);
    return total > budget->limit && now >= qMax<qint64>(256 * 1024, slow);
}

void Session::dropOverflowing(const QString& reason) {
    // Not inside whatever fan-out is sending to this peer now: on the next turn.
    m_overflowed = true;
    m_out = QByteArray();
    accountQueued();
    QMetaObject::invokeMethod(
        this, [this, reason] { abort(reason); }, Qt::QueuedConnection);
}

void Session::start() {
    if (m_started || m_closed)
        return;
    m_started = true;
    m_handshakeTimer.start(m_config.handshakeTimeoutMs);
    if (m_role == Role::Client)
        writeRaw(m_handshake.start());
    if (m_socket && m_socket->bytesAvailable() > 0)
        onReadyRead();
}

void Session::writeRaw(const QByteArray& bytes) {
    if (m_socket && !bytes.isEmpty() && !m_closed)
        writeOut(bytes);
}

qint64 Session::pendingWriteBytes() const {
    return Transport::pendingBytes(m_socket);
}

void Session::onReadyRead() {
    if (!m_started)
        return;
    QPointer<Session> self(this);
    if (m_socket && m_socket->bytesAvailable() > 0) {
        emit dataReceived();
        if (!self || m_closed)
            return;
    }
    // While handled messages wait for their turn, the rest stays in the socket (and the kernel),
    // so a flooding peer is held back by TCP instead of by our memory.
    while (self && !m_closed && !m_backlog && !m_paused && m_socket && m_socket->bytesAvailable() > 0) {
        // Exactly what Qt holds: it then hands over its buffer instead of copying out of it, and
        // nothing stays allocated for an idle socket (a partial read leaves Qt a 16 KiB block).
        const QByteArray data = m_socket->read(qMin(m_socket->bytesAvailable(), ReadBufferSize));
        if (data.isEmpty())
            break;
        m_bytesReceived += quint64(data.size());
        if (!m_established)
            onHandshakeBytes(data);
        else {
            m_reader.feed(data);
            processChunks();
        }
        if (!self || m_closed)
            return;
        if (m_established && m_peerWindow > 0 && m_bytesReceived - m_lastAck >= m_peerWindow) {
            m_lastAck = m_bytesReceived;
            send(control(MessageType::Acknowledgement, be32(quint32(m_bytesReceived))));
        }
    }
}

void Session::onHandshakeBytes(QByteArrayView data) {
    writeRaw(m_handshake.feed(data));
    if (m_handshake.state() == Handshake::State::Failed) {
        abort(QStringLiteral("handshake failed: ") + m_handshake.error());
        return;
    }
    if (m_handshake.state() != Handshake::State::Done)
        return;
    m_handshakeTimer.stop();
    m_established = true;
    qCDebug(lcRtmpSession) << (m_role == Role::Client ? "client" : "server") << "handshake done"
                           << (m_handshake.peerUsedDigest() ? "(digest)" : "(plain)");
    if (m_config.outChunkSize != m_writer.chunkSize())
        setOutChunkSize(m_config.outChunkSize);
    const QList<Message> held = std::exchange(m_held, {});
    for (const Message& m : held)
        send(m);
    QPointer<Session> self(this);
    emit established();
    if (!self || m_closed)
        return;
    m_reader.feed(m_handshake.takeRemainder());
    m_handshake.releaseBuffers();
    processChunks();
}

void Session::processChunks() {
    if (m_processing)
        return; // a handler re-entered through the event loop; the outer loop goes on
    m_processing = true;
    QPointer<Session> self(this);
    for (int handled = 0; !m_paused; ++handled) {
        if (m_config.messagesPerTurn > 0 && handled >= m_config.messagesPerTurn) {
            // Others get their turn; the rest of what this peer sent waits for the next one.
            m_backlog = true;
            QMetaObject::invokeMethod(this, &Session::resumeProcessing, Qt::QueuedConnection);
            break;
        }
        Message m;
        const ChunkReader::Result r = m_reader.next(m);
        if (r == ChunkReader::Result::NeedMore)
            break;
        if (r == ChunkReader::Result::Error) {
            m_processing = false;
            abort(m_reader.error());
            return;
        }
        if (handleControl(m))
            continue;
        emit messageReceived(m);
        if (!self)
            return;
        if (m_closed)
            break;
    }
    m_processing = false;
}

void Session::drain() {
    // What the peer sent before it closed is still handled, whatever its turns would have been.
    QPointer<Session> self(this);
    const int perTurn = std::exchange(m_config.messagesPerTurn, 0);
    m_backlog = false;
    m_paused = false;
    m_draining = true;
    processChunks();
    if (self && !m_closed)
        onReadyRead();
    if (self) {
        m_config.messagesPerTurn = perTurn;
        m_draining = false;
    }
}

void Session::pause() {
    if (!m_draining)
        m_paused = true;
}

void Session::resume() {
    if (!m_paused)
        return;
    m_paused = false;
    if (m_backlog || m_closed)
        return; // resumeProcessing() is on its way
    QPointer<Session> self(this);
    processChunks();
    if (self && !m_paused && !m_backlog && !m_closed)
        onReadyRead();
}

void Session::resumeProcessing() {
    if (!m_backlog || m_closed)
        return;
    m_backlog = false;
    QPointer<Session> self(this);
    processChunks();
    if (self && !m_backlog && !m_paused && !m_closed)
        onReadyRead();
}

bool Session::handleControl(const Message& m) {
    const auto u32at = [&m](int at) -> quint32 {
        return m.payload.size() >= at + 4 ? qFromBigEndian<quint32>(m.payload.constData() + at) : 0;
    };
    switch (m.typeId) {
    case MessageType::SetChunkSize:
        qCDebug(lcRtmpSession) << "peer chunk size" << m_reader.chunkSize();
        return true;
    case MessageType::Abort:
        return true;
    case MessageType::Acknowledgement:
        m_peerAcked = u32at(0);
        return true;
    case MessageType::WindowAckSize:
        m_peerWindow = u32at(0);
        return true;
    case MessageType::SetPeerBandwidth: {
        const quint32 window = u32at(0);
        if (window > 0 && window != m_sentWindow)
            sendWindowAckSize(window);
        return true;
    }
    case MessageType::UserControl:
        if (m.payload.size() >= 6 &&
            qFromBigEndian<quint16>(m.payload.constData()) == UserControlEvent::PingRequest) {
            sendUserControl(UserControlEvent::PingResponse, u32at(2));
            return true;
        }
        return m.payload.size() < 2; // a User Control without an event id is dropped
    default:
        return false;
    }
}

void Session::send(const Message& m) {
    if (m_closed || m_overflowed)
        return;
    if (!m_established) {
        m_held.append(m);
        return;
    }
    if (!m_socket)
        return;
    m_writer.write(m, m_out);
    if (m_config.maxQueuedBytes > 0 && m_out.size() + pendingWriteBytes() > m_config.maxQueuedBytes) {
        // A peer that does not read would make us buffer without end.
        dropOverflowing(
            QStringLiteral("more than %1 bytes queued towards the peer").arg(m_config.maxQueuedBytes));
        return;
    }
    if (accountQueued()) {
        // All the peers together hold too much: the slow readers go, the others are served.
        dropOverflowing(
            QStringLiteral("%1 bytes queued towards this peer while the server holds more than %2")
                .arg(m_accounted)
                .arg(m_config.budget->limit));
        return;
    }
    // Everything sent during one event-loop turn leaves in one write: far fewer system calls
    // and wake-ups when a relay fans a frame out, for one zero timer per turn.
    if (m_out.size() >= FlushThreshold) {
        flush();
    } else if (!m_flushQueued) {
        m_flushQueued = true;
        FlushScheduler::instance().schedule(this);
    }
}

void Session::flush() {
    m_flushQueued = false;
    if (m_out.isEmpty() || !m_socket || m_closed)
        return;
    writeOut(m_out);
    m_out = QByteArray();
    accountQueued();
}

void Session::writeOut(const QByteArray& bytes) {
    qsizetype done = 0;
#ifdef Q_OS_UNIX
    // With nothing queued in the socket, hand the bytes to the kernel at once: going through
    // Qt's buffer costs a notifier switch and two loop wake-ups per write, which dominates a
    // relay's fan-out, and grows a buffer that every idle connection then keeps. Whatever the
    // kernel does not take, and every error, is left to Qt. A TLS socket encrypts what it is
    // given: its descriptor never sees our bytes.
    if (m_direct && m_socket->bytesToWrite() == 0 && m_socket->state() == QAbstractSocket::ConnectedState) {
        const qintptr fd = m_socket->socketDescriptor();
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n =
                ::send(int(fd), bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n > 0)
                done += n;
            else if (!(n < 0 && errno == EINTR))
                break;
        }
    }
#endif
    if (done < bytes.size())
        m_socket->write(done == 0 ? bytes : bytes.mid(done));
    // TLS would encrypt on a posted call of its own and write on the next notifier turn: a fan-out
    // to many peers pays those wake-ups for each. Encrypted and handed to the kernel now, once per
    // flush of this session.
    if (!m_direct)
        m_socket->flush();
}

void Session::sendCommand(const Command& c, amf::Encoding encoding, quint32 streamId) {
    send(CommandCodec::encode(c, encoding, streamId));
}

void Session::sendUserControl(quint16 event, quint32 value, qint64 value2) {
    QByteArray p(2, Qt::Uninitialized);
    qToBigEndian(event, p.data());
    p += be32(value);
    if (value2 >= 0)
        p += be32(quint32(value2));
    send(control(MessageType::UserControl, p));
}

void Session::sendWindowAckSize(quint32 window) {
    m_sentWindow = window;
    send(control(MessageType::WindowAckSize, be32(window)));
}

void Session::sendPeerBandwidth(quint32 window, quint8 limitType) {
    send(control(MessageType::SetPeerBandwidth, be32(window) + QByteArray(1, char(limitType))));
}

void Session::setOutChunkSize(quint32 size) {
    if (size == 0 || size > 0x7FFFFFFFu)
        return;
    send(control(MessageType::SetChunkSize, be32(size))); // the writer switches after this message
}

void Session::close(const QString& reason) {
    if (m_closed)
        return;
    flush();
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) {
        // Let queued bytes (a rejection, a last status) reach the peer after we are gone.
        QTcpSocket* s = m_socket;
        s->disconnect(this);
        s->setParent(m_lingerParent);
        m_socket = nullptr;
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QTimer::singleShot(LingerMs, s, [s] {
            s->abort();
            s->deleteLater();
        });
        s->disconnectFromHost();
    }
    finish(reason);
}

void Session::abort(const QString& reason) {
    if (m_closed)
        return;
    qCWarning(lcRtmpSession) << "dropping connection:" << reason;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    finish(reason);
}

void Session::finish(const QString& reason) {
    if (m_closed)
        return;
    m_closed = true;
    m_handshakeTimer.stop();
    m_held.clear();
    accountQueued(); // a lingering socket's last bytes are bounded by the linger instead
    qCDebug(lcRtmpSession) << "session closed:" << reason;
    emit closed(reason);
}

} // namespace brivo::rtmp
