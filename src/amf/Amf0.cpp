// AMF0.
//
//   value   = 00 double                    ; number
//           | 01 u8                        ; boolean, non-zero is true
//           | 02 u16-len utf8              ; string
//           | 03 members                   ; anonymous object
//           | 05 | 06                      ; null, undefined
//           | 07 u16                       ; reference to an earlier object or array
//           | 08 u32-count members         ; ECMA array (the count is only a hint)
//           | 0A u32-count value{count}    ; strict array
//           | 0B double s16                ; date: ms since the epoch UTC, time zone
//           | 0C u32-len utf8              ; long string
//           | 0D                           ; unsupported
//           | 0F u32-len utf8              ; XML document
//           | 10 u16-len class members     ; typed object
//           | 11 amf3-value                ; AVM+ switch
//   members = (u16-len name value)* 00 00 09
// 04 (movie clip) and 0E (record set) are reserved and rejected; 09 is valid only after "".
// Objects, typed objects, ECMA and strict arrays enter the reference table (0-based) in order
// of first appearance, before their members are read: a member may refer to a value around it.

#include "Amf0.h"

#include "Amf3Codec.h"
#include "AmfCursor.h"
#include "AmfDetail.h"
#include "AmfFast.h"
#include "AmfFrontEnd.h"
#include "AmfLog.h"
#include "AmfRefTable.h"

#include <cstring>
#include <deque>
#include <vector>

namespace brivo::amf {

using detail::Cursor;
using detail::ValueAccess;

namespace {

// Turns AMF0 bytes into Value trees and back. Reading runs as mutual recursion between readValue()
// and readMembers() over one cursor, which carries position, error and depth; the embedded AMF3
// decoder works on that same cursor, so a switched value continues in place. Writing mirrors this:
// writeValue() dispatches on the type, and the encoder must count complex values in the same order
// in which the decoder opens table entries, or references would point at the wrong value.
// Amf0Reader and Amf0Writer keep a decoder or encoder alive between calls, so references reach
// across the values of one buffer.
class Amf0Decoder {
public:
    // The AMF3 decoder is built on m_c, so m_c must stay declared before m_amf3: members are
    // initialised in declaration order.
    Amf0Decoder(QByteArrayView data, DecodeLimits limits)
        : m_c(data.data(), data.size())
        , m_maxDepth(limits.maxDepth)
        , m_amf3(m_c, limits.maxDepth)
        , m_names(data.size())
        , m_texts(data.size()) {}

