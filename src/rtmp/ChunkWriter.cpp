// Writer side of the chunk stream (grammar in ChunkReader.cpp). Header choice per chunk stream:
// fmt 0 for the first message, a new stream id or a timestamp going backwards; fmt 1 when length
// or type change; fmt 2 when only the delta changes or the previous header was fmt 0; fmt 3 for a
// new message only when the previous header was fmt 1/2 with the same delta, and for every
// continuation. The extended field is repeated on every chunk while the header needed it.
#include "ChunkWriter.h"

#include "RtmpLog.h"

#include <QtEndian>

namespace brivo::rtmp {

namespace {

void putU24(QByteArray& out, quint32 v) {
    const char b[3] = {char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 3);
}

void putU32(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void putBasic(QByteArray& out, quint8 fmt, quint32 csid) {
    if (csid < 64) {
        out.append(char((fmt << 6) | csid));
    } else if (csid < 320) {
        out.append(char(fmt << 6));
        out.append(char(csid - 64));
    } else {
        const quint32 v = csid - 64;
        out.append(char((fmt << 6) | 1));
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    }
}

} // namespace

void ChunkWriter::setChunkSize(quint32 size) {
    if (size >= 1 && size <= 0x7FFFFFFFu)
        m_chunkSize = size;
}

QByteArray ChunkWriter::write(const Message& m) {
    QByteArray out;
    write(m, out);
    return out;
}

void ChunkWriter::write(const Message& m, QByteArray& out) {
    quint32 csid = m.chunkStreamId;
    if (csid < 2 || csid > 65599)
        csid = ChunkStream::Command;
    if (m.payload.size() > 0xFFFFFF) {
        qCWarning(lcRtmpChunk) << "message of" << m.payload.size() << "bytes cannot be sent; dropped";
        return;
    }
    StreamState& st = stream(csid);
    const quint32 length = quint32(m.payload.size());

    quint8 fmt;
    quint32 field;
    if (!st.hasHeader || st.streamId != m.streamId || m.timestamp < st.timestamp) {
        fmt = 0;
        field = m.timestamp;
        st.delta = 0;
    } else {
        const quint32 delta = m.timestamp - st.timestamp;
        if (st.length != length || st.typeId != m.typeId)
            fmt = 1;
        else if (st.lastFmt == 0 || delta != st.delta)
            fmt = 2;
        else
            fmt = 3;
        field = delta;
        st.delta = delta;
    }
    const bool extended = field >= 0xFFFFFF;
    out.reserve(out.size() + 18 + length + (length / m_chunkSize + 1) * 8);
    putBasic(out, fmt, csid);
    if (fmt <= 2)
        putU24(out, extended ? 0xFFFFFF : field);
    if (fmt <= 1) {
        putU24(out, length);
        out.append(char(m.typeId));
    }
    if (fmt == 0) {
        char b[4];
        qToLittleEndian(m.streamId, b);
        out.append(b, 4);
    }
    // fmt 3 as a new message inherits the extended flag of the header it repeats.
    const bool extendedChunks = fmt == 3 ? st.lastFmt != 0 && field >= 0xFFFFFF : extended;
    if (extendedChunks)
        putU32(out, field);

    st.hasHeader = true;
    if (fmt != 3)
        st.lastFmt = fmt;
    st.timestamp = m.timestamp;
    st.length = length;
    st.typeId = m.typeId;
    st.streamId = m.streamId;

    const char* data = m.payload.constData();
    quint32 done = 0;
    for (;;) {
        const quint32 take = qMin(length - done, m_chunkSize);
        out.append(data + done, take);
        done += take;
        if (done >= length)
            break;
        putBasic(out, 3, csid);
        if (extendedChunks)
            putU32(out, field);
    }

    if (m.typeId == MessageType::SetChunkSize && m.payload.size() >= 4)
        setChunkSize(qFromBigEndian<quint32>(m.payload.constData()));
}

ChunkWriter::StreamState& ChunkWriter::stream(quint32 csid) {
    for (auto& [id, state] : m_streams)
        if (id == csid)
            return state;
    return m_streams.emplace_back(csid, StreamState{}).second;
}

} // namespace brivo::rtmp
