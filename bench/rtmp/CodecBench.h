#pragma once

#include "amf/AmfValue.h"

#include <QString>

namespace brivo::rtmp {
class NetConnection;
}

namespace brivo::bench {

struct RoundTrip {
    int calls = 0;
    double p50Us = 0, p99Us = 0, meanUs = 0;
    QString error;
};
/// Remote-call round trips over loopback: our NetConnection to our RtmpServer (in its own thread),
/// one call at a time, echoing a short string.
RoundTrip measureCallRoundTrip(int calls, bool amf3);
/// Round trips of `method` on a connection that is connected or connecting, one call at a time.
RoundTrip timeCalls(rtmp::NetConnection& nc, int calls, const QString& method, const amf::ValueList& args);

struct CodecThroughput {
    double writeMBps = 0, readMBps = 0, bothMBps = 0;
};
/// Payload bytes per second through ChunkWriter and ChunkReader in memory.
CodecThroughput measureChunkCodec(int messageSize, quint32 chunkSize, qint64 totalBytes);

} // namespace brivo::bench
