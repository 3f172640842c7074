#pragma once

#include <QString>

namespace brivo::bench {

struct RoundTrip {
    int calls = 0;
    double p50Us = 0, p99Us = 0, meanUs = 0;
    QString error;
};
/// Remote-call round trips over loopback: our NetConnection to our RtmpServer (in its own thread),
/// one call at a time, echoing a short string.
RoundTrip measureCallRoundTrip(int calls, bool amf3);

struct CodecThroughput {
    double writeMBps = 0, readMBps = 0, bothMBps = 0;
};
/// Payload bytes per second through ChunkWriter and ChunkReader in memory.
CodecThroughput measureChunkCodec(int messageSize, quint32 chunkSize, qint64 totalBytes);

} // namespace brivo::bench
