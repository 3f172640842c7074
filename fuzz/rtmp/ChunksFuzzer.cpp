// Feeds arbitrary bytes to the chunk-stream reader, in pieces chosen by the first byte, and
// decodes every message it produces as the session would.
#include "rtmp/ChunkReader.h"
#include "rtmp/Command.h"
#include "rtmp/SharedObjectMessage.h"

#include <cstddef>
#include <cstdint>

using namespace brivo::rtmp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    QByteArrayView rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    ChunkLimits limits;
    limits.maxPendingBytes = 1 << 20;
    ChunkReader reader(limits);
    for (qsizetype at = 0; at < rest.size(); at += piece) {
        reader.feed(rest.sliced(at, qMin(piece, rest.size() - at)));
        Message m;
        ChunkReader::Result r;
        while ((r = reader.next(m)) == ChunkReader::Result::Message) {
            Command c;
            CommandCodec::decode(m, c);
            brivo::amf::ValueList values;
            CommandCodec::decodeData(m, values);
            SharedObjectMessage so;
            SharedObjectCodec::decode(m, so);
            if (m.typeId == MessageType::Aggregate)
                splitAggregate(m);
        }
        if (r == ChunkReader::Result::Error)
            break;
    }
    return 0;
}
