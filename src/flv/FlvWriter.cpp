/*
 * Builds FLV units in memory, with big-endian numbers, and hands each finished unit to a QIODevice
 * in one write. writeHeader() has to succeed before writeTag() accepts a tag, and writeMetaData()
 * encodes its properties as AMF0 and goes through writeTag() as well. put() alone touches the
 * device and advances the byte count. A failed call leaves its reason in m_error and changes
 * neither the tag count nor the header flag.
 */
#include "flv/FlvWriter.h"

#include <QIODevice>

#include <cstring>

namespace brivo::flv {

namespace {

void putU8(QByteArray& out, quint8 v) {
    out.append(char(v));
}
void putU16(QByteArray& out, quint16 v) {
    putU8(out, v >> 8);
    putU8(out, v & 0xFF);
}
// Bits above the low 24 are dropped silently, so the caller has to check the range first.
void putU24(QByteArray& out, quint32 v) {
    putU8(out, (v >> 16) & 0xFF);
    putU16(out, v & 0xFFFF);
}
void putU32(QByteArray& out, quint32 v) {
    putU16(out, v >> 16);
    putU16(out, v & 0xFFFF);
}

// AMF0 UTF-8 text: short strings carry a U16 length, longer ones a U32 (long string marker).
void putAmf0String(QByteArray& out, const QString& s, bool typed) {
    // Lengths count UTF-8 bytes, not QString characters: "é" is one character but two bytes.
    const QByteArray utf8 = s.toUtf8();
    if (utf8.size() > 0xFFFF && typed) {
        putU8(out, 0x0C);
        putU32(out, quint32(utf8.size()));
    } else {
        if (typed)
            putU8(out, 0x02);
        // An untyped string is a property name, which has no long form. Length and bytes are both
        // cut at 65535, so the two stay in step.
        putU16(out, quint16(qMin<qsizetype>(utf8.size(), 0xFFFF)));
    }
    out.append(utf8.constData(), typed ? utf8.size() : qMin<qsizetype>(utf8.size(), 0xFFFF));
}

void putAmf0Value(QByteArray& out, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        putU8(out, 0x01);
        putU8(out, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        putU8(out, 0x00);
        const double d = v.toDouble();
        quint64 bits;
        // AMF0 numbers are IEEE doubles sent high half first: 1.0 becomes 3F F0 and six zero
        // bytes. 64-bit integers beyond 2^53 get rounded.
        std::memcpy(&bits, &d, sizeof bits);
        putU32(out, quint32(bits >> 32));
        putU32(out, quint32(bits));
        return;
    }
    default:
        if (!v.isValid() || v.isNull()) {
            putU8(out, 0x05);
            return;
        }
        putAmf0String(out, v.toString(), true);
    }
}

} // namespace

FlvWriter::FlvWriter(QIODevice* device)
    : m_device(device) {}

bool FlvWriter::fail(const QString& reason) {
    m_error = reason;
    return false;
}

bool FlvWriter::put(const QByteArray& bytes) {
    if (!m_device || !m_device->isWritable())
        return fail(QStringLiteral("FLV output is not open for writing"));
    // A short write is a failure too, and then m_bytes does not move.
    if (m_device->write(bytes) != bytes.size())
        return fail(QStringLiteral("FLV write failed: %1").arg(m_device->errorString()));
    m_bytes += bytes.size();
    return true;
}

bool FlvWriter::writeHeader(bool hasAudio, bool hasVideo) {
    if (m_headerWritten)
        return fail(QStringLiteral("FLV header already written"));
    QByteArray out("FLV\x01", 4);
    putU8(out, (hasAudio ? 0x04 : 0) | (hasVideo ? 0x01 : 0));
    putU32(out, kFlvHeaderSize);
    putU32(out, 0);
    if (!put(out))
        return false;
    m_headerWritten = true;
    return true;
}

bool FlvWriter::writeTag(TagType type, quint32 timestamp, QByteArrayView data) {
    if (!m_headerWritten)
        return fail(QStringLiteral("FLV tag written before the header"));
    // Has to precede the casts below, since putU24() would cut a larger size without notice.
    if (quint64(data.size()) > kFlvMaxTagDataSize)
        return fail(QStringLiteral("FLV tag body of %1 bytes exceeds the 24-bit size").arg(data.size()));
    QByteArray out;
    out.reserve(kFlvTagHeaderSize + data.size() + kFlvPreviousTagSizeSize);
    putU8(out, quint8(type));
    putU24(out, quint32(data.size()));
    // The low 24 bits come first and the top byte follows: 0x01020304 is written as 02 03 04 01.
    putU24(out, timestamp & 0xFFFFFF);
    putU8(out, timestamp >> 24);
    // The stream id is written as 0 even for an FlvTag that carries another one.
    putU24(out, 0);
    out.append(data.data(), data.size());
    // Counts the tag header and body but not this field itself: a 5-byte body gives 16.
    putU32(out, quint32(kFlvTagHeaderSize + data.size()));
    if (!put(out))
        return false;
    ++m_tags;
    return true;
}

QByteArray FlvWriter::encodeMetaData(const MetaData& properties) {
    QByteArray out;
    putAmf0String(out, QStringLiteral("onMetaData"), true);
    putU8(out, 0x08);
    putU32(out, quint32(properties.size()));
    for (const auto& [name, value] : properties) {
        putAmf0String(out, name, false);
        putAmf0Value(out, value);
    }
    // An empty name followed by the object-end marker closes the array: 00 00 09.
    putU16(out, 0);
    putU8(out, 0x09);
    return out;
}

bool FlvWriter::writeMetaData(const MetaData& properties) {
    return writeTag(TagType::ScriptData, 0, encodeMetaData(properties));
}

} // namespace brivo::flv
