#pragma once

#include "Message.h"

#include <utility>
#include <vector>

namespace brivo::rtmp {

/// Splits messages into chunks with the shortest safe header per chunk stream. Pure byte codec.
/// Writing a Set Chunk Size message switches the chunk size for everything written after it.
class ChunkWriter {
public:
    ChunkWriter() = default;

    /// Appends the chunks of m to out.
    void write(const Message& m, QByteArray& out);
    QByteArray write(const Message& m);

    quint32 chunkSize() const { return m_chunkSize; }
    /// Changes the size locally without sending anything (the peer must be told separately).
    void setChunkSize(quint32 size);

private:
    struct StreamState {
        bool hasHeader = false;
        quint8 lastFmt = 0;
        quint32 timestamp = 0;
        quint32 delta = 0;
        quint32 length = 0;
        quint8 typeId = 0;
        quint32 streamId = 0;
    };

    StreamState& stream(quint32 csid);

    quint32 m_chunkSize = 128;
    /// A handful per connection: a list costs each far less than a hash.
    std::vector<std::pair<quint32, StreamState>> m_streams;
};

} // namespace brivo::rtmp
