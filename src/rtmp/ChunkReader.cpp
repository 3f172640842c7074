// Chunk stream grammar (all integers big-endian unless marked LE):
//   chunk        = basic-header message-header [extended-ts] payload
//   basic-header = fmt:2 csid:6                  ; csid 2..63
//                | fmt:2 000000 U8               ; csid = U8 + 64 (64..319)
//                | fmt:2 000001 U16LE            ; csid = U16LE + 64 (64..65599)
//   fmt 0: ts U24 · length U24 · type U8 · stream id U32LE   (absolute timestamp)
//   fmt 1: delta U24 · length U24 · type U8                   (stream id inherited)
//   fmt 2: delta U24                                          (length, type inherited)
//   fmt 3: nothing: continuation of the message in progress, or a new message repeating the
//          previous delta. A delta after fmt 0 counts as 0.
//   A chunk stream's first header need not be fmt 0: peers (librtmp's acknowledgements) start
//   with fmt 1, and what no header gave yet reads as zeros.
//   extended-ts  = U32, present when the 24-bit field is 0xFFFFFF, and on every fmt-3 chunk while
//                  the last fmt 0/1/2 header on that csid had one (on continuations it is
//                  recognised by value, since some writers leave it out there).
//   payload      = min(chunk size, bytes left in the message); chunk size defaults to 128 and is
//                  changed by the peer's Set Chunk Size (U32, 1..2^31-1), effective at once.
#include "ChunkReader.h"

#include "RtmpLog.h"

#include <QtEndian>

