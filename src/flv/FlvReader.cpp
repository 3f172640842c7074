/*
 * Parses FLV piece by piece: append() adds bytes and next() runs a state machine over them,
 * returning one tag per call until it needs more input or fails. The order is file header, skipped
 * header bytes and a first size field, then tag header, body and size field in a loop. m_pos is
 * the place in the buffer, while m_consumed counts from the start of the input, so offsets stay
 * right after trimming. A failure is final. finish() belongs after the last next(), to tell a
 * complete input from a cut one.
 */
#include "flv/FlvReader.h"

#include <QIODevice>

namespace brivo::flv {

namespace {

// Big-endian: the bytes 01 02 03 give 0x010203, or 66051.
quint32 u24(const uchar* p) {
    return (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | p[2];
}
// The cast comes before the shift because a uchar promotes to int, where a top byte of 0x80 or
// more would reach the sign bit.
quint32 u32(const uchar* p) {
    return (quint32(p[0]) << 24) | u24(p + 1);
}

bool isKnownType(quint8 t) {
    return t == quint8(TagType::Audio) || t == quint8(TagType::Video) || t == quint8(TagType::ScriptData);
}

} // namespace

FlvReader::FlvReader() = default;

FlvReader::FlvReader(Options options)
    : m_options(options) {}

void FlvReader::append(QByteArrayView bytes) {
    if (m_state == State::Failed || bytes.isEmpty())
        return;
    // Drop what was consumed before growing, so the buffer stays near one tag in size.
    if (m_pos > 0 && m_pos >= m_buffer.size() / 2) {
        // Waiting for half the buffer avoids a large move for a small gain: with 1000 bytes,
        // position 300 is left alone and 500 is trimmed.
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes.data(), bytes.size());
}

// Callers make sure that n bytes are available, which keeps m_pos within the buffer.
void FlvReader::consume(qsizetype n) {
    m_pos += n;
    m_consumed += n;
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
}

// The offset is passed in so that it can name the faulty field rather than the start of its block,
// such as m_consumed + 3 for the version byte.
FlvReader::Result FlvReader::fail(qint64 offset, const QString& reason) {
    m_state = State::Failed;
    m_error = QStringLiteral("FLV offset %1: %2").arg(offset).arg(reason);
    m_buffer.clear();
    m_pos = 0;
    return Result::Error;
}

FlvReader::Result FlvReader::next(FlvTag& tag) {
    // A state that lacks its bytes returns NeedMore and stays current, so the next call resumes
    // there after more input.
    for (;;) {
        switch (m_state) {
        case State::Failed:
            return Result::Error;
        case State::Header: {
            if (available() < kFlvHeaderSize)
                return Result::NeedMore;
            const uchar* p = cursor();
            if (p[0] != 'F' || p[1] != 'L' || p[2] != 'V')
                return fail(m_consumed, QStringLiteral("not an FLV file (no \"FLV\" signature)"));
            if (p[3] != 1)
                return fail(m_consumed + 3, QStringLiteral("unsupported FLV version %1").arg(p[3]));
            m_header.version = p[3];
            m_header.hasAudio = p[4] & 0x04;
            m_header.hasVideo = p[4] & 0x01;
            m_header.dataOffset = u32(p + 5);
            if (m_header.dataOffset < quint32(kFlvHeaderSize) ||
                m_header.dataOffset > m_options.maxDataOffset)
                return fail(m_consumed + 5, QStringLiteral("header data offset %1 out of range 9..%2")
                                                .arg(m_header.dataOffset)
                                                .arg(m_options.maxDataOffset));
            consume(kFlvHeaderSize);
            // Cannot wrap below zero, as the range check demands at least 9: an offset of 13
            // leaves 4 bytes to skip, and 9 leaves none.
            m_skip = m_header.dataOffset - kFlvHeaderSize;
            m_state = State::SkipHeader;
            break;
        }
        case State::SkipHeader: {
            // Takes whatever part has arrived, so a long header extension need not be buffered
            // whole.
            const qsizetype n = qMin<qsizetype>(available(), m_skip);
            consume(n);
            m_skip -= quint32(n);
            if (m_skip > 0)
                return Result::NeedMore;
            m_state = State::FirstPreviousSize;
            break;
        }
        case State::FirstPreviousSize:
        case State::PreviousSize: {
            if (available() < kFlvPreviousTagSizeSize)
                return Result::NeedMore;
            const quint32 size = u32(cursor());
            // No tag comes before the first field, so 0 is expected there. With the check switched
            // off a mismatch passes, but the field is still consumed.
            const quint32 expected = m_state == State::FirstPreviousSize ? 0 : m_expectedPreviousSize;
            if (m_options.checkPreviousTagSizes && size != expected)
                return fail(m_consumed,
                            QStringLiteral("previous tag size is %1, expected %2").arg(size).arg(expected));
            consume(kFlvPreviousTagSizeSize);
            m_state = State::TagHeader;
            break;
        }
        case State::TagHeader: {
            if (available() < kFlvTagHeaderSize)
                return Result::NeedMore;
            const uchar* p = cursor();
            // Tested before the type is masked, since 0x29 & 0x1F is 0x09 and the flag would be
            // lost.
            if (p[0] & 0x20)
                return fail(m_consumed, QStringLiteral("encrypted (filtered) tags are not supported"));
            const quint8 type = p[0] & 0x1F;
            if (!isKnownType(type))
                return fail(m_consumed, QStringLiteral("unknown tag type %1").arg(type));
            const quint32 size = u24(p + 1);
            // Checked before waiting for the body, so a huge declared size cannot make the buffer
            // grow to match it.
            if (size > m_options.maxTagDataSize)
                return fail(m_consumed + 1, QStringLiteral("tag data size %1 exceeds the limit %2")
                                                .arg(size)
                                                .arg(m_options.maxTagDataSize));
            m_pending = FlvTag{};
            m_pending.type = TagType(type);
            // The fourth byte holds the top 8 bits: 00 00 01 followed by 01 gives 0x01000001, not
            // 0x00000101.
            m_pending.timestamp = (quint32(p[7]) << 24) | u24(p + 4);
            m_pending.streamId = u24(p + 8);
            // Taken before consume(), so it names the first byte of the tag header.
            m_pending.offset = m_consumed;
            m_pendingSize = size;
            consume(kFlvTagHeaderSize);
            m_state = State::TagBody;
            break;
        }
        case State::TagBody: {
            if (available() < qsizetype(m_pendingSize))
                return Result::NeedMore;
            // The tag gets its own data, which stays valid when the buffer is trimmed or cleared.
            m_pending.data = m_buffer.mid(m_pos, m_pendingSize);
            consume(m_pendingSize);
            // The size field that follows counts header and data: 100 data bytes after the 11-byte
            // header give 111.
            m_expectedPreviousSize = kFlvTagHeaderSize + m_pendingSize;
            m_state = State::PreviousSize;
            // The caller's tag is written only here, so NeedMore and Error leave it as it was.
            tag = std::move(m_pending);
            m_pending = FlvTag{};
            return Result::Tag;
        }
        }
    }
}

bool FlvReader::finish() {
    switch (m_state) {
    case State::Failed:
        return false;
    // Input may end after a size field, or right after a body whose size field is absent, but only
    // with no bytes left over. Tags not yet fetched with next() count as left over.
    case State::TagHeader:
    case State::PreviousSize:
        if (available() == 0)
            return true;
        break;
    default:
        break;
    }
    if (m_consumed == 0 && available() == 0) {
        fail(0, QStringLiteral("empty input"));
        return false;
    }
    const char* where = m_state == State::TagBody     ? "a tag body"
                        : m_state == State::TagHeader ? "a tag header"
                                                      : "the file header";
    // available() is evaluated before fail() empties the buffer, so the message still has the real
    // count.
    fail(m_consumed, QStringLiteral("input ends inside %1 (%2 bytes left over)")
                         .arg(QLatin1String(where))
                         .arg(available()));
    return false;
}

bool FlvReader::readAll(QByteArrayView data, File& file, QString* error, Options options) {
    FlvReader reader(options);
    reader.append(data);
    // Cleared up front and filled as tags arrive, so after a failure the file still holds the tags
    // read before it.
    file = File{};
    FlvTag tag;
    FlvReader::Result r;
    while ((r = reader.next(tag)) == Result::Tag)
        file.tags.append(std::move(tag));
    const bool ok = r != Result::Error && reader.finish();
    file.header = reader.header();
    if (!ok && error)
        *error = reader.errorString();
    return ok;
}

bool FlvReader::readAll(QIODevice* device, File& file, QString* error, Options options) {
    FlvReader reader(options);
    file = File{};
    FlvTag tag;
    for (;;) {
        const QByteArray chunk = device->read(256 * 1024);
        if (chunk.isEmpty())
            break;
        reader.append(chunk);
        FlvReader::Result r;
        // Fetching the tags before the next read keeps the buffer small; a tag longer than one
        // chunk simply waits there across several reads.
        while ((r = reader.next(tag)) == Result::Tag)
            file.tags.append(std::move(tag));
        if (r == Result::Error)
            break;
    }
    const bool ok = !reader.hasError() && reader.finish();
    // Copied on failure too, so the caller can see as much of the header as was parsed.
    file.header = reader.header();
    if (!ok && error)
        *error = reader.errorString();
    return ok;
}

} // namespace brivo::flv
