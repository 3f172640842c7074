#pragma once

#include "ChunkReader.h"
#include "ChunkWriter.h"
#include "Command.h"
#include "Handshake.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <memory>

namespace brivo::rtmp {

/// Bytes queued towards all the peers of a server, on whatever thread their sessions run.
struct OutgoingBudget {
    explicit OutgoingBudget(qint64 limit)
        : limit(limit) {}
    const qint64 limit; ///< beyond it the sessions with the longest queues are dropped
    std::atomic<qint64> queued{0};
};

struct SessionConfig {
    int handshakeTimeoutMs = 10000;
    quint32 outChunkSize = 4096;     ///< announced with Set Chunk Size once established
    quint32 windowAckSize = 2500000; ///< what we ask the peer to acknowledge
    Handshake::ClientMode clientHandshake = Handshake::ClientMode::Plain;
    ChunkLimits limits;
    /// Messages handled per event-loop turn before other connections get theirs.
    int messagesPerTurn = 32;
    /// Bytes queued towards the peer (ours and the socket's) beyond which the session is dropped; 0: no
    /// limit.
    qint64 maxQueuedBytes = 0;
    /// Shared by the sessions of one server; null: no bound beyond maxQueuedBytes.
    std::shared_ptr<OutgoingBudget> budget;
};

/// One RTMP transport over a connected socket, for either role: handshake with time-out, chunk
/// codec, and the protocol-control traffic both roles share (chunk size, acknowledgements,
/// window and peer bandwidth, ping answers). Everything else is handed out by messageReceived.
class Session : public QObject {
    Q_OBJECT
public:
    /// Takes ownership of the socket, which must be connected (or about to be) when start() runs;
    /// a QSslSocket carries the session over TLS (its handshake, if still running, comes first).
    Session(Role role, QTcpSocket* socket, const SessionConfig& config = {}, QObject* parent = nullptr);
    ~Session() override;

    void start();
    Role role() const { return m_role; }
    bool isEstablished() const { return m_established; }
    bool isClosed() const { return m_closed; }
    QTcpSocket* socket() const { return m_socket; }
    const Handshake& handshake() const { return m_handshake; }

    /// Sends a message (held until the handshake is done).
    void send(const Message& m);
    void sendCommand(const Command& c, amf::Encoding encoding, quint32 streamId = 0);
    void sendUserControl(quint16 event, quint32 value, qint64 value2 = -1);
    void sendWindowAckSize(quint32 window);
    void sendPeerBandwidth(quint32 window, quint8 limitType = 2);
    /// Announces and applies our chunk size.
    void setOutChunkSize(quint32 size);

    /// Bytes queued in the socket and not yet written, encrypted ones included (for dropping
    /// media to slow peers).
    qint64 pendingWriteBytes() const;
    quint64 bytesReceived() const { return m_bytesReceived; }
    /// Last sequence number the peer acknowledged, its window, and its chunk size.
    quint32 peerAcknowledged() const { return m_peerAcked; }
    quint32 peerWindow() const { return m_peerWindow; }
    quint32 peerChunkSize() const { return m_reader.chunkSize(); }
    quint32 outChunkSize() const { return m_writer.chunkSize(); }

    /// Hands what was sent so far to the socket now (otherwise done once per event-loop turn).
    void flush();
    /// Flushes and closes; closed() follows.
    void close(const QString& reason = QStringLiteral("closed locally"));
    /// Drops the connection at once because the peer broke the rules; the reason is logged.
    void abort(const QString& reason);
    /// Stops handing out messages and reading until resume(); what the peer sent before it
    /// closed is handed out all the same. For a consumer on another thread that is behind.
    void pause();
    void resume();
    /// Where a closed session's socket waits for its last bytes to leave (default: nowhere, so it
    /// lives on its own until done); for sessions of a thread that ends before them.
    void setLingerParent(QObject* parent) { m_lingerParent = parent; }

signals:
    void established();
    /// Bytes arrived from the peer (counted as they arrive, before the messages in them are handled).
    void dataReceived();
    /// Every message except Set Chunk Size, Abort, Acknowledgement, Window Ack Size, Set Peer
    /// Bandwidth and Ping Request (handled here). User Control events other than ping do come.
    void messageReceived(const brivo::rtmp::Message& message);
    /// Emitted once, whichever side ended it.
    void closed(const QString& reason);

private:
    void onReadyRead();
    void onHandshakeBytes(QByteArrayView data);
    void processChunks();
    void resumeProcessing();
    void drain();
    bool handleControl(const Message& m);
    void finish(const QString& reason);
    void writeRaw(const QByteArray& bytes);
    /// To the kernel directly while Qt holds nothing for the socket, else through Qt.
    void writeOut(const QByteArray& bytes);
    /// Tells the budget what this session holds now; true when it must go to keep it.
    bool accountQueued();
    void dropOverflowing(const QString& reason);

    Role m_role;
    SessionConfig m_config;
    QPointer<QTcpSocket> m_socket;
    Handshake m_handshake;
    ChunkReader m_reader;
    ChunkWriter m_writer;
    QTimer m_handshakeTimer;
    QList<Message> m_held;
    bool m_started = false;
    bool m_established = false;
    bool m_closed = false;
    bool m_processing = false;
    bool m_overflowed = false; ///< over maxQueuedBytes: dropped on the next turn
    bool m_backlog = false;    ///< messages wait for the next turn; reading pauses meanwhile
    bool m_paused = false;     ///< pause(): nothing handed out until resume()
    bool m_draining = false;
    bool m_direct; ///< a plain socket: bytes may go to its descriptor without Qt
    QPointer<QObject> m_lingerParent;
    quint64 m_bytesReceived = 0;
    quint64 m_lastAck = 0;
    quint32 m_peerWindow = 0; ///< acknowledge after this many bytes (0: never)
    quint32 m_sentWindow = 0; ///< last Window Ack Size we sent
    quint32 m_peerAcked = 0;
    QByteArray m_out; ///< chunks of this event-loop turn, written in one go
    bool m_flushQueued = false;
    qint64 m_accounted = 0; ///< this session's share of the budget
};

} // namespace brivo::rtmp
