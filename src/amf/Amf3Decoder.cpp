// AMF3 decoding.
//
//   value      = marker body
//   U29        = 1-4 bytes, 7 bits each with a continuation bit, the 4th byte all 8 bits
//   string     = U29 (idx << 1) | U29 ((len << 1) | 1) utf8     ; "" is 01, never a reference
//   0x00-0x03  = undefined, null, false, true
//   0x04       = U29 signed 29-bit integer
//   0x05       = double (8 bytes BE)
//   0x06       = string
//   0x07, 0x0B = U29 (objref << 1) | U29 ((len << 1) | 1) utf8   ; XMLDocument, XML
//   0x08       = U29 objref | 01 double                          ; date
//   0x09       = U29 objref | U29 ((dense << 1) | 1) (string value)* 01 value{dense}
//   0x0A       = U29 objref | traits then sealed values, dynamic (string value)* 01
//   traits     = U29 ((idx << 2) | 1)                            ; traits reference
//              | 07 class                                         ; externalizable
//              | U29 ((sealed << 4) | (dynamic << 3) | 3) class name{sealed}
//   0x0C       = U29 objref | U29 ((len << 1) | 1) bytes         ; ByteArray
//   0x0D-0x0F  = U29 objref | U29 ((n << 1) | 1) fixed:u8 (s32 | u32 | double){n}
//   0x10       = U29 objref | U29 ((n << 1) | 1) fixed:u8 typename value{n}
//   0x11       = U29 objref | U29 ((n << 1) | 1) weak:u8 (value value){n}
// Strings, traits and complex values each enter their table (0-based) in order of first
// appearance; a complex value enters before its members are read, so a member may refer to a
// value around it.

#include "Amf3Codec.h"

#include "AmfDetail.h"

#include <QSet>

