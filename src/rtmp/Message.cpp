// Aggregate message grammar (type 22):
//   aggregate = sub*
//   sub       = type:U8 · size:U24 · timestamp:U24 · timestamp-high:U8 · stream id:U24 · body[size]
//               · back-pointer:U32 (11 + size)
// Sub-message timestamps are moved by (aggregate timestamp - first sub-message timestamp).
#include "Message.h"

namespace brivo::rtmp {

QList<Message> splitAggregate(const Message& aggregate) {
    QList<Message> out;
    const QByteArray& p = aggregate.payload;
    qsizetype pos = 0;
    quint32 firstTs = 0;
    while (p.size() - pos >= 11) {
        const uchar* h = reinterpret_cast<const uchar*>(p.constData()) + pos;
        const quint32 size = (quint32(h[1]) << 16) | (quint32(h[2]) << 8) | h[3];
        const quint32 ts = (quint32(h[7]) << 24) | (quint32(h[4]) << 16) | (quint32(h[5]) << 8) | h[6];
        if (quint64(p.size() - pos) < 11ull + size + 4)
            break;
        if (out.isEmpty())
            firstTs = ts;
        Message sub;
        sub.typeId = h[0];
        sub.streamId = aggregate.streamId;
        sub.timestamp = aggregate.timestamp + (ts - firstTs);
        sub.chunkStreamId = aggregate.chunkStreamId;
        sub.payload = p.mid(pos + 11, size);
        pos += 11 + qsizetype(size) + 4;
        if (sub.typeId != MessageType::Aggregate)
            out.append(sub);
    }
    return out;
}

} // namespace brivo::rtmp
