// Client records read straight from a reply's AMF3 bytes into flat records: each member name is
// resolved to its field once per string (or traits) of the buffer, texts are decoded once, and no
// Value or QVariant tree is built for the records. The format rules are the decoder's own
// (Amf3Decoder.cpp); only what a record's members become differs.

#include "AmfRecords.h"

#include "Amf3.h"
#include "Amf3Codec.h"
#include "AmfFast.h"

namespace brivo::amf {

// Fields past MaxFields are cut off, and their names are then unknown to the schema. FlatRecord
// keeps one bit per field in 64-bit masks, so an index must stay below 64.
RecordSchema::RecordSchema(const QList<Field>& fields)
    : m_fields(fields.mid(0, MaxFields)) {
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields.at(i).name, int(i));
}

// Without a schema there are no fields, and every name inserted lands in the extras. The schema is
// held by pointer and must outlive the record.
FlatRecord::FlatRecord(const RecordSchema* schema)
    : m_schema(schema)
    , m_values(schema ? schema->size() : 0) {}

FlatRecord FlatRecord::fromMap(const RecordSchema* schema, const QVariantMap& map) {
    FlatRecord r(schema);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// Text stored as UTF-8 is decoded on each call and not cached. The bit in m_bytes is what tells
// such text from a real byte array.
QVariant FlatRecord::value(int field) const {
    if (!has(field))
        return {};
    if (m_bytes & (quint64(1) << field))
        return QString::fromUtf8(m_values.at(field).toByteArray());
    return m_values.at(field);
}

QByteArray FlatRecord::utf8(int field) const {
    if (!has(field))
        return {};
    const QVariant& v = m_values.at(field);
    if (m_bytes & (quint64(1) << field))
        return v.toByteArray();
    // A value that is not text gives an empty array, not its printed form.
    return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : QByteArray();
}

// The index is not checked here, so it must come from the schema. The m_bytes bit has to be
// cleared, or value() would take the new content for UTF-8 text.
void FlatRecord::set(int field, const QVariant& v) {
    m_values[field] = v;
    m_present |= quint64(1) << field;
    m_bytes &= ~(quint64(1) << field);
}

void FlatRecord::set(int field, QVariant&& v) {
    m_values[field] = std::move(v);
    m_present |= quint64(1) << field;
    m_bytes &= ~(quint64(1) << field);
}

void FlatRecord::setUtf8(int field, const QByteArray& text) {
    m_values[field] = QVariant(text);
    m_present |= quint64(1) << field;
    m_bytes |= quint64(1) << field;
}

// A name in the schema is answered from its field alone, even when that field is absent.
QVariant FlatRecord::value(const QString& name) const {
    const int i = m_schema ? m_schema->indexOf(name) : -1;
    return i >= 0 ? value(i) : m_extra.value(name);
}

void FlatRecord::insert(const QString& name, const QVariant& v) {
    const int i = m_schema ? m_schema->indexOf(name) : -1;
    if (i >= 0)
        set(i, v);
    else
        m_extra.insert(name, v);
}

// Keeps the first value of a name, whereas insert() replaces it.
void FlatRecord::addExtra(const QString& name, const QVariant& v) {
    if (!m_extra.contains(name))
        m_extra.insert(name, v);
}

QVariantMap FlatRecord::toMap() const {
    QVariantMap m = m_extra;
    for (int i = 0; m_schema && i < m_schema->size(); ++i)
        if (has(i))
            m.insert(m_schema->name(i), value(i));
    return m;
}

namespace detail {

namespace {
// Counts one nesting level for as long as it lives, so that every early return restores the depth.
class Level {
public:
    explicit Level(Cursor& c)
        : m_c(c) {
        ++m_c.depth;
    }
    ~Level() { --m_c.depth; }

private:
    Cursor& m_c;
};
} // namespace

bool Amf3Decoder::readVariant(QVariant& out) {
    Value v;
    if (!readValue(v))
        return false;
    out = v.toVariant();
    return true;
}

// Caches the field index in the string table entry, together with the schema it was resolved for.
// A name used by a thousand records is looked up once, and another schema triggers a new lookup.
// Negative means not a field.
int Amf3Decoder::fieldOf(qsizetype nameIndex, const RecordSchema& schema) {
    Text& t = m_strings[nameIndex];
    if (t.schema != &schema) {
        t.field = schema.indexOf(t.get());
        t.schema = &schema;
    }
    return t.field;
}

// Reads a top-level object whose member listName holds the records; other members are read as
// ordinary values. A false result need not mean bad input: decodeAmf3Reply then reads the buffer
// again from its start.
bool Amf3Decoder::readReply(const QString& listName, const RecordSchema& schema, QVariant& out) {
    const qsizetype at = m_c.offset();
    if (m_c.left() == 0 || *m_c.pos() != 0x0A)
        return decline();
    m_c.take(1);
    Value ref;
    qsizetype traits = -1;
    if (!readObjectHeader(at, ref, traits))
        return false;
    // Negative traits mean the header was a reference. A member value takes at least one byte, so
    // more sealed names than bytes left cannot be satisfied.
    if (traits < 0 || m_traits.at(traits).externalizable || m_traits.at(traits).sealed.size() > m_c.left())
        return decline();
    Level level(m_c);
    // The object takes its place in the reference table although no Value is built for it, so
    // later references still count right.
    const qsizetype idx = openOpaque();
    MemberList members;
    QVariant list;
    bool haveList = false;
    const bool ok = readMembers(traits, [&](qsizetype name, qsizetype sealed) {
        // A negative name index marks a sealed member, named by the traits; others are named by
        // the string table.
        const QString n = name < 0 ? m_traits.at(traits).sealed.at(sealed) : m_strings.at(name).get();
        if (!haveList && n == listName) {
            // The first member of a name wins, as in the Value path's maps.
            haveList = true;
            members.append({n, Value()});
            return readRecordList(schema, list);
        }
        Value v;
        if (!readValue(v))
            return false;
        members.append({n, std::move(v)});
        return true;
    });
    if (!ok)
        return false;
    m_objects.close(idx);
    QVariantMap top = Value::object(members).toVariant().toMap();
    if (haveList)
        top.insert(listName, list);
    out = QVariant(std::move(top));
    return true;
}

bool Amf3Decoder::readRecordList(const RecordSchema& schema, QVariant& out) {
    const qsizetype at = m_c.offset();
    if (m_c.left() == 0 || *m_c.pos() != 0x09)
        return readVariant(out);
    m_c.take(1);
    quint32 h = 0;
    if (!readU29(h, "an AMF3 array header"))
        return false;
    // A clear low bit makes the rest a reference to an earlier array. With the bit set it is the
    // item count: a header of 5 means two items.
    if (!(h & 1)) {
        Value v;
        if (!objectRef(h, at, v))
            return false;
        out = v.toVariant();
        return true;
    }
    const quint32 dense = h >> 1;
    // Checked before any memory is reserved, because each item needs at least one byte.
    if (dense > quint64(m_c.left()) || !enter(at))
        return decline();
    Level level(m_c);
    const qsizetype idx = openOpaque();
    MemberList assoc;
    for (;;) {
        QString key;
        if (!readString(key, "an array key"))
            return false;
        if (key.isEmpty())
            break;
        Value v;
        if (!readValue(v))
            return false;
        assoc.append({std::move(key), std::move(v)});
    }
    // Checked again, since the associative part has used up some of the bytes counted before.
    if (dense > quint64(m_c.left()))
        return decline();
    QVariantList records;
    records.reserve(dense);
    for (quint32 i = 0; i < dense; ++i) {
        QVariant r;
        if (!readRecord(schema, r))
            return false;
        records.append(std::move(r));
    }
    m_objects.close(idx);
    if (assoc.isEmpty()) {
        out = QVariant(std::move(records));
        return true;
    }
    // As the Value path turns an array with an associative part into a map.
    QVariantMap m = Value::array({}, assoc).toVariant().toMap();
    // Records are keyed "0", "1" and so on, and replace associative members of the same name.
    for (qsizetype i = 0; i < records.size(); ++i)
        m.insert(QString::number(i), records.at(i));
    out = QVariant(std::move(m));
    return true;
}

// Only an inline object that is not externalizable becomes a FlatRecord. References,
// externalizable objects and other values come out as ordinary variants, so a list can be mixed.
bool Amf3Decoder::readRecord(const RecordSchema& schema, QVariant& out) {
    const qsizetype at = m_c.offset();
    if (m_c.left() == 0 || *m_c.pos() != 0x0A)
        return readVariant(out);
    m_c.take(1);
    Value ref;
    qsizetype traits = -1;
    if (!readObjectHeader(at, ref, traits))
        return false;
    if (traits < 0) {
        out = ref.toVariant();
        return true;
    }
    if (m_traits.at(traits).externalizable) {
        Value v;
        if (!readObjectBody(traits, at, v))
            return false;
        out = v.toVariant();
        return true;
    }
    if (m_traits.at(traits).sealed.size() > m_c.left())
        return decline();
    Level level(m_c);
    const qsizetype idx = openOpaque();
    Traits& t = m_traits[traits];
    // Sealed names are resolved once per traits and schema, so records of one class share the
    // work. The lambda below indexes m_traits afresh rather than using t, because nested values
    // can add traits while members are read.
    if (t.schema != &schema) {
        t.fields.clear();
        for (const QString& name : std::as_const(t.sealed))
            t.fields.push_back(schema.indexOf(name));
        t.schema = &schema;
    }
    FlatRecord record(&schema);
    const bool ok = readMembers(traits, [&](qsizetype name, qsizetype sealed) {
        const int field = name < 0 ? m_traits.at(traits).fields[size_t(sealed)] : fieldOf(name, schema);
        if (field >= 0) {
            if (!record.has(field))
                return readField(record, field, schema.isUtf8(field));
            // The first value of a field wins, but a repeat must still be read in full to move the
            // cursor and keep the reference tables in step.
            Value repeated;
            return readValue(repeated);
        }
        QVariant v;
        if (!readVariant(v))
            return false;
        record.addExtra(name < 0 ? m_traits.at(traits).sealed.at(sealed) : m_strings.at(name).get(), v);
        return true;
    });
    if (!ok)
        return false;
    m_objects.close(idx);
    out = QVariant::fromValue(std::move(record));
    return true;
}

// Reads the common scalar types without building a Value. The marker is only peeked at, because
// readVariant in the default case needs to see it.
bool Amf3Decoder::readField(FlatRecord& record, int field, bool utf8) {
    if (m_c.left() == 0) {
        QVariant v;
        return readVariant(v); // reports the truncation as the Value path does
    }
    const quint8 marker = *m_c.pos();
    switch (marker) {
    case 0x00:
    case 0x01:
        m_c.take(1);
        // Undefined and null still mark the field as present, so a later repeat does not replace
        // them.
        record.set(field, QVariant());
        return true;
    case 0x02:
    case 0x03:
        m_c.take(1);
        record.set(field, QVariant(marker == 0x03));
        return true;
    case 0x04: {
        m_c.take(1);
        quint32 u = 0;
        if (!readU29(u, "an AMF3 integer"))
            return false;
        // Bit 28 is the sign of the 29-bit integer: 0x1FFFFFFF gives 536870911 - 536870912 = -1.
        record.set(field, QVariant(int((u & 0x10000000) ? qint32(u) - (1 << 29) : qint32(u))));
        return true;
    }
    case 0x05: {
        m_c.take(1);
        double d = 0;
        if (!m_c.f64(d, "an AMF3 double"))
            return false;
        record.set(field, numberToVariant(d));
        return true;
    }
    case 0x06: {
        m_c.take(1);
        qsizetype idx = -1;
        if (!readStringIndex(idx, "an AMF3 string"))
            return false;
        // The empty string has no entry in the string table, hence no index.
        if (idx < 0) {
            record.set(field, QVariant(QString()));
            return true;
        }
        const Text& t = m_strings.at(idx);
        // Text that was not decoded yet is kept as a copy of its bytes, independent of the buffer.
        // Once a string is decoded, sharing that result is cheaper.
        if (utf8 && !t.decoded)
            record.setUtf8(field, QByteArray(t.data, t.size));
        else
            record.set(field, QVariant(t.get()));
        return true;
    }
    default: {
        QVariant v;
        if (!readVariant(v))
            return false;
        record.set(field, std::move(v));
        return true;
    }
    }
}

} // namespace detail

// Tries the direct path first and falls back to a full decode from the first byte. An error is
// reported only when the fallback fails too, and out is then an invalid variant.
bool decodeAmf3Reply(QByteArrayView data, const QString& listName, const RecordSchema& schema, QVariant& out,
                     DecodeError* error) {
    {
        detail::Cursor c(data.data(), data.size());
        detail::Amf3Decoder d(c, DecodeLimits{}.maxDepth);
        if (d.readReply(listName, schema, out))
            return true;
    }
    // Input the direct path does not take (or cannot read): the Value path's result, or its error.
    Amf3Reader r(data);
    Value v;
    if (!r.read(v)) {
        if (error)
            *error = r.error();
        out = QVariant();
        return false;
    }
    out = v.toVariant();
    return true;
}

} // namespace brivo::amf
