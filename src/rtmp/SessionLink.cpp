/*
 * Gives a server connection one interface to its RTMP session, whether that session runs on this
 * thread or on an I/O thread. Without an I/O thread the constructor builds a Session and relays
 * its signals; with one, the link registers there and each call is submitted as an Op under the
 * link's id. Both paths share m_closed, which turns true once and is set before closed() is
 * emitted, so the signal goes out at most once and calls made after it do nothing.
 */
#include "SessionLink.h"

#include "IoThread.h"

#include <QTcpSocket>

namespace brivo::rtmp {

SessionLink::SessionLink(quint64 id, qintptr descriptor, IoThread* io, const SessionConfig& config,
                         const Transport& transport, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_io(io) {
    if (m_io) {
        // Created before add(), so the shared counters exist by the time the I/O thread learns of
        // the link.
        m_state = std::make_shared<LinkState>();
        m_io->add(this, descriptor, config, transport);
        return;
    }
    QString why;
    QTcpSocket* socket = transport.accept(descriptor, &why);
    if (!socket) {
        // Said once the owner has had the chance to connect to closed().
        QMetaObject::invokeMethod(
            this, [this, why] { onRemoteClosed(why); }, Qt::QueuedConnection);
        return;
    }
    m_local = new Session(Role::Server, socket, config, this);
    QObject::connect(m_local, &Session::established, this, &SessionLink::established);
    QObject::connect(m_local, &Session::dataReceived, this, &SessionLink::dataReceived);
    QObject::connect(m_local, &Session::messageReceived, this, &SessionLink::messageReceived);
    QObject::connect(m_local, &Session::closed, this, [this](const QString& reason) {
        if (!std::exchange(m_closed, true))
            emit closed(reason);
    });
}

SessionLink::~SessionLink() {
    // A local session is a child, deleted only after this body has run, so its signals are cut
    // here before they can reach a half-destroyed link.
    if (m_io)
        m_io->remove(m_id);
    else if (m_local)
        m_local->disconnect(this);
}

void SessionLink::start() {
    if (m_local)
        m_local->start(); // a remote session starts as soon as its thread has it
}

template <typename F, typename Op>
void SessionLink::perform(F&& onLocal, Op&& op) {
    // Calls on a closed link are dropped silently, and so are those on a link whose accept failed,
    // which has neither a session nor a thread.
    if (m_closed)
        return;
    if (m_local)
        onLocal(*m_local);
    else if (m_io)
        m_io->submit(std::forward<Op>(op));
}

void SessionLink::send(const Message& m) {
    perform([&m](Session& s) { s.send(m); }, IoThread::Op{IoThread::Op::Send, m_id, m});
}

void SessionLink::sendCommand(const Command& c, amf::Encoding encoding, quint32 streamId) {
    send(CommandCodec::encode(c, encoding, streamId));
}

void SessionLink::sendUserControl(quint16 event, quint32 value) {
    // The Op's two trailing numbers carry value, then event; sendPeerBandwidth() fills the same
    // two with window and limit type.
    perform([=](Session& s) { s.sendUserControl(event, value); },
            IoThread::Op{IoThread::Op::UserControl, m_id, {}, {}, value, event});
}

void SessionLink::sendWindowAckSize(quint32 window) {
    perform([=](Session& s) { s.sendWindowAckSize(window); },
            IoThread::Op{IoThread::Op::WindowAck, m_id, {}, {}, window});
}

void SessionLink::sendPeerBandwidth(quint32 window, quint8 limitType) {
    perform([=](Session& s) { s.sendPeerBandwidth(window, limitType); },
            IoThread::Op{IoThread::Op::PeerBandwidth, m_id, {}, {}, window, limitType});
}

void SessionLink::close(const QString& reason) {
    if (m_closed)
        return;
    if (m_local)
        m_local->close(reason);
    else
        endLocally(reason, false);
}

void SessionLink::abort(const QString& reason) {
    if (m_closed)
        return;
    if (m_local)
        m_local->abort(reason);
    else
        endLocally(reason, true);
}

void SessionLink::endLocally(const QString& reason, bool abort) {
    // The session goes on its own thread after what was sent before; here it is over now.
    if (m_io)
        m_io->submit({abort ? IoThread::Op::Abort : IoThread::Op::Close, m_id, {}, reason});
    // Set before the signal, so the end that the I/O thread may still report is swallowed by
    // onRemoteClosed().
    m_closed = true;
    emit closed(reason);
}

quint64 SessionLink::bytesReceived() const {
    if (m_local)
        return m_local->bytesReceived();
    return m_state ? m_state->bytesReceived.load() : 0;
}

qint64 SessionLink::pendingWriteBytes() const {
    if (m_local)
        return m_local->pendingWriteBytes();
    return m_state ? m_state->pendingWrite.load() : 0;
}

void SessionLink::onRemoteMessage(const Message& m) {
    // Counted down even when the link is closed, since the count covers messages delivered and not
    // messages used. Resuming at half the maximum rather than just below it avoids a pause and
    // resume for every message, and exchange() lets only one Resume through per pause.
    const int inFlight = --m_state->inFlight;
    if (inFlight <= IoThread::MaxInFlight / 2 && m_state->paused.load() && m_state->paused.exchange(false))
        m_io->submit({IoThread::Op::Resume, m_id});
    if (!m_closed)
        emit messageReceived(m);
}

void SessionLink::onRemoteClosed(const QString& reason) {
    if (!std::exchange(m_closed, true))
        emit closed(reason);
}

} // namespace brivo::rtmp
