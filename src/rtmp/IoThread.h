#pragma once

#include "Message.h"
#include "Session.h"
#include "Transport.h"

#include <QHash>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace brivo::rtmp {

class SessionLink;

/// What a link and its session on another thread both see.
struct LinkState {
    std::atomic<quint64> bytesReceived{0};
    std::atomic<qint64> pendingWrite{0};
    std::atomic<int> inFlight{0}; ///< messages handed to the link's thread and not yet handled
    std::atomic<bool> paused{false};
};

/// One thread that owns sockets: their handshake, chunk reading and writing. The server's thread
/// talks to it through SessionLinks; what they send during one turn of the server's thread
/// reaches this thread in one queued call, however many connections it is for, and is written
/// out at the end of it. The other way alike: what the sessions received during one turn of this
/// thread reaches the server's thread in one queued call.
class IoThread : public QObject {
    Q_OBJECT
public:
    /// Messages of one connection handed over and not yet handled before it stops reading.
    static constexpr int MaxInFlight = 64;

    explicit IoThread(int index, QObject* parent = nullptr);
    /// Drops whatever sessions are left and joins the thread.
    ~IoThread() override;

    int connectionCount() const { return int(m_links.size()); }

private:
    friend class SessionLink;
    struct Op {
        enum Kind : quint8 { Send, WindowAck, PeerBandwidth, UserControl, Close, Abort, Resume, Forget };
        Kind kind;
        quint64 id;
        Message message{};
        QString reason{};
        quint32 value = 0;
        quint16 extra = 0; ///< the limit type of a peer bandwidth, the event of a user control
        /// Further connections a Send goes to: a fan-out crosses as one message and its ids.
        std::vector<quint64> alsoTo{};
    };
    class Worker;

    /// Registers the link and hands its descriptor to the thread, where its socket is made (plain
    /// or TLS) and its session starts.
    void add(SessionLink* link, qintptr descriptor, const SessionConfig& config, const Transport& transport);
    void remove(quint64 id);
    void submit(Op op);
    void flushOutbox();
    SessionLink* link(quint64 id) const { return m_links.value(id); }

    QThread m_thread;
    Worker* m_worker; ///< lives on m_thread; deleted there when it ends
    QHash<quint64, SessionLink*> m_links;
    std::vector<Op> m_outbox;
    bool m_flushPosted = false;
};

} // namespace brivo::rtmp