namespace brivo::rtmp {

namespace {
quint32 u24(const uchar* p) {
    return (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | p[2];
}
} // namespace

ChunkReader::ChunkReader(ChunkLimits limits)
    : m_limits(limits) {}

void ChunkReader::feed(QByteArrayView data) {
    if (!m_error.isEmpty() || data.isEmpty())
        return;
    compact();
    m_buffer.append(data.data(), data.size());
}

void ChunkReader::compact() {
    if (m_pos > 0 && (m_pos >= 65536 || m_pos * 2 >= m_buffer.size())) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
}

bool ChunkReader::setChunkSize(quint32 size) {
    if (size == 0 || size > 0x7FFFFFFFu)
        return false;
    m_chunkSize = size;
    return true;
}

ChunkReader::Result ChunkReader::fail(const QString& reason) {
    if (m_error.isEmpty())
        m_error = reason;
    m_buffer.clear();
    m_pos = 0;
    m_streams.clear();
    m_pending = 0;
    return Result::Error;
}

quint32 ChunkReader::limitFor(quint8 typeId) const {
    if (MessageType::isMedia(typeId))
        return m_limits.maxMediaSize;
    if (MessageType::isProtocolControl(typeId))
        return m_limits.maxControlSize;
    return m_limits.maxCommandSize;
}

ChunkReader::Result ChunkReader::next(Message& out) {
    if (!m_error.isEmpty())
        return Result::Error;
    for (;;) {
        const qsizetype avail = m_buffer.size() - m_pos;
        const uchar* p = reinterpret_cast<const uchar*>(m_buffer.constData()) + m_pos;
        if (avail < 1) {
            // All consumed, the usual case between calls: let go of the buffer rather than
            // keep the largest burst's capacity for the connection's whole life.
            if (m_pos > 0) {
                m_buffer = QByteArray();
                m_pos = 0;
            }
            return Result::NeedMore;
        }
        const quint8 fmt = p[0] >> 6;
        quint32 csid = p[0] & 0x3F;
        qsizetype n = 1;
        if (csid == 0) {
            if (avail < 2)
                return Result::NeedMore;
            csid = quint32(p[1]) + 64;
            n = 2;
        } else if (csid == 1) {
            if (avail < 3)
                return Result::NeedMore;
            csid = quint32(p[1]) + (quint32(p[2]) << 8) + 64;
            n = 3;
        }
        static constexpr int headerSizes[4] = {11, 7, 3, 0};
        const int mh = headerSizes[fmt];
        if (avail < n + mh)
            return Result::NeedMore;

        StreamState* found = findStream(csid);
        const bool known = found != nullptr;
        StreamState prev = known ? *found : StreamState{}; // shallow: payload is shared, not copied
        if (fmt != 3 && prev.inProgress)
            return fail(QStringLiteral("new header on chunk stream %1 inside a message").arg(csid));

        // Decode into locals; the state changes only once the whole chunk is here.
        const uchar* h = p + n;
        const bool newMessage = !prev.inProgress;
        quint32 field = fmt <= 2 ? u24(h) : 0;
        quint32 length = prev.length;
        quint8 typeId = prev.typeId;
        quint32 streamId = prev.streamId;
        if (fmt <= 1) {
            length = u24(h + 3);
            typeId = h[6];
        }
        if (fmt == 0)
            streamId = qFromLittleEndian<quint32>(h + 7);
        n += mh;

        bool extended = fmt <= 2 ? field == 0xFFFFFF : prev.extended;
        quint32 extendedValue = prev.extendedValue;
        bool extendedHere = extended;
        quint32 extValue = 0;
        if (extendedHere) {
            if (avail < n + 4)
                return Result::NeedMore;
            extValue = qFromBigEndian<quint32>(p + n);
            if (fmt == 3 && !newMessage && extValue != prev.extendedValue) {
                extendedHere = false; // writer left it out on this continuation: it is payload
            } else {
                n += 4;
                if (fmt <= 2) {
                    field = extValue;
                    extendedValue = extValue;
                }
            }
        }

        quint32 timestamp = prev.timestamp;
        quint32 delta = prev.delta;
        if (newMessage) {
            if (fmt == 0) {
                timestamp = field;
                delta = 0;
            } else if (fmt == 1 || fmt == 2) {
                delta = field;
                timestamp += field;
            } else {
                if (extendedHere)
                    delta = extValue;
                timestamp += delta;
            }
            const quint32 limit = limitFor(typeId);
            if (length > limit)
                return fail(QStringLiteral("message of type %1 with %2 bytes exceeds the limit of %3")
                                .arg(typeId)
                                .arg(length)
                                .arg(limit));
        }

        const quint32 have = newMessage ? 0 : quint32(prev.payload.size());
        // Drop the shared reference so appending to the stream's payload below does not copy it.
        prev.payload = QByteArray();
        const quint32 take = qMin(length - have, m_chunkSize);
        if (quint64(avail) < quint64(n) + take)
            return Result::NeedMore;
        if (m_pending + take > m_limits.maxPendingBytes)
            return fail(QStringLiteral("too much unfinished message data"));

        if (!known) {
            if (qsizetype(m_streams.size()) >= m_limits.maxChunkStreams)
                return fail(QStringLiteral("too many chunk streams"));
            found = &m_streams.emplace_back(csid, StreamState{}).second;
        }
        StreamState& st = *found;
        st.hasHeader = true;
        st.extended = extended;
        st.extendedValue = extendedValue;
        st.timestamp = timestamp;
        st.delta = delta;
        st.length = length;
        st.typeId = typeId;
        st.streamId = streamId;
        // The payload grows as its chunks arrive: a peer that only starts messages gets no
        // memory for the rest of them.
        if (newMessage)
            st.payload = QByteArray();
        st.payload.append(reinterpret_cast<const char*>(p + n), take);
        m_pos += n + take;

        if (quint32(st.payload.size()) < length) {
            st.inProgress = true;
            m_pending += take;
            continue;
        }
        // Message complete.
        if (!newMessage)
            m_pending -= have;
        st.inProgress = false;
        out.typeId = typeId;
        out.streamId = streamId;
        out.timestamp = timestamp;
        out.chunkStreamId = csid;
        out.payload = std::move(st.payload);
        st.payload = QByteArray();

        if (out.typeId == MessageType::SetChunkSize) {
            if (out.payload.size() < 4)
                return fail(QStringLiteral("short Set Chunk Size"));
            const quint32 size = qFromBigEndian<quint32>(out.payload.constData());
            if (!setChunkSize(size))
                return fail(QStringLiteral("refused chunk size %1").arg(size));
        } else if (out.typeId == MessageType::Abort) {
            if (out.payload.size() < 4)
                return fail(QStringLiteral("short Abort"));
            const quint32 target = qFromBigEndian<quint32>(out.payload.constData());
            StreamState* t = findStream(target);
            if (t && t->inProgress) {
                m_pending -= quint64(t->payload.size());
                t->payload.clear();
                t->inProgress = false;
            }
        }
        return Result::Message;
    }
}

ChunkReader::StreamState* ChunkReader::findStream(quint32 csid) {
    for (auto& [id, state] : m_streams)
        if (id == csid)
            return &state;
    return nullptr;
}

} // namespace brivo::rtmp
