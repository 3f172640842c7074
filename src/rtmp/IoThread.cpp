#include "IoThread.h"

#include "RtmpLog.h"
#include "SessionLink.h"
#include "support/QueuedCall.h"

#include <QSslSocket>
#include <QTcpSocket>

namespace brivo::rtmp {

class IoThread::Worker : public QObject {
public:
    explicit Worker(IoThread* front)
        : m_front(front) {}

    void adopt(quint64 id, qintptr descriptor, const SessionConfig& config, const Transport& transport,
               std::shared_ptr<LinkState> state);
    void apply(const std::vector<Op>& ops);

private:
    struct Entry {
        Session* session;
        std::shared_ptr<LinkState> state;
    };
    /// What a session of this thread tells its link; a turn's events cross in one queued call.
    struct Event {
        enum Kind : quint8 { Established, Data, Received, Closed };
        Kind kind;
        quint64 id;
        Message message{};
        QString reason{};
    };
    void post(Event e);
    void sendToFront();
    void onMessage(quint64 id, Session* s, LinkState* state, const Message& m);

    IoThread* m_front; ///< only posted to: it outlives this thread
    QHash<quint64, Entry> m_sessions;
    std::vector<Event> m_toFront;
    bool m_sendPosted = false;
};

void IoThread::Worker::post(Event e) {
    // Bytes arriving twice in a row for one link say nothing the first time did not.
    if (e.kind == Event::Data && !m_toFront.empty() && m_toFront.back().kind == Event::Data &&
        m_toFront.back().id == e.id)
        return;
    m_toFront.push_back(std::move(e));
    if (!std::exchange(m_sendPosted, true))
        QMetaObject::invokeMethod(this, &Worker::sendToFront, Qt::QueuedConnection);
}

void IoThread::Worker::sendToFront() {
    m_sendPosted = false;
    if (m_toFront.empty())
        return;
    IoThread* front = m_front;
    queuedCall(front, [front, events = std::exchange(m_toFront, {})] {
        for (const Event& e : events) {
            SessionLink* l = front->link(e.id); // if it is still there
            if (!l)
                continue;
            switch (e.kind) {
            case Event::Established:
                if (!l->m_closed)
                    emit l->established();
                break;
            case Event::Data:
                if (!l->m_closed)
                    emit l->dataReceived();
                break;
            case Event::Received:
                l->onRemoteMessage(e.message);
                break;
            case Event::Closed:
                l->onRemoteClosed(e.reason);
                break;
            }
        }
    });
}

void IoThread::Worker::adopt(quint64 id, qintptr descriptor, const SessionConfig& config,
                             const Transport& transport, std::shared_ptr<LinkState> state) {
    QString why;
    QTcpSocket* socket = transport.accept(descriptor, &why);
    if (!socket) {
        post({Event::Closed, id, {}, why});
        return;
    }
    auto* s = new Session(Role::Server, socket, config, this);
    s->setLingerParent(this);
    m_sessions.insert(id, Entry{s, state});
    QObject::connect(s, &Session::established, s, [this, id] { post({Event::Established, id}); });
    // Every handler runs in the session's context: a closed session's socket lingers on without
    // it (and without the link) until its last bytes are out, and must reach neither.
    QObject::connect(s, &Session::dataReceived, s, [this, id, s, st = state] {
        if (QTcpSocket* sock = s->socket())
            st->bytesReceived.store(s->bytesReceived() + quint64(sock->bytesAvailable()));
        post({Event::Data, id});
    });
    QObject::connect(s, &Session::messageReceived, s,
                     [this, id, s, st = state](const Message& m) { onMessage(id, s, st.get(), m); });
    QObject::connect(socket, &QTcpSocket::bytesWritten, s,
                     [s, st = state] { st->pendingWrite.store(s->pendingWriteBytes()); });
    if (auto* ssl = qobject_cast<QSslSocket*>(socket))
        QObject::connect(ssl, &QSslSocket::encryptedBytesWritten, s,
                         [s, st = state] { st->pendingWrite.store(s->pendingWriteBytes()); });
    QObject::connect(s, &Session::closed, s, [this, id, s](const QString& reason) {
        m_sessions.remove(id);
        s->deleteLater();
        // A copy of its own: the reason may share its text with the socket's error string, which
        // Qt frees on this thread where ThreadSanitizer cannot see the other thread let go of it.
        post({Event::Closed, id, {}, QString(reason.constData(), reason.size())});
    });
    s->start();
}

void IoThread::Worker::onMessage(quint64 id, Session* s, LinkState* state, const Message& m) {
    const int inFlight = ++state->inFlight;
    post({Event::Received, id, m});
    if (inFlight < MaxInFlight)
        return;
    // The server's thread is behind with this peer: read nothing more from it until it catches
    // up, as a session that handles its own messages waits for its next turn. The link may have
    // caught up in between; then whichever side clears the flag first decides.
    state->paused.store(true);
    if (state->inFlight.load() > MaxInFlight / 2 || !state->paused.exchange(false))
        s->pause();
}

void IoThread::Worker::apply(const std::vector<Op>& ops) {
    std::vector<Entry> touched;
    QHash<Session*, bool> seen; // a batch of fan-outs touches each session many times
    auto touch = [&](const Entry& e) {
        if (!touched.empty() && touched.back().session == e.session)
            return;
        if (!std::exchange(seen[e.session], true))
            touched.push_back(e);
    };
    for (const Op& op : ops) {
        if (op.kind == Op::Send) {
            for (size_t i = 0; i <= op.alsoTo.size(); ++i) {
                const auto it = m_sessions.constFind(i == 0 ? op.id : op.alsoTo[i - 1]);
                if (it == m_sessions.constEnd())
                    continue;
                it->session->send(op.message);
                touch(it.value());
            }
            continue;
        }
        const auto it = m_sessions.constFind(op.id);
        if (it == m_sessions.constEnd())
            continue;
        const Entry e = it.value();
        Session* s = e.session;
        switch (op.kind) {
        case Op::Send:
            break;
        case Op::WindowAck:
            s->sendWindowAckSize(op.value);
            break;
        case Op::PeerBandwidth:
            s->sendPeerBandwidth(op.value, quint8(op.extra));
            break;
        case Op::UserControl:
            s->sendUserControl(op.extra, op.value);
            break;
        case Op::Close:
        case Op::Forget:
            s->close(op.reason);
            continue;
        case Op::Abort:
            s->abort(op.reason);
            continue;
        case Op::Resume:
            s->resume();
            continue;
        }
        touch(e);
    }
    // What this batch sent leaves now, not a turn later.
    for (const Entry& e : touched) {
        e.session->flush();
        e.state->pendingWrite.store(e.session->pendingWriteBytes());
    }
}

IoThread::IoThread(int index, QObject* parent)
    : QObject(parent)
    , m_worker(new Worker(this)) {
    m_thread.setObjectName(QStringLiteral("rtmp-io-%1").arg(index));
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

IoThread::~IoThread() {
    quitAndWait(m_thread);
}

void IoThread::add(SessionLink* link, qintptr descriptor, const SessionConfig& config,
                   const Transport& transport) {
    const quint64 id = link->id();
    m_links.insert(id, link);
    queuedCall(m_worker, [w = m_worker, id, descriptor, config, transport, state = link->m_state] {
        w->adopt(id, descriptor, config, transport, state);
    });
}

void IoThread::remove(quint64 id) {
    if (m_links.remove(id) > 0)
        submit(Op{Op::Forget, id, {}, QStringLiteral("connection gone")});
}

namespace {
bool sameMessage(const Message& a, const Message& b) {
    return a.payload.constData() == b.payload.constData() && a.payload.size() == b.payload.size() &&
           a.typeId == b.typeId && a.streamId == b.streamId && a.timestamp == b.timestamp &&
           a.chunkStreamId == b.chunkStreamId;
}
} // namespace

void IoThread::submit(Op op) {
    // The same message to one connection after another (an event to a room, a frame to its
    // players) joins the send before it: each connection's own order stays as it was.
    if (op.kind == Op::Send && !m_outbox.empty() && m_outbox.back().kind == Op::Send &&
        sameMessage(m_outbox.back().message, op.message)) {
        m_outbox.back().alsoTo.push_back(op.id);
        return;
    }
    m_outbox.push_back(std::move(op));
    if (!m_flushPosted) {
        m_flushPosted = true;
        QMetaObject::invokeMethod(this, &IoThread::flushOutbox, Qt::QueuedConnection);
    }
}

void IoThread::flushOutbox() {
    m_flushPosted = false;
    if (m_outbox.empty())
        return;
    queuedCall(m_worker, [w = m_worker, ops = std::exchange(m_outbox, {})] { w->apply(ops); });
}

} // namespace brivo::rtmp