    Cursor& cursor() { return m_c; }
    bool readValue(Value& out);

private:
    // The length is checked before any byte is taken: a string announcing 5 bytes with 2 left
    // fails. The error carries at, the offset of the value's marker, not the offset of the text.
    // The name flag only picks the cache.
    bool readUtf8(qsizetype len, qsizetype at, QString& out, const char* what, bool name = false) {
        if (len > m_c.left())
            return m_c.fail(at, QStringLiteral("%1 length %2 exceeds the %3 bytes left")
                                    .arg(QLatin1String(what))
                                    .arg(len)
                                    .arg(m_c.left()));
        out = (name ? m_names : m_texts).get(m_c.take(len), len);
        return true;
    }
    bool readMembers(Value::Body* b);
    // Must be paired with a --m_c.depth once the value is complete. With a limit of 2, depths 0
    // and 1 pass and a third nested level is refused. Failing paths leave the depth raised, which
    // does no harm because Amf0Reader::read() refuses to go on after a failure.
    bool enter(qsizetype at) {
        if (m_c.depth >= m_maxDepth)
            return m_c.fail(at, QStringLiteral("nesting deeper than %1 levels").arg(m_maxDepth));
        ++m_c.depth;
        return true;
    }
    Cursor m_c;
    int m_maxDepth;
    detail::Amf3Decoder m_amf3;
    // An entry is opened before the content of a complex value is read and closed after it, so a
    // look-up can tell finished values from those still being read.
    detail::RefTable m_table;
    detail::TextCache m_names; ///< member names, apart so that values cannot evict them
    detail::TextCache m_texts;
    std::deque<detail::NameRecall> m_levels; ///< by depth; a deque keeps references stable
};

// Appends name and value pairs to b until the end marker. The bytes 00 01 61 05 00 00 09 give one
// member "a" holding null. On failure b keeps the members read so far, and the caller drops the
// whole value.
bool Amf0Decoder::readMembers(Value::Body* b) {
    // More than one level can be missing, because strict arrays raise the depth without coming
    // here: an object inside two nested arrays is the first to need a slot.
    while (m_levels.size() <= size_t(m_c.depth))
        m_levels.emplace_back();
    detail::NameRecall& names = m_levels[m_c.depth];
    for (size_t i = 0;; ++i) {
        const qsizetype at = m_c.offset();
        quint16 len = 0;
        if (!m_c.u16(len, "a member name"))
            return false;
        // An empty name ends the list only when 09 follows; otherwise it is an ordinary member
        // whose name is "". The left() test keeps the peek inside the buffer.
        if (len == 0 && m_c.left() > 0 && *m_c.pos() == 0x09) {
            m_c.take(1);
            return true;
        }
        if (len > m_c.left())
            return m_c.fail(
                at,
                QStringLiteral("member name length %1 exceeds the %2 bytes left").arg(len).arg(m_c.left()));
        const QByteArrayView bytes(m_c.take(len), len);
        // Read in place: nested values append to other bodies, never to this list.
        b->members.emplace_back(names.name(i, bytes, m_names), Value());
        if (!readValue(b->members.last().second))
            return false;
    }
}

// Reads one marker and its payload, recursing for nested values. The offset is saved before the
// marker is read so that errors about the value as a whole point at its start.
bool Amf0Decoder::readValue(Value& out) {
    const qsizetype at = m_c.offset();
    quint8 marker = 0;
    if (!m_c.u8(marker, "an AMF0 marker"))
        return false;
    switch (marker) {
    case 0x00: {
        double d = 0;
        if (!m_c.f64(d, "an AMF0 number"))
            return false;
        out = ValueAccess::makeNumber(Value::Type::Number, d);
        return true;
    }
    case 0x01: {
        quint8 b = 0;
        if (!m_c.u8(b, "an AMF0 boolean"))
            return false;
        out = Value::boolean(b != 0);
        return true;
    }
    case 0x02:
    case 0x0C:
    // The three markers differ in the width of the length and in the resulting type. A long string
    // becomes the same String type as a short one, so the form used on the wire is not kept.
    case 0x0F: {
        qsizetype len = 0;
        if (marker == 0x02) {
            quint16 l = 0;
            if (!m_c.u16(l, "a string length"))
                return false;
            len = l;
        } else {
            quint32 l = 0;
            if (!m_c.u32(l, "a long string length"))
                return false;
            len = l;
        }
        QString s;
        if (!readUtf8(len, at, s, marker == 0x0F ? "XML document" : "string"))
            return false;
        if (marker == 0x0F) {
            out = ValueAccess::make(Value::Type::XmlDocument);
            ValueAccess::setString(out, std::move(s));
        } else {
            out = ValueAccess::makeString(std::move(s));
        }
        return true;
    }
    case 0x03:
    case 0x08:
    case 0x10: {
        QString className;
        if (marker == 0x10) {
            quint16 len = 0;
            if (!m_c.u16(len, "a class name length") || !readUtf8(len, at, className, "class name", true))
                return false;
        } else if (marker == 0x08) {
            quint32 hint = 0; // unreliable in the wild: the end marker decides
            if (!m_c.u32(hint, "an ECMA array count"))
                return false;
        }
        if (!enter(at))
            return false;
        // Typed and anonymous objects share one type; only className tells them apart.
        Value obj = ValueAccess::make(marker == 0x08 ? Value::Type::EcmaArray : Value::Type::Object);
        Value::Body* b = ValueAccess::body(obj);
        b->className = std::move(className);
        // The index must be taken before the members are read. For an object holding another, the
        // outer one gets 0 and the inner one 1; opening after readMembers() would swap them and
        // break each later reference.
        const qsizetype idx = m_table.open(obj);
        if (!readMembers(b))
            return false;
        --m_c.depth;
        m_table.close(idx);
        out = std::move(obj);
        return true;
    }
    case 0x05:
        out = Value::null();
        return true;
    case 0x06:
        out = Value::undefined();
        return true;
    case 0x07: {
        quint16 idx = 0;
        if (!m_c.u16(idx, "a reference index"))
            return false;
        const auto found = m_table.find(idx, out);
        // Outcomes other than Value, such as an index beyond the table, end the read with a
        // message chosen by the table.
        if (found != detail::RefTable::Found::Value)
            return m_c.fail(at, detail::RefTable::refusal(found, idx, m_table.size()));
        return true;
    }
    case 0x09:
        return m_c.fail(at, QStringLiteral("object end marker outside an object"));
    case 0x0A: {
        quint32 n = 0;
        if (!m_c.u32(n, "a strict array count"))
            return false;
        // Each element takes at least its marker byte, so a count above the bytes left cannot be
        // met. The test also bounds the reserve() below: a count of 4 billion in a 20-byte message
        // fails before memory is requested.
        if (n > quint64(m_c.left()))
            return m_c.fail(
                at, QStringLiteral("strict array count %1 exceeds the %2 bytes left").arg(n).arg(m_c.left()));
        if (!enter(at))
            return false;
        Value arr = ValueAccess::make(Value::Type::Array);
        Value::Body* b = ValueAccess::body(arr);
        const qsizetype idx = m_table.open(arr);
        b->list.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            Value v;
            if (!readValue(v))
                return false;
            b->list.append(std::move(v));
        }
        --m_c.depth;
        m_table.close(idx);
        out = std::move(arr);
        return true;
    }
    case 0x0B: {
        double ms = 0;
        quint16 tz = 0;
        if (!m_c.f64(ms, "an AMF0 date") || !m_c.u16(tz, "a date's time zone"))
            return false;
        // The zone is read as unsigned and reinterpreted as signed: FF C4 is 65476 and becomes
        // -60.
        out = Value::dateMs(ms, qint16(tz));
        return true;
    }
    case 0x0D:
        out = Value::unsupported();
        return true;
    case 0x04:
        return m_c.fail(at, QStringLiteral("AMF0 marker 0x04 (movie clip) is reserved and not supported"));
    case 0x0E:
        return m_c.fail(at, QStringLiteral("AMF0 marker 0x0e (record set) is reserved and not supported"));
    case 0x11:
        // Opens no entry in m_table: a switched value takes no AMF0 reference index, and the
        // encoder counts the same way.
        return m_amf3.readValue(out);
    default:
        return m_c.fail(at, QStringLiteral("unknown AMF0 marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    }
}

class Amf0Encoder {
public:
    explicit Amf0Encoder(detail::ByteWriter& out)
        : m_out(out)
        , m_amf3(out) {}

    void writeValue(const Value& v);
    void writeAvmPlus(const Value& v) {
        m_out.u8(0x11);
        m_amf3.beginValue();
        m_amf3.writeValue(v);
    }
    void reset() {
        m_refs.clear();
        m_count = 0;
        m_keep.clear();
        m_open.clear();
        m_amf3.reset();
    }
    /// A new top-level value: the names cached for the last one may be gone.
    void beginValue() {
        if (++m_names.generation == 0) { // after 2^32 values: no entry may look current
            m_names.entries.assign(m_names.entries.size(), {});
            m_names.generation = 1;
        }
    }

private:
    void writeKey(QStringView name);
    /// A member name of the value being written, which stays alive and unchanged until the
    /// value is written: the address of its text identifies it.
    void writeName(const QString& name);
    void writeString(QStringView s, bool xml);
    void writeMembers(const MemberList& members);
    bool writeRef(const Value& v);
    void writeBackReference(const Value& v);
    /// Writes the members of v (just given the index count - 1) as a value around them.
    template <class Write>
    void inside(Write&& write) {
        m_open.push_back(m_count - 1);
        write();
        m_open.pop_back();
    }

    /// Member names as written (length and UTF-8), by the address of their text: the records of
    /// a list repeat the same few names, each one text that all of them share. Only values with
    /// many names use it: a small message pays nothing for it.
    struct NameCache {
        static constexpr int kEntries = 256;
        static constexpr int kWritten = 32; ///< the length's 2 bytes and up to 30 of UTF-8
        static constexpr int kNamesBefore = 64;
        struct Entry {
            const QChar* text = nullptr;
            qsizetype size = 0;
            quint32 generation = 0;
            int bytes = 0;
            char written[kWritten] = {};
        };
        std::vector<Entry> entries;
        quint32 generation = 1;
        int uncached = 0; ///< names written before the cache was made
    };

    detail::ByteWriter& m_out;
    detail::Amf3Encoder m_amf3;
    NameCache m_names;
    QHash<const void*, int> m_refs;
    int m_count = 0;         ///< objects written inline so far
    QList<Value> m_keep;     ///< keeps written bodies alive so their addresses stay unique
    std::vector<int> m_open; ///< reference indexes of the values being written, outermost first
};

// Returns true when a reference was written and the caller is done; false means the caller must
// write the value inline, its index being already counted. An object written twice at the top
// level takes index 0 the first time and becomes 07 00 00 the second.
bool Amf0Encoder::writeRef(const Value& v) {
    // A member's body that nothing else holds appears once in this tree: no look-up, no entry.
    if (!m_open.empty() && ValueAccess::body(v)->ref.loadRelaxed() == 1) {
        // Still counted, because the reader opens an entry for each inline value; skipping it
        // would shift all later references.
        ++m_count;
        return false;
    }
    const void* id = v.identity();
    const auto it = m_refs.find(id);
    // The index field has 16 bits. A value first written at index 65536 or later cannot be
    // referred to and is written out again.
    if (it != m_refs.end() && it.value() <= 0xFFFF) {
        m_out.u8(0x07);
        m_out.u16(quint16(it.value()));
        return true;
    }
    // Written inline: the reader gives it the next index.
    if (it == m_refs.end()) {
        m_refs.insert(id, m_count);
        m_keep.append(v);
    } else {
        // The repeated copy gets a fresh index in the reader's table. The body is already in
        // m_keep, so it is not added twice.
        it.value() = m_count;
    }
    ++m_count;
    return false;
}

// Level 1 is the innermost open value. With m_open holding 0, 3, 4, level 1 gives index 4 and
// level 3 gives index 0; levels 0 and 4 match nothing. Such a value, or one whose index does not
// fit 16 bits, becomes null, because writing the enclosing value inline here would never end.
void Amf0Encoder::writeBackReference(const Value& v) {
    const int levels = v.backReferenceLevels();
    const int idx =
        levels >= 1 && size_t(levels) <= m_open.size() ? m_open[m_open.size() - size_t(levels)] : -1;
    if (idx < 0 || idx > 0xFFFF) {
        qCWarning(lcAmfWriter, "back-reference %d levels up from %zu open values written as null", levels,
                  m_open.size());
        m_out.u8(0x05);
        return;
    }
    m_out.u8(0x07);
    m_out.u16(quint16(idx));
}

// Writes a length and the text without a marker, the form shared by member and class names. The
// byte count is known only after encoding, so the text goes in at p + 2 and the length is filled
// in afterwards. Three bytes per UTF-16 unit is the worst case: a surrogate pair takes 4 bytes for
// 2 units.
void Amf0Encoder::writeKey(QStringView name) {
    char* p = m_out.reserve(2 + 3 * name.size());
    qsizetype n = detail::encodeUtf8(name, p + 2);
    if (n > 0xFFFF) {
        qCWarning(lcAmfWriter, "AMF0 member name of %lld bytes truncated to 65535", qlonglong(n));
        n = 0xFFFF;
        // p[2 + n] is the first byte cut off. If it is a continuation byte, its character began
        // earlier and must go entirely: a 3-byte character starting at byte 65534 brings n from
        // 65535 to 65534.
        while (n > 0 && (uchar(p[2 + n]) & 0xC0) == 0x80) // cut on a character boundary
            --n;
    }
    p[0] = char(n >> 8);
    p[1] = char(n);
    m_out.advance(2 + n);
}

void Amf0Encoder::writeName(const QString& name) {
    if (m_names.entries.empty()) {
        if (++m_names.uncached <= NameCache::kNamesBefore)
            return writeKey(name);
        m_names.entries.resize(NameCache::kEntries);
    }
    const QChar* text = name.constData();
    NameCache::Entry& e = m_names.entries[(quintptr(text) >> 4) % NameCache::kEntries];
    if (e.text == text && e.size == name.size() && e.generation == m_names.generation) {
        char* p = m_out.reserve(NameCache::kWritten);
        std::memcpy(p, e.written, NameCache::kWritten); // a fixed size: two stores
        m_out.advance(e.bytes);
        return;
    }
    const qsizetype start = m_out.size();
    writeKey(name);
    const qsizetype n = m_out.size() - start;
    if (n <= NameCache::kWritten) {
        e.text = text;
        e.size = name.size();
        e.generation = m_names.generation;
        e.bytes = int(n);
        std::memcpy(e.written, m_out.at(start), size_t(n));
    }
}

// Encodes once, assuming the short header, and corrects afterwards. The reserve covers the 5-byte
// header, so the later move stays within it. 70000 ASCII characters are moved from offset 3 to 5
// behind 0C 00 01 11 70.
void Amf0Encoder::writeString(QStringView s, bool xml) {
    const qsizetype start = m_out.size();
    char* p = m_out.reserve(5 + 3 * s.size());
    // Short strings (the usual case) take the 3-byte header; others move up by 2.
    const qsizetype n = detail::encodeUtf8(s, p + 3);
    const quint32 len = quint32(qMin<qsizetype>(n, 0xFFFFFFFF));
    // XML has no short form, so it takes the 4-byte length whatever its size.
    if (!xml && n <= 0xFFFF) {
        p[0] = 0x02;
        p[1] = char(n >> 8);
        p[2] = char(n);
        m_out.advance(3 + n);
        return;
    }
    // Source and target overlap, which memmove allows and memcpy does not. The text must move
    // before the longer header is stored over its first two bytes.
    std::memmove(m_out.at(start + 5), m_out.at(start + 3), size_t(len));
    p[0] = xml ? 0x0F : 0x0C;
    detail::ByteWriter::store32(p + 1, len);
    m_out.advance(5 + len);
}

void Amf0Encoder::writeMembers(const MemberList& members) {
    for (const auto& m : members) {
        writeName(m.first);
        writeValue(m.second);
    }
    char* p = m_out.reserve(3);
    p[0] = 0;
    p[1] = 0;
    p[2] = 0x09;
    m_out.advance(3);
}

void Amf0Encoder::writeValue(const Value& v) {
    using T = Value::Type;
    detail::ByteWriter& out = m_out;
    switch (v.type()) {
    case T::Undefined:
        out.u8(0x06);
        return;
    case T::Null:
        out.u8(0x05);
        return;
    case T::Unsupported:
        out.u8(0x0D);
        return;
    case T::BackReference:
        writeBackReference(v);
        return;
    case T::Boolean:
        out.u8(0x01);
        out.u8(v.toBool() ? 1 : 0);
        return;
    case T::Integer:
    case T::Number:
        out.u8(0x00);
        out.f64(ValueAccess::number(v));
        return;
    case T::String:
        writeString(ValueAccess::string(v), false);
        return;
    case T::XmlDocument:
        writeString(ValueAccess::string(v), true);
        return;
    case T::Date:
        out.u8(0x0B);
        out.f64(ValueAccess::number(v));
        out.u16(quint16(ValueAccess::timeZone(v)));
        return;
    case T::Object: {
        const Value::Body* b = ValueAccess::body(v);
        // Tested before writeRef(), which would count an AMF0 index that the reader never assigns
        // to a switched value.
        if (b->externalizable) {
            writeAvmPlus(v);
            return;
        }
        if (writeRef(v))
            return;
        if (b->className.isEmpty()) {
            out.u8(0x03);
        } else {
            out.u8(0x10);
            writeKey(b->className);
        }
        inside([&] { writeMembers(b->members); });
        return;
    }
    case T::EcmaArray: {
        if (writeRef(v))
            return;
        const Value::Body* b = ValueAccess::body(v);
        out.u8(0x08);
        out.u32(quint32(b->members.size()));
        inside([&] { writeMembers(b->members); });
        return;
    }
    case T::Array: {
        if (writeRef(v))
            return;
        const Value::Body* b = ValueAccess::body(v);
        if (b->members.isEmpty()) {
            out.u8(0x0A);
            // Must be exact, unlike the ECMA count: the reader takes this many values and there is
            // no end marker.
            out.u32(quint32(b->list.size()));
            inside([&] {
                for (const auto& x : b->list)
                    writeValue(x);
            });
            return;
        }
        // A strict array has no associative part: send both parts as an ECMA array.
        out.u8(0x08);
        // A list of two values plus a member "k" gives a count of 3 and the names "0", "1" and
        // "k". It reads back as an ECMA array, not as an Array.
        out.u32(quint32(b->list.size() + b->members.size()));
        inside([&] {
            for (qsizetype i = 0; i < b->list.size(); ++i) {
                writeKey(QString::number(i));
                writeValue(b->list.at(i));
            }
            // Comes last because it also writes the end marker that closes the list part.
            writeMembers(b->members);
        });
        return;
    }
    case T::Xml:
    case T::ByteArray:
    case T::VectorInt:
    case T::VectorUInt:
    case T::VectorDouble:
    case T::VectorObject:
    case T::Dictionary:
        writeAvmPlus(v);
        return;
    }
}

} // namespace

// buffer must stay declared before decoder, whose view may point into it. A non-null buffer means
// that the reader owns the data, even when it is empty.
struct Amf0Reader::State {
    State(QByteArray owned, QByteArrayView data, DecodeLimits limits)
        : buffer(std::move(owned))
        , decoder(buffer.isNull() ? data : QByteArrayView(buffer), limits) {}
    QByteArray buffer; ///< only when the reader was given a temporary
    Amf0Decoder decoder;
};

Amf0Reader::Amf0Reader(QByteArrayView data, DecodeLimits limits)
    : d(new State({}, data, limits)) {}

// A null array is replaced by an empty non-null one, since State takes null to mean that the
// caller's view is to be used.
Amf0Reader::Amf0Reader(QByteArray&& data, DecodeLimits limits)
    : d(new State(data.isNull() ? QByteArray("", 0) : std::move(data), {}, limits)) {}

Amf0Reader::~Amf0Reader() = default;

bool Amf0Reader::atEnd() const {
    return d->decoder.cursor().atEnd();
}

qsizetype Amf0Reader::position() const {
    return d->decoder.cursor().offset();
}

// Decodes into a local so that out never shows a half-read value. The failing call resets out;
// later calls return at once and leave it untouched.
bool Amf0Reader::read(Value& out) {
    if (d->decoder.cursor().failed())
        return false;
    Value v;
    if (!d->decoder.readValue(v)) {
        out = Value();
        return false;
    }
    out = std::move(v);
    return true;
}

const DecodeError& Amf0Reader::error() const {
    return d->decoder.cursor().error();
}

struct Amf0Writer::State : detail::WriterState<Amf0Encoder> {};

Amf0Writer::Amf0Writer()
    : d(new State) {}

Amf0Writer::~Amf0Writer() = default;

void Amf0Writer::write(const Value& v) {
    d->append([&](Amf0Encoder& e) {
        e.beginValue();
        e.writeValue(v);
    });
}

void Amf0Writer::writeAvmPlus(const Value& v) {
    d->append([&](Amf0Encoder& e) {
        e.beginValue();
        e.writeAvmPlus(v);
    });
}

const QByteArray& Amf0Writer::data() const {
    return d->buffer;
}

QByteArray Amf0Writer::take() {
    return d->take();
}

bool decodeAmf0(QByteArrayView data, Value& out, DecodeError* error) {
    return detail::decodeWhole<Amf0Reader>(data, out, error);
}

// The writer is new for each call, so references never reach beyond v.
QByteArray encodeAmf0(const Value& v) {
    Amf0Writer w;
    w.write(v);
    return w.take();
}

} // namespace brivo::amf