namespace brivo::amf::detail {

namespace {
// Member names repeat from message to message (every record of a kind has the same ones): one
// copy of each per thread, so that the many records a client keeps share them.
QString internedName(const QString& name) {
    // Nothing is removed from the set while the thread lives, so these two limits bound its
    // memory: at most 4096 names of up to 64 UTF-16 units.
    constexpr qsizetype MAX_NAME = 64;
    constexpr qsizetype MAX_NAMES = 4096;
    thread_local QSet<QString> names;
    if (name.size() > MAX_NAME)
        return name;
    if (const auto it = names.constFind(name); it != names.cend())
        return *it;
    // Once the set is full, a new name still comes back correct, just not shared.
    if (names.size() < MAX_NAMES)
        names.insert(name);
    return name;
}
} // namespace

namespace {

// Counts one nesting level for as long as it is in scope, so every return path, failures included,
// gives the level back. The count sits in the cursor and is shared by whatever else reads through
// it.
class DepthGuard {
public:
    explicit DepthGuard(Cursor& c)
        : m_c(c) {
        ++m_c.depth;
    }
    ~DepthGuard() { --m_c.depth; }

private:
    Cursor& m_c;
};

} // namespace

// Only checks the limit; the caller must create a DepthGuard afterwards to count the level. With a
// limit of 2, a container met at depth 2 is refused.
bool Amf3Decoder::enter(qsizetype at) {
    if (m_c.depth >= m_maxDepth)
        return m_c.fail(at, QStringLiteral("nesting deeper than %1 levels").arg(m_maxDepth));
    return true;
}

// Collects the number from the high bits down: 81 00 gives 1, then (1 << 7) | 0 = 128. The result
// never exceeds 0x1FFFFFFF, and the length and count arithmetic below relies on that bound.
bool Amf3Decoder::readU29(quint32& v, const char* what) {
    quint32 r = 0;
    for (int i = 0; i < 3; ++i) {
        quint8 b = 0;
        if (!m_c.u8(b, what))
            return false;
        if (!(b & 0x80)) {
            v = (r << 7) | b;
            return true;
        }
        r = (r << 7) | (b & 0x7F);
    }
    quint8 b = 0;
    if (!m_c.u8(b, what))
        return false;
    // The fourth byte has no continuation bit, so it shifts by 8 rather than 7: 21 + 8 = 29 bits.
    v = (r << 8) | b;
    return true;
}

// Reads text whose header the caller has already taken. The text doesn't enter the string table;
// the caller adds the finished value to the object table instead.
bool Amf3Decoder::readInlineText(quint32 header, qsizetype at, QString& out, const char* what) {
    const quint32 len = header >> 1;
    if (len > quint64(m_c.left()))
        return m_c.fail(at, QStringLiteral("%1 length %2 exceeds the %3 bytes left")
                                .arg(QLatin1String(what))
                                .arg(len)
                                .arg(m_c.left()));
    out = QString::fromUtf8(m_c.take(len), len);
    return true;
}

// An even header is a reference, so 02 means entry 1; an odd one carries a length, so 07 means
// three bytes of new text.
bool Amf3Decoder::readStringIndex(qsizetype& index, const char* what) {
    const qsizetype at = m_c.offset();
    quint32 h = 0;
    if (!readU29(h, what))
        return false;
    if (!(h & 1)) {
        const quint32 idx = h >> 1;
        if (idx >= quint64(m_strings.size()))
            return m_c.fail(at, QStringLiteral("string reference %1 out of range (%2 strings so far)")
                                    .arg(idx)
                                    .arg(m_strings.size()));
        index = idx;
        return true;
    }
    // The empty string gets no table entry. Appending one here would shift the index of every
    // later string.
    if (h == 1) {
        index = -1;
        return true;
    }
    const quint32 len = h >> 1;
    if (len > quint64(m_c.left()))
        return m_c.fail(at, QStringLiteral("%1 length %2 exceeds the %3 bytes left")
                                .arg(QLatin1String(what))
                                .arg(len)
                                .arg(m_c.left()));
    // The entry points into the input instead of copying it, so the input bytes must stay in place
    // as long as the decoder may decode the text.
    Text t;
    t.size = len;
    t.data = m_c.take(len);
    m_strings.append(std::move(t));
    index = m_strings.size() - 1;
    return true;
}

bool Amf3Decoder::readString(QString& out, const char* what) {
    qsizetype idx = -1;
    if (!readStringIndex(idx, what))
        return false;
    out = idx < 0 ? QString() : m_strings.at(idx).get();
    return true;
}

// Resolves a reference to an earlier complex value. Declining sets no cursor error, which lets the
// caller tell a switch to the Value path from malformed data.
bool Amf3Decoder::objectRef(quint32 header, qsizetype at, Value& out) {
    const quint32 idx = header >> 1;
    // m_opaque may be shorter than the object table; an index past its end is an ordinary object.
    if (idx < m_opaque.size() && m_opaque[idx])
        return decline(); // read straight into a record: only the Value path can give it again
    const auto found = m_objects.find(idx, out);
    if (found != RefTable::Found::Value)
        return m_c.fail(at, QStringLiteral("object ") + RefTable::refusal(found, idx, m_objects.size()));
    return true;
}

// The empty Value holds the object's place so that later references keep their numbering. The
// resize marks skipped objects as not opaque: if the first opaque index is 3, entries 0 to 2
// become false.
qsizetype Amf3Decoder::openOpaque() {
    const qsizetype idx = m_objects.open(Value());
    m_opaque.resize(size_t(idx) + 1);
    m_opaque[size_t(idx)] = true;
    return idx;
}

bool Amf3Decoder::readValue(Value& out) {
    // Taken before the marker is read, so errors raised with this offset point at the start of the
    // value.
    const qsizetype at = m_c.offset();
    quint8 marker = 0;
    if (!m_c.u8(marker, "an AMF3 marker"))
        return false;
    switch (marker) {
    case 0x00:
        out = Value::undefined();
        return true;
    case 0x01:
        out = Value::null();
        return true;
    case 0x02:
    case 0x03:
        out = Value::boolean(marker == 0x03);
        return true;
    case 0x04: {
        quint32 u = 0;
        if (!readU29(u, "an AMF3 integer"))
            return false;
        // Bit 28 is the sign of the 29-bit number, so 0x1FFFFFFF becomes 536870911 - 536870912 =
        // -1, and 0x10000000 becomes -268435456.
        const qint32 i = (u & 0x10000000) ? qint32(u) - (1 << 29) : qint32(u);
        out = ValueAccess::makeNumber(Value::Type::Integer, i);
        return true;
    }
    case 0x05: {
        double d = 0;
        if (!m_c.f64(d, "an AMF3 double"))
            return false;
        out = ValueAccess::makeNumber(Value::Type::Number, d);
        return true;
    }
    case 0x06: {
        QString s;
        if (!readString(s, "an AMF3 string"))
            return false;
        out = ValueAccess::makeString(std::move(s));
        return true;
    }
    case 0x07:
    case 0x0B: {
        quint32 h = 0;
        if (!readU29(h, "an AMF3 XML header"))
            return false;
        if (!(h & 1))
            return objectRef(h, at, out);
        QString s;
        if (!readInlineText(h, at, s, "XML"))
            return false;
        out = ValueAccess::make(marker == 0x07 ? Value::Type::XmlDocument : Value::Type::Xml);
        ValueAccess::setString(out, std::move(s));
        // XML, dates and byte arrays hold no nested values, so they can enter the object table
        // once complete, without the open and close that containers need.
        m_objects.add(out);
        return true;
    }
    case 0x08: {
        quint32 h = 0;
        if (!readU29(h, "an AMF3 date header"))
            return false;
        if (!(h & 1))
            return objectRef(h, at, out);
        double ms = 0;
        if (!m_c.f64(ms, "an AMF3 date"))
            return false;
        out = Value::dateMs(ms);
        m_objects.add(out);
        return true;
    }
    case 0x09:
        return readArray(out, at);
    case 0x0A:
        return readObject(out, at);
    case 0x0C: {
        quint32 h = 0;
        if (!readU29(h, "an AMF3 ByteArray header"))
            return false;
        if (!(h & 1))
            return objectRef(h, at, out);
        const quint32 len = h >> 1;
        if (len > quint64(m_c.left()))
            return m_c.fail(
                at, QStringLiteral("ByteArray length %1 exceeds the %2 bytes left").arg(len).arg(m_c.left()));
        out = ValueAccess::make(Value::Type::ByteArray);
        // This constructor copies the bytes, so the value doesn't depend on the input buffer
        // afterwards.
        ValueAccess::body(out)->bytes = QByteArray(m_c.take(len), len);
        m_objects.add(out);
        return true;
    }
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10:
        return readVector(marker, out, at);
    case 0x11:
        return readDictionary(out, at);
    default:
        return m_c.fail(at, QStringLiteral("unknown AMF3 marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    }
}

// Expects bit 0 to be set, as readObjectHeader() has already handled object references. A header
// of 05 refers to traits 1; 0B is dynamic with no sealed members; 23 is static with two.
bool Amf3Decoder::readTraits(quint32 h, qsizetype at, qsizetype& traits) {
    if ((h & 3) == 1) {
        const quint32 idx = h >> 2;
        if (idx >= quint64(m_traits.size()))
            return m_c.fail(at, QStringLiteral("traits reference %1 out of range (%2 traits so far)")
                                    .arg(idx)
                                    .arg(m_traits.size()));
        traits = idx;
        return true;
    }
    Traits t;
    t.externalizable = (h & 7) == 7;
    t.dynamic = !t.externalizable && (h & 8);
    if (!readString(t.className, "a class name"))
        return false;
    if (!t.externalizable) {
        const quint32 sealed = h >> 4;
        // Each name takes at least one byte, so a count above the bytes left cannot be met.
        // Checking first keeps a bad count from reserving a huge list.
        if (sealed > quint64(m_c.left()))
            return m_c.fail(at, QStringLiteral("sealed member count %1 exceeds the %2 bytes left")
                                    .arg(sealed)
                                    .arg(m_c.left()));
        t.sealed.reserve(sealed);
        for (quint32 i = 0; i < sealed; ++i) {
            QString name;
            if (!readString(name, "a sealed member name"))
                return false;
            t.sealed.append(internedName(name));
        }
    }
    // Added only when complete, so traits that fail halfway never take an index.
    m_traits.append(std::move(t));
    traits = m_traits.size() - 1;
    return true;
}

// traits stays -1 both for a reference and for most failures, so check the return value first. The
// depth limit is tested here, but the level is counted only in readObjectBody(), which must follow
// before anything nested is read.
bool Amf3Decoder::readObjectHeader(qsizetype at, Value& out, qsizetype& traits) {
    traits = -1;
    quint32 h = 0;
    if (!readU29(h, "an AMF3 object header"))
        return false;
    if (!(h & 1))
        return objectRef(h, at, out);
    if (!enter(at))
        return false;
    return readTraits(h, at, traits);
}

bool Amf3Decoder::readObject(Value& out, qsizetype at) {
    qsizetype traits = -1;
    if (!readObjectHeader(at, out, traits))
        return false;
    // Success without traits means a reference, and out already holds the object.
    if (traits < 0)
        return true;
    return readObjectBody(traits, at, out);
}

bool Amf3Decoder::readObjectBody(qsizetype traits, qsizetype at, Value& out) {
    DepthGuard guard(m_c);
    // This reference is good only until the first nested value is read, because new traits may
    // reallocate the table. The member callback therefore looks the traits up again by index.
    const Traits& t = m_traits.at(traits);
    Value obj = ValueAccess::make(Value::Type::Object);
    Value::Body* b = ValueAccess::body(obj);
    b->className = t.className;
    b->dynamic = t.dynamic;
    b->externalizable = t.externalizable;
    b->sealedCount = int(t.sealed.size());
    // Opened before any member is read, so the object takes its index ahead of the complex values
    // inside it.
    const qsizetype idx = m_objects.open(obj);
    if (t.externalizable) {
        // The class itself defines how an externalizable body is laid out, so an unknown one can
        // be neither read nor skipped. For the known classes the body is read as one value, kept
        // as the sole list item.
        if (!isKnownExternalizable(t.className))
            return m_c.fail(at,
                            QStringLiteral("externalizable class \"%1\" is not supported").arg(t.className));
        Value inner;
        if (!readValue(inner))
            return false;
        b->list.append(std::move(inner));
    } else {
        // A traits reference can bring many sealed names: each value needs a byte at least.
        if (t.sealed.size() > m_c.left())
            return m_c.fail(at, QStringLiteral("sealed member count %1 exceeds the %2 bytes left")
                                    .arg(t.sealed.size())
                                    .arg(m_c.left()));
        b->members.reserve(t.sealed.size());
        // A sealed member comes with name -1 and its position; a dynamic one with its string index
        // and sealed -1. The name is fetched after the value is read, which works because an index
        // stays valid while the tables grow. Sealed names were interned with their traits, so only
        // dynamic ones are interned here.
        const bool ok = readMembers(traits, [&](qsizetype name, qsizetype sealed) {
            Value v;
            if (!readValue(v))
                return false;
            b->members.append(
                {name < 0 ? m_traits.at(traits).sealed.at(sealed) : internedName(m_strings.at(name).get()),
                 std::move(v)});
            return true;
        });
        if (!ok)
            return false;
    }
    m_objects.close(idx);
    out = std::move(obj);
    return true;
}

// Keyed members come first on the wire and the dense values follow, although the dense count is
// already in the header.
bool Amf3Decoder::readArray(Value& out, qsizetype at) {
    quint32 h = 0;
    if (!readU29(h, "an AMF3 array header"))
        return false;
    if (!(h & 1))
        return objectRef(h, at, out);
    const quint32 dense = h >> 1;
    if (dense > quint64(m_c.left()))
        return m_c.fail(
            at, QStringLiteral("array count %1 exceeds the %2 bytes left").arg(dense).arg(m_c.left()));
    if (!enter(at))
        return false;
    DepthGuard guard(m_c);
    Value arr = ValueAccess::make(Value::Type::Array);
    Value::Body* b = ValueAccess::body(arr);
    const qsizetype idx = m_objects.open(arr);
    for (;;) {
        QString key;
        if (!readString(key, "an array key"))
            return false;
        // The empty key ends the keyed part, so it cannot name a member.
        if (key.isEmpty())
            break;
        Value v;
        if (!readValue(v))
            return false;
        b->members.append({std::move(key), std::move(v)});
    }
    // Checked again because the keyed members have used up bytes: a count of 10 passes with 12
    // bytes left, but not once the members have taken 8 of them. Without this, the reserve could
    // exceed what the input can fill.
    if (dense > quint64(m_c.left()))
        return m_c.fail(
            at, QStringLiteral("array count %1 exceeds the %2 bytes left").arg(dense).arg(m_c.left()));
    b->list.reserve(dense);
    for (quint32 i = 0; i < dense; ++i) {
        Value v;
        if (!readValue(v))
            return false;
        b->list.append(std::move(v));
    }
    m_objects.close(idx);
    out = std::move(arr);
    return true;
}

bool Amf3Decoder::readVector(quint8 marker, Value& out, qsizetype at) {
    quint32 h = 0;
    if (!readU29(h, "an AMF3 vector header"))
        return false;
    if (!(h & 1))
        return objectRef(h, at, out);
    const quint32 n = h >> 1;
    // Exact item sizes for the numeric vectors; for object vectors, the one byte that a value
    // needs at least.
    const int itemSize = marker == 0x0F ? 8 : marker == 0x10 ? 1 : 4;
    quint8 fixed = 0;
    if (!m_c.u8(fixed, "a vector's fixed flag"))
        return false;
    // The product is taken in 64 bits so it cannot wrap. Three doubles need 24 bytes after the
    // fixed flag.
    if (quint64(n) * itemSize > quint64(m_c.left()))
        return m_c.fail(at,
                        QStringLiteral("vector count %1 exceeds the %2 bytes left").arg(n).arg(m_c.left()));
    static constexpr Value::Type kinds[] = {Value::Type::VectorInt, Value::Type::VectorUInt,
                                            Value::Type::VectorDouble, Value::Type::VectorObject};
    // The order of kinds must follow the markers 0x0D to 0x10, as the marker is the index.
    Value vec = ValueAccess::make(kinds[marker - 0x0D]);
    Value::Body* b = ValueAccess::body(vec);
    b->fixed = fixed != 0;
    if (marker == 0x10) {
        if (!enter(at))
            return false;
        DepthGuard guard(m_c);
        if (!readString(b->className, "a vector type name"))
            return false;
        const qsizetype idx = m_objects.open(vec);
        // The type name came after the count check, so fewer bytes than n may be left; the smaller
        // number limits the reservation.
        b->list.reserve(qMin<qsizetype>(n, m_c.left()));
        for (quint32 i = 0; i < n; ++i) {
            Value v;
            if (!readValue(v))
                return false;
            b->list.append(std::move(v));
        }
        m_objects.close(idx);
        out = std::move(vec);
        return true;
    }
    // The numeric items are loaded straight from memory, relying on the size check above. The
    // cursor stays put until take() below skips them all. As n is below 2^28, even 8 * i fits in
    // 32 bits.
    const uchar* p = m_c.pos();
    if (marker == 0x0D) {
        b->ints.resize(n);
        for (quint32 i = 0; i < n; ++i)
            b->ints[i] = qint32(Cursor::load32(p + 4 * i));
    } else if (marker == 0x0E) {
        b->uints.resize(n);
        for (quint32 i = 0; i < n; ++i)
            b->uints[i] = Cursor::load32(p + 4 * i);
    } else {
        b->doubles.resize(n);
        for (quint32 i = 0; i < n; ++i)
            b->doubles[i] = Cursor::loadDouble(p + 8 * i);
    }
    m_c.take(qsizetype(n) * itemSize);
    // Numbers cannot refer back to the vector, so it is added only once filled.
    m_objects.add(vec);
    out = std::move(vec);
    return true;
}

bool Amf3Decoder::readDictionary(Value& out, qsizetype at) {
    quint32 h = 0;
    if (!readU29(h, "an AMF3 dictionary header"))
        return false;
    if (!(h & 1))
        return objectRef(h, at, out);
    const quint32 n = h >> 1;
    quint8 weak = 0;
    if (!m_c.u8(weak, "a dictionary's weak-keys flag"))
        return false;
    // Every entry needs at least two bytes, one for the key and one for the value, so 5 entries
    // with 9 bytes left are refused before the reserve.
    if (quint64(n) * 2 > quint64(m_c.left()))
        return m_c.fail(
            at, QStringLiteral("dictionary count %1 exceeds the %2 bytes left").arg(n).arg(m_c.left()));
    if (!enter(at))
        return false;
    DepthGuard guard(m_c);
    Value dict = ValueAccess::make(Value::Type::Dictionary);
    Value::Body* b = ValueAccess::body(dict);
    b->weakKeys = weak != 0;
    // Opened ahead of the entries, since keys as well as values may be complex and take later
    // indexes.
    const qsizetype idx = m_objects.open(dict);
    b->entries.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        Value k, v;
        // The short-circuit keeps the wire order, key before value, and stops at the first
        // failure.
        if (!readValue(k) || !readValue(v))
            return false;
        // Entries keep their wire order and keys aren't compared, so duplicates all stay.
        b->entries.append({std::move(k), std::move(v)});
    }
    m_objects.close(idx);
    out = std::move(dict);
    return true;
}

} // namespace brivo::amf::detail
