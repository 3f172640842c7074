// AMF3 encoding: the grammar is at the top of Amf3Decoder.cpp. The writer emits the shortest
// canonical form: integers in the 29-bit range as 0x04, repeated non-empty strings, traits and
// shared bodies (Value::identity()) by reference.

#include "Amf3Codec.h"

#include "AmfDetail.h"
#include "AmfLog.h"

#include <cstring>

namespace brivo::amf::detail {

namespace {

// Inline lengths are written as (len << 1) | 1, which leaves 28 of the 29 bits: the largest length
// gives the header 0x1FFFFFFF.
constexpr quint32 kMaxU29Length = (1u << 28) - 1;

// The caller must use the returned count for both the header and the data after it, or a reader
// would lose its place in the stream.
quint32 clampLength(qsizetype n, const char* what) {
    if (quint64(n) > kMaxU29Length) {
        qCWarning(lcAmfWriter, "%s of %lld bytes or items truncated to the AMF3 limit", what, qlonglong(n));
        return kMaxU29Length;
    }
    return quint32(n);
}

} // namespace

// Tables and counters go back together, since the indexes written are positions counted from the
// start of the buffer. WriterState::take() calls this when it hands the buffer over; between
// appended values the tables stay.
void Amf3Encoder::reset() {
    m_strings.clear();
    m_objects.clear();
    m_keep.clear();
    m_open.clear();
    m_traits.clear();
    m_dynamicTraits.clear();
    m_otherTraits.clear();
    m_stringCount = m_objectCount = m_traitsCount = 0;
    m_stringMark = m_objectMark = m_traitsMark = 0;
}

// Seven bits per byte, highest first, with the top bit set while more bytes follow; a fourth byte
// carries a full eight. 300 becomes 82 2C. The mask keeps the low 29 bits of a negative integer,
// so -1 becomes FF FF FF FF.
void Amf3Encoder::writeU29(quint32 v) {
    v &= 0x1FFFFFFF;
    char* p = m_out.reserve(4);
    if (v < 0x80) {
        p[0] = char(v);
        m_out.advance(1);
    } else if (v < 0x4000) {
        p[0] = char((v >> 7) | 0x80);
        p[1] = char(v & 0x7F);
        m_out.advance(2);
    } else if (v < 0x200000) {
        p[0] = char((v >> 14) | 0x80);
        p[1] = char(((v >> 7) & 0x7F) | 0x80);
        p[2] = char(v & 0x7F);
        m_out.advance(3);
    } else {
        // The last byte holds eight bits, so the shifts here are 22, 15 and 8 instead of 21, 14
        // and 7.
        p[0] = char((v >> 22) | 0x80);
        p[1] = char(((v >> 15) & 0x7F) | 0x80);
        p[2] = char(((v >> 8) & 0x7F) | 0x80);
        p[3] = char(v);
        m_out.advance(4);
    }
}

// Writes the text inline without consulting the string table. Three bytes per UTF-16 unit is the
// upper bound, as a surrogate pair takes four bytes for two units.
void Amf3Encoder::writeUtf8Body(QStringView s) {
    const qsizetype max = 3 * s.size();
    // At most 63 bytes give a header of at most 127. So up to 21 code units take this path, and
    // the text can go straight to its final place.
    if (max < 64) { // the length fits the one-byte header for sure
        char* p = m_out.reserve(1 + max);
        const qsizetype n = encodeUtf8(s, p + 1);
        p[0] = char((n << 1) | 1);
        m_out.advance(1 + n);
        return;
    }
    const qsizetype start = m_out.size();
    // The encoded length is known only afterwards, so the text goes behind a gap of four bytes,
    // the longest header. This room also covers the reserve in writeU29(), which therefore cannot
    // move the buffer.
    char* p = m_out.reserve(4 + max);
    qsizetype n = encodeUtf8(s, p + 4);
    const quint32 len = clampLength(n, "string");
    // Write the header in front, then close the gap it leaves.
    const qsizetype headerAt = start;
    // The size has not advanced yet, so the header lands at the start of the gap. For 100 ASCII
    // characters it is 201, written as 81 49, and the text moves down two bytes.
    writeU29((len << 1) | 1);
    const qsizetype header = m_out.size() - headerAt;
    if (header < 4)
        std::memmove(m_out.at(headerAt + header), m_out.at(headerAt + 4), size_t(len));
    // writeU29() has already counted the header; only the text is added here.
    m_out.advance(len);
}

// Writes no type marker, so it serves member and class names as well as string values, all sharing
// one table.
void Amf3Encoder::writeString(const QString& s) {
    // Empty text is an inline string of length 0. It returns before the lookup because it must not
    // take up an index in the table.
    if (s.isEmpty()) {
        m_out.u8(0x01);
        return;
    }
    const int idx = lookup(m_strings, s, m_stringCount, m_stringMark);
    if (idx >= 0) {
        // A clear low bit marks a reference: index 5 is written as 0x0A.
        writeU29(quint32(idx) << 1);
        return;
    }
    writeUtf8Body(s);
}

// Call after the type marker. True means the reference completes the value; false means the value
// now has its index and the caller must write the body next. Taking the index before the body
// gives nested values the later numbers.
bool Amf3Encoder::writeRef(const Value& v) {
    const int idx = lookup(m_objects, v.identity(), m_objectCount, m_objectMark);
    if (idx >= 0) {
        writeU29(quint32(idx) << 1);
        return true;
    }
    // The copy holds the shared body alive while the table lists its identity, so a later value
    // cannot turn up with the same one and be mistaken for it.
    m_keep.append(v);
    return false;
}

// Points to a value whose body is still being written, counted outwards: with two open values,
// level 1 is m_open[1], the inner one, and level 2 is m_open[0].
void Amf3Encoder::writeBackReference(const Value& v) {
    const int levels = v.backReferenceLevels();
    if (levels < 1 || size_t(levels) > m_open.size()) {
        qCWarning(lcAmfWriter, "back-reference %d levels up from %zu open values written as null", levels,
                  m_open.size());
        m_out.u8(0x01);
        return;
    }
    const Open& target = m_open[m_open.size() - size_t(levels)];
    // A reference repeats the marker of its target, which is why m_open stores it beside the
    // index.
    m_out.u8(target.marker);
    writeU29(quint32(target.index) << 1);
}

// Writes the marker and then the body, calling itself for nested values. Values that others can
// refer back to are on m_open while their contents are written.
void Amf3Encoder::writeValue(const Value& v) {
    using T = Value::Type;
    ByteWriter& out = m_out;
    switch (v.type()) {
    case T::Undefined:
    case T::Unsupported: // no AMF3 form; the closest is undefined
        out.u8(0x00);
        return;
    case T::Null:
        out.u8(0x01);
        return;
    case T::BackReference:
        writeBackReference(v);
        return;
    case T::Boolean:
        out.u8(v.toBool() ? 0x03 : 0x02);
        return;
    case T::Integer: {
        const double d = ValueAccess::number(v);
        // The signed 29-bit range: 268435455 still fits, 268435456 goes out as a double.
        if (d >= -(1 << 28) && d < (1 << 28)) {
            out.u8(0x04);
            // The step through qint32 matters: converting a negative double directly to an
            // unsigned type is undefined.
            writeU29(quint32(qint32(d)));
            return;
        }
        out.u8(0x05);
        out.f64(d);
        return;
    }
    case T::Number:
        out.u8(0x05);
        out.f64(ValueAccess::number(v));
        return;
    case T::String:
        out.u8(0x06);
        writeString(ValueAccess::string(v));
        return;
    case T::XmlDocument:
    case T::Xml:
        out.u8(v.type() == T::XmlDocument ? 0x07 : 0x0B);
        // XML shares the object table, not the string table, so its text bypasses writeString().
        if (!writeRef(v))
            writeUtf8Body(ValueAccess::string(v));
        return;
    case T::Date:
        out.u8(0x08);
        if (!writeRef(v)) {
            // 0x01 marks an inline date; the time zone is not part of this form.
            out.u8(0x01);
            out.f64(ValueAccess::number(v));
        }
        return;
    case T::Object:
        out.u8(0x0A);
        if (!writeRef(v)) {
            // writeRef() has just entered this object, so its index is the count less one. It must
            // be stored before the members are written, as they raise the count.
            m_open.push_back({m_objectCount - 1, 0x0A});
            writeObject(v);
            m_open.pop_back();
        }
        return;
    case T::EcmaArray:
    case T::Array:
        out.u8(0x09);
        if (!writeRef(v)) {
            m_open.push_back({m_objectCount - 1, 0x09});
            writeArray(v);
            m_open.pop_back();
        }
        return;
    case T::ByteArray: {
        out.u8(0x0C);
        if (writeRef(v))
            return;
        const QByteArray& bytes = ValueAccess::body(v)->bytes;
        const quint32 len = clampLength(bytes.size(), "ByteArray");
        writeU29((len << 1) | 1);
        m_out.bytes(bytes.constData(), len);
        return;
    }
    case T::VectorInt:
    case T::VectorUInt:
    case T::VectorDouble:
    case T::VectorObject: {
        const quint8 marker = v.type() == T::VectorInt      ? 0x0D
                              : v.type() == T::VectorUInt   ? 0x0E
                              : v.type() == T::VectorDouble ? 0x0F
                                                            : 0x10;
        out.u8(marker);
        if (writeRef(v))
            return;
        const Value::Body* b = ValueAccess::body(v);
        const quint32 n = clampLength(v.size(), "vector");
        writeU29((n << 1) | 1);
        out.u8(b->fixed ? 1 : 0);
        // For an object vector this loop writes nothing; its elements follow the class name below.
        for (quint32 i = 0; i < n; ++i) {
            if (marker == 0x0D)
                out.u32(quint32(b->ints.at(i)));
            else if (marker == 0x0E)
                out.u32(b->uints.at(i));
            else if (marker == 0x0F)
                out.f64(b->doubles.at(i));
        }
        if (marker == 0x10) {
            writeString(b->className);
            m_open.push_back({m_objectCount - 1, 0x10});
            for (quint32 i = 0; i < n; ++i)
                writeValue(b->list.at(i));
            m_open.pop_back();
        }
        return;
    }
    case T::Dictionary: {
        out.u8(0x11);
        if (writeRef(v))
            return;
        const Value::Body* b = ValueAccess::body(v);
        const quint32 n = clampLength(b->entries.size(), "dictionary");
        writeU29((n << 1) | 1);
        out.u8(b->weakKeys ? 1 : 0);
        // Keys are written inside the open entry too, so a key as well as a value may refer back
        // to the dictionary.
        m_open.push_back({m_objectCount - 1, 0x11});
        for (quint32 i = 0; i < n; ++i) {
            writeValue(b->entries.at(i).first);
            writeValue(b->entries.at(i).second);
        }
        m_open.pop_back();
        return;
    }
    }
}

// Writes traits, then sealed values, then dynamic members. The three trait tables share one
// counter, so an index means the same traits whichever table found it.
void Amf3Encoder::writeObject(const Value& v) {
    const Value::Body* b = ValueAccess::body(v);
    if (b->externalizable) {
        const int idx = lookup(m_otherTraits, b->className, m_traitsCount, m_traitsMark);
        if (idx >= 0) {
            // The low bits 01 mean an inline object with traits by reference; index 3 gives 0x0D.
            writeU29((quint32(idx) << 2) | 1);
        } else {
            writeU29(0x07);
            writeString(b->className);
        }
        writeValue(b->list.isEmpty() ? Value() : b->list.first());
        return;
    }
    const int sealed = v.sealedCount();
    // Members beyond the sealed ones can only travel as dynamic members.
    const bool dynamic = b->dynamic || sealed < b->members.size();
    int idx;
    // Without sealed names the class name alone identifies the traits, which spares building a
    // key.
    if (sealed == 0 && dynamic) {
        idx = lookup(m_dynamicTraits, b->className, m_traitsCount, m_traitsMark);
    } else {
        // The key covers all that tells traits apart: the dynamic flag, the class name and the
        // sealed names in order. The separators keep the names "ab", "c" distinct from "a", "bc".
        QString key = (dynamic ? QLatin1String("d\x01") : QLatin1String("s\x01")) + b->className;
        for (int i = 0; i < sealed; ++i) {
            key += QLatin1Char('\x01');
            key += b->members.at(i).first;
        }
        idx = lookup(m_traits, key, m_traitsCount, m_traitsMark);
    }
    if (idx >= 0) {
        writeU29((quint32(idx) << 2) | 1);
    } else {
        // The sealed count sits above four flag bits: two sealed names on a dynamic class give
        // 0x20 | 0x08 | 0x03 = 0x2B.
        writeU29((quint32(sealed) << 4) | (dynamic ? 0x08 : 0) | 0x03);
        writeString(b->className);
        for (int i = 0; i < sealed; ++i)
            writeString(b->members.at(i).first);
    }
    // Sealed values carry no names; their order must match the names in the traits, including
    // traits sent by reference.
    for (int i = 0; i < sealed; ++i)
        writeValue(b->members.at(i).second);
    if (dynamic) {
        for (qsizetype i = sealed; i < b->members.size(); ++i) {
            const auto& m = b->members.at(i);
            if (m.first.isEmpty()) // "" ends the list; such a member cannot travel
                continue;
            writeString(m.first);
            writeValue(m.second);
        }
        // The empty name ends the list and is needed even when no dynamic member was written.
        m_out.u8(0x01);
    }
}

// The dense count comes first, then the named members up to an empty name, then the dense items.
// An EcmaArray has a dense count of 0 and sends everything by name.
void Amf3Encoder::writeArray(const Value& v) {
    const Value::Body* b = ValueAccess::body(v);
    const quint32 dense = v.type() == Value::Type::Array ? clampLength(b->list.size(), "array") : 0;
    writeU29((dense << 1) | 1);
    for (const auto& m : b->members) {
        // An empty name would end the named part early and make the reader take what follows as
        // dense items.
        if (m.first.isEmpty())
            continue;
        writeString(m.first);
        writeValue(m.second);
    }
    m_out.u8(0x01);
    for (quint32 i = 0; i < dense; ++i)
        writeValue(b->list.at(i));
}

} // namespace brivo::amf::detail
