#pragma once

#include "Message.h"

#include <QByteArrayView>
#include <QString>

#include <utility>
#include <vector>

namespace brivo::rtmp {

/// Bounds on what a peer may make us buffer; a header beyond them is an error at once.
struct ChunkLimits {
    quint32 maxCommandSize = 1u << 20;  ///< every non-media message (commands, data, shared objects)
    quint32 maxMediaSize = 4u << 20;    ///< audio, video, aggregate
    quint32 maxControlSize = 64;        ///< protocol control messages (types 1..6)
    int maxChunkStreams = 256;          ///< distinct chunk stream ids with state
    quint32 maxPendingBytes = 8u << 20; ///< payload buffered in unfinished messages
};

/// Reassembles messages from a received chunk stream. Pure byte codec: feed bytes, pull
/// messages. Set Chunk Size and Abort are applied here, before the next chunk header is read,
/// and still handed out so the session can log them.
class ChunkReader {
public:
    enum class Result { Message, NeedMore, Error };

    explicit ChunkReader(ChunkLimits limits = {});

    /// Appends received bytes.
    void feed(QByteArrayView data);
    /// Parses until one whole message is complete. After Error the reader stays failed.
    Result next(Message& out);

    quint32 chunkSize() const { return m_chunkSize; }
    /// Sets the peer's chunk size directly (tests; normally set by a received type-1 message).
    bool setChunkSize(quint32 size);
    const QString& error() const { return m_error; }
    /// Bytes fed but not yet parsed.
    qsizetype buffered() const { return m_buffer.size() - m_pos; }

private:
    struct StreamState {
        bool hasHeader = false;
        bool extended = false; ///< last fmt 0/1/2 header used the extended field
        quint32 extendedValue = 0;
        quint32 timestamp = 0;
        quint32 delta = 0;
        quint32 length = 0;
        quint8 typeId = 0;
        quint32 streamId = 0;
        bool inProgress = false;
        QByteArray payload;
    };

    Result fail(const QString& reason);
    quint32 limitFor(quint8 typeId) const;
    void compact();

    ChunkLimits m_limits;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    quint32 m_chunkSize = 128;
    quint64 m_pending = 0;
    StreamState* findStream(quint32 csid);

    /// A peer uses a handful of chunk streams: a list costs each connection far less than a hash.
    std::vector<std::pair<quint32, StreamState>> m_streams;
    QString m_error;
};

} // namespace brivo::rtmp
