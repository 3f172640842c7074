// Client records read straight from a reply's AMF3 bytes into flat records: each member name is
// resolved to its field once per string (or traits) of the buffer, texts are decoded once, and no
// Value or QVariant tree is built for the records. The format rules are the decoder's own
// (Amf3Decoder.cpp); only what a record's members become differs.

#include "AmfRecords.h"

#include "Amf3.h"
#include "Amf3Codec.h"
#include "AmfFast.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace brivo::amf {

// Only the first MaxFields fields are kept; a name past them resolves to -1, so its values land
// among a record's extra members. For a name listed twice, the later index is the one found.
RecordSchema::RecordSchema(const QList<Field>& fields)
    : m_fields(fields.mid(0, MaxFields)) {
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields.at(i).name, int(i));
}

/// The block: the header, then a slot per field, the QVariants, the texts' bytes.
struct FlatRecord::Data {
    // The creator owns the first reference, so a new block goes into a record without another
    // ref().
    QAtomicInt ref{1};
    int count = 0;    ///< slots
    int variants = 0; ///< QVariants
    qsizetype textSize = 0;
    // Borrowed: release() does not delete it, so the schema must outlive the records that point at
    // it.
    const RecordSchema* schema = nullptr;
    QVariantMap extra;

    // The slots start right behind the header, and the accessors below derive the other two areas
    // from count and variants. Both must therefore be set before other() or text() is used.
    Slot* fields() { return reinterpret_cast<Slot*>(this + 1); }
    const Slot* fields() const { return reinterpret_cast<const Slot*>(this + 1); }
    QVariant* other() { return reinterpret_cast<QVariant*>(fields() + count); }
    const QVariant* other() const { return reinterpret_cast<const QVariant*>(fields() + count); }
    const char* text() const { return reinterpret_cast<const char*>(other() + variants); }
    char* text() { return reinterpret_cast<char*>(other() + variants); }

    // Takes one allocation for all four parts. The slots start out Absent and the QVariants
    // invalid, while the text bytes are left uninitialized for the caller to fill.
    static Data* create(const RecordSchema* schema, int count, int variants, qsizetype textSize) {
        // Lets the areas follow each other without padding: any number of slots still ends where a
        // QVariant may start. The texts come last because chars need no alignment.
        static_assert(sizeof(Data) % alignof(Slot) == 0 && sizeof(Slot) % alignof(QVariant) == 0);
        void* mem = ::operator new(sizeof(Data) + sizeof(Slot) * size_t(count) +
                                   sizeof(QVariant) * size_t(variants) + size_t(textSize));
        Data* d = new (mem) Data;
        d->schema = schema;
        d->count = count;
        d->variants = variants;
        d->textSize = textSize;
        std::uninitialized_default_construct_n(d->fields(), count);
        std::uninitialized_default_construct_n(d->other(), variants);
        return d;
    }
    /// A copy with room for `variants` QVariants (at least as many as here).
    static Data* copy(const Data& from, int variants) {
        // Slots hold offsets and indices relative to their area, not pointers, so they stay right
        // in the copy even when more QVariants push the texts further back.
        Data* d = create(from.schema, from.count, variants, from.textSize);
        std::memcpy(static_cast<void*>(d->fields()), from.fields(), sizeof(Slot) * size_t(from.count));
        std::copy_n(from.other(), from.variants, d->other());
        if (from.textSize)
            std::memcpy(d->text(), from.text(), size_t(from.textSize));
        d->extra = from.extra;
        return d;
    }
    // Drops one reference and frees the block with the last one; null is accepted. Slots own
    // nothing and need no destruction.
    static void release(Data* d) {
        if (!d || d->ref.deref())
            return;
        // The QVariants go first because other() reads count from the header, which the next line
        // destroys.
        std::destroy_n(d->other(), d->variants);
        d->~Data();
        ::operator delete(d);
    }
};

// Without a schema there is no block: such a record has no fields, and the setters leave it empty.
FlatRecord::FlatRecord(const RecordSchema* schema)
    : d(schema ? Data::create(schema, schema->size(), 0, 0) : nullptr) {}

FlatRecord::FlatRecord(const FlatRecord& other)
    : d(other.d) {
    if (d)
        d->ref.ref();
}

// The copy takes its reference before the old block is let go, so assigning a record to itself
// works. The old block is released with the copy at the end of the scope.
FlatRecord& FlatRecord::operator=(const FlatRecord& other) {
    FlatRecord copy(other);
    std::swap(d, copy.d);
    return *this;
}

FlatRecord::~FlatRecord() {
    Data::release(d);
}

// Every change goes through here first. A block with other holders is copied and this record's
// share of it dropped, so those holders keep the old values; a sole owner writes in place.
FlatRecord::Data* FlatRecord::detach() {
    if (d && d->ref.loadRelaxed() != 1) {
        Data* own = Data::copy(*d, d->variants);
        Data::release(d);
        d = own;
    }
    return d;
}

FlatRecord FlatRecord::fromMap(const RecordSchema* schema, const QVariantMap& map) {
    FlatRecord r(schema);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

const RecordSchema* FlatRecord::schema() const {
    return d ? d->schema : nullptr;
}

// An Invalid slot counts as present: a member sent as null is there, though its value() is an
// invalid QVariant. Out-of-range indices, including the -1 of a failed lookup, give false.
bool FlatRecord::has(int field) const {
    return d && field >= 0 && field < d->count && d->fields()[field].kind != Slot::Absent;
}

QVariant FlatRecord::value(int field) const {
    if (!has(field))
        return {};
    const Slot& s = d->fields()[field];
    switch (s.kind) {
    case Slot::Absent:
    case Slot::Invalid:
        return {};
    case Slot::Bool:
        return QVariant(s.b);
    case Slot::Int:
        return QVariant(s.i);
    case Slot::Int64:
        return QVariant(s.l);
    case Slot::Double:
        return QVariant(s.n);
    case Slot::Text:
        // The bytes are decoded anew on each call; an empty text gives a null QString.
        return QVariant(s.size ? QString::fromUtf8(d->text() + s.at, s.size) : QString());
    case Slot::Other:
        return d->other()[s.at];
    case Slot::OtherUtf8:
        return QString::fromUtf8(d->other()[s.at].toByteArray());
    }
    return {};
}

QByteArray FlatRecord::utf8(int field) const {
    if (!has(field))
        return {};
    const Slot& s = d->fields()[field];
    // A utf8 field returns its bytes untouched. Other fields go through QString, so malformed
    // sequences come out replaced, just as value() shows them.
    if (s.kind == Slot::Text)
        return d->schema->isUtf8(field) ? QByteArray(d->text() + s.at, s.size)
                                        : QString::fromUtf8(d->text() + s.at, s.size).toUtf8();
    if (s.kind == Slot::OtherUtf8)
        return d->other()[s.at].toByteArray();
    if (s.kind == Slot::Other && d->other()[s.at].typeId() == QMetaType::QString)
        return d->other()[s.at].toString().toUtf8();
    return {};
}

// Scalars are written into the slot itself; everything else, strings included, needs a QVariant in
// the block. A field that already has one reuses it, otherwise the block grows. An invalid
// QVariant marks the field present but null.
void FlatRecord::set(int field, const QVariant& v) {
    if (!d || field < 0 || field >= d->count)
        return;
    Data* own = detach();
    Slot& s = own->fields()[field];
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        s.kind = Slot::Invalid;
        return;
    case QMetaType::Bool:
        s.kind = Slot::Bool;
        s.b = v.toBool();
        return;
    case QMetaType::Int:
        s.kind = Slot::Int;
        s.i = v.toInt();
        return;
    case QMetaType::LongLong:
        s.kind = Slot::Int64;
        s.l = v.toLongLong();
        return;
    case QMetaType::Double:
        s.kind = Slot::Double;
        s.n = v.toDouble();
        return;
    default:
        break;
    }
    if (s.kind != Slot::Other && s.kind != Slot::OtherUtf8) {
        // No QVariant of its own yet: a block with one more.
        Data* grown = Data::copy(*own, own->variants + 1);
        // This may free the block that s points into, which is why the slot is looked up again as
        // t below. With two QVariants before, the grown block has three and the field takes index
        // 2.
        Data::release(own);
        d = grown;
        d->fields()[field].at = d->variants - 1;
    }
    Slot& t = d->fields()[field];
    t.kind = Slot::Other;
    d->other()[t.at] = v;
}

void FlatRecord::setUtf8(int field, const QByteArray& text) {
    if (!d || field < 0 || field >= d->count)
        return;
    set(field, QVariant(text));
    // set() has stored the byte array as a QVariant in a block that is this record's own by now,
    // so changing the kind here cannot reach another record.
    d->fields()[field].kind = Slot::OtherUtf8;
}

QVariant FlatRecord::value(const QString& name) const {
    const RecordSchema* s = schema();
    const int i = s ? s->indexOf(name) : -1;
    return i >= 0 ? value(i) : d ? d->extra.value(name) : QVariant();
}

// Replaces a value that is already there, unlike addExtra().
void FlatRecord::insert(const QString& name, const QVariant& v) {
    const RecordSchema* s = schema();
    const int i = s ? s->indexOf(name) : -1;
    if (i >= 0)
        set(i, v);
    else if (d)
        detach()->extra.insert(name, v);
}

void FlatRecord::addExtra(const QString& name, const QVariant& v) {
    // Looking before detaching spares a shared block the copy when the name is already taken.
    if (d && !d->extra.contains(name))
        detach()->extra.insert(name, v);
}

QVariantMap FlatRecord::toMap() const {
    if (!d)
        return {};
    // Starts from the extra members and lays the fields over them, so a field wins over an extra
    // of the same name. Fields holding null keep their key.
    QVariantMap m = d->extra;
    for (int i = 0; i < d->count; ++i)
        if (has(i))
            m.insert(d->schema->name(i), value(i));
    return m;
}

// Must precede each record: it marks every field Absent and drops the previous record's texts and
// QVariants. The vectors keep their capacity, so later records seldom allocate here.
void FlatRecord::Builder::begin(const RecordSchema* schema) {
    m_schema = schema;
    m_slots.assign(size_t(schema->size()), Slot());
    m_text.clear();
    m_other.clear();
    m_extra.clear();
}

FlatRecord::Slot& FlatRecord::Builder::slot(int field) {
    // There is no range check: the index must come from the schema given to begin().
    return m_slots[size_t(field)];
}

bool FlatRecord::Builder::has(int field) const {
    return m_slots[size_t(field)].kind != Slot::Absent;
}

void FlatRecord::Builder::setNull(int field) {
    slot(field).kind = Slot::Invalid;
}

void FlatRecord::Builder::setBool(int field, bool b) {
    Slot& s = slot(field);
    s.kind = Slot::Bool;
    s.b = b;
}

void FlatRecord::Builder::setInt(int field, int i) {
    Slot& s = slot(field);
    s.kind = Slot::Int;
    s.i = i;
}

void FlatRecord::Builder::setNumber(int field, double n) {
    Slot& s = slot(field);
    // As detail::numberToVariant().
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
        // 3.0 becomes the int 3, while 2.5 fails the comparison and stays a double. Negative zero
        // stays a double too, since an int would lose its sign.
        const int i = int(n);
        if (double(i) == n && !(i == 0 && std::signbit(n))) {
            s.kind = Slot::Int;
            s.i = i;
            return;
        }
    } else if (std::isfinite(n) && n == std::trunc(n) && n >= -9.2e18 && n <= 9.2e18) {
        // 3e9 ends up here. The bounds lie just inside the range of qint64, which keeps the cast
        // defined; 1e300, infinities and NaN fall through to Double.
        s.kind = Slot::Int64;
        s.l = qint64(n);
        return;
    }
    s.kind = Slot::Double;
    s.n = n;
}

void FlatRecord::Builder::setText(int field, const char* utf8, qsizetype size) {
    Slot& s = slot(field);
    s.kind = Slot::Text;
    s.size = quint32(size);
    // The offset is taken before the bytes are appended: "ab" and then "cde" get offsets 0 and 2.
    // A null pointer is fine with size 0.
    s.at = qsizetype(m_text.size());
    m_text.insert(m_text.end(), utf8, utf8 + size);
}

void FlatRecord::Builder::setVariant(int field, QVariant v) {
    Slot& s = slot(field);
    s.kind = Slot::Other;
    s.at = m_other.size();
    m_other.append(std::move(v));
}

void FlatRecord::Builder::addExtra(const QString& name, const QVariant& v) {
    if (!m_extra.contains(name))
        m_extra.insert(name, v);
}

FlatRecord FlatRecord::Builder::take() {
    Data* d = Data::create(m_schema, int(m_slots.size()), int(m_other.size()), qsizetype(m_text.size()));
    // The slots can be copied as they are, because their offsets and indices count from the start
    // of m_text and m_other, which are laid out in the block in the same order.
    std::memcpy(static_cast<void*>(d->fields()), m_slots.data(), sizeof(Slot) * m_slots.size());
    std::move(m_other.begin(), m_other.end(), d->other());
    if (!m_text.empty())
        std::memcpy(d->text(), m_text.data(), m_text.size());
    d->extra = std::move(m_extra);
    // A moved-from map has no specified contents, so it is set back to empty.
    m_extra = QVariantMap();
    FlatRecord r;
    // Hands over the reference the block was created with; adding another would leak it.
    r.d = d;
    return r;
}

namespace detail {

namespace {
// Counts one nesting level for as long as it lives, so the depth is restored on every way out,
// early returns included.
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
    // The general path: builds a Value and converts it. On failure out is left as it was.
    Value v;
    if (!readValue(v))
        return false;
    out = v.toVariant();
    return true;
}

int Amf3Decoder::fieldOf(qsizetype nameIndex, const RecordSchema& schema) {
    // The answer is kept with the string table entry, so a name sent again by reference costs one
    // pointer comparison instead of a hash lookup. A miss (-1) is remembered as well.
    Text& t = m_strings[nameIndex];
    if (t.schema != &schema) {
        t.field = schema.indexOf(t.get());
        t.schema = &schema;
    }
    return t.field;
}

// False means either broken input or a form this path leaves alone; decodeAmf3Reply() treats both
// alike and starts over. out is written only on success.
bool Amf3Decoder::readReply(const QString& listName, const RecordSchema& schema, QVariant& out) {
    const qsizetype at = m_c.offset();
    if (m_c.left() == 0 || *m_c.pos() != 0x0A)
        return decline();
    m_c.take(1);
    Value ref;
    qsizetype traits = -1;
    if (!readObjectHeader(at, ref, traits))
        return false;
    // Each sealed member takes at least one byte, so more names than bytes left cannot be valid.
    // Negative traits mean the header was a reference to an earlier object.
    if (traits < 0 || m_traits.at(traits).externalizable || m_traits.at(traits).sealed.size() > m_c.left())
        return decline();
    Level level(m_c);
    // AMF3 numbers objects in the order they start, so the reply must take its place in the table
    // before its members are read.
    const qsizetype idx = openOpaque();
    MemberList members;
    QVariant list;
    bool haveList = false;
    // A sealed member comes with name < 0 and its position among the traits; a dynamic one with
    // the index of its name in the string table.
    const bool ok = readMembers(traits, [&](qsizetype name, qsizetype sealed) {
        const QString n = name < 0 ? m_traits.at(traits).sealed.at(sealed) : m_strings.at(name).get();
        if (!haveList && n == listName) {
            // The first member of a name wins, as in the Value path's maps.
            haveList = true;
            // A placeholder, as the list is no Value; the real list replaces it once the members
            // have become a map.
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
    // The low bit tells an inline array (1) from a reference (0), and the rest is the count or
    // index: 0x07 is an inline array of three elements.
    if (!(h & 1)) {
        Value v;
        if (!objectRef(h, at, v))
            return false;
        out = v.toVariant();
        return true;
    }
    const quint32 dense = h >> 1;
    // An element takes at least one byte, so a larger count is refused before anything is reserved
    // for it.
    if (dense > quint64(m_c.left()) || !enter(at))
        return decline();
    Level level(m_c);
    const qsizetype idx = openOpaque();
    MemberList assoc;
    for (;;) {
        QString key;
        if (!readString(key, "an array key"))
            return false;
        // The associative part comes before the dense elements and ends with an empty key.
        if (key.isEmpty())
            break;
        Value v;
        if (!readValue(v))
            return false;
        assoc.append({std::move(key), std::move(v)});
    }
    // Checked again because the associative part has used up bytes since; the reservations below
    // rely on this bound.
    if (dense > quint64(m_c.left()))
        return decline();
    // Each record enters the object table, and brings a few texts of its own.
    m_objects.reserve(dense);
    m_opaque.reserve(m_opaque.size() + dense);
    // Guesses eight new texts a record, capped by the input: 100 records with 2000 bytes left
    // reserve room for 500, not 800.
    m_strings.reserve(m_strings.size() + qMin(qsizetype(dense) * 8, m_c.left() / 4));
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
    // The records go in under "0", "1" and so on, replacing an associative member with the same
    // key.
    for (qsizetype i = 0; i < records.size(); ++i)
        m.insert(QString::number(i), records.at(i));
    out = QVariant(std::move(m));
    return true;
}

// Only an inline, non-externalizable object becomes a FlatRecord. Other elements, references and
// externalizable objects become what their Value converts to.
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
    // Sealed names are resolved once per traits and schema, so further records of the class index
    // straight into fields.
    if (t.schema != &schema) {
        t.fields.clear();
        for (const QString& name : std::as_const(t.sealed))
            t.fields.push_back(schema.indexOf(name));
        t.schema = &schema;
    }
    // One builder serves all records. That works because nested objects are read through
    // readVariant(), which does not fill it.
    FlatRecord::Builder& record = m_record;
    record.begin(&schema);
    // The callback looks the traits up by index each time instead of using t, since nested values
    // can add traits and so move the table's entries.
    const bool ok = readMembers(traits, [&](qsizetype name, qsizetype sealed) {
        const int field = name < 0 ? m_traits.at(traits).fields[size_t(sealed)] : fieldOf(name, schema);
        if (field >= 0) {
            if (!record.has(field))
                return readField(record, field);
            // The first value wins, but the repeated one must still be read: the cursor has to
            // pass it, and its strings and objects count in the reference tables.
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
    out = QVariant::fromValue(record.take());
    return true;
}

// Reads the common scalar kinds straight into the builder and leaves the other markers to
// readVariant(), which needs the marker still unread. So each case consumes it itself.
bool Amf3Decoder::readField(FlatRecord::Builder& record, int field) {
    if (m_c.left() == 0) {
        QVariant v;
        return readVariant(v); // reports the truncation as the Value path does
    }
    const quint8 marker = *m_c.pos();
    switch (marker) {
    case 0x00:
    case 0x01:
        m_c.take(1);
        record.setNull(field);
        return true;
    case 0x02:
    case 0x03:
        m_c.take(1);
        record.setBool(field, marker == 0x03);
        return true;
    case 0x04: {
        m_c.take(1);
        quint32 u = 0;
        if (!readU29(u, "an AMF3 integer"))
            return false;
        // Extends the sign of a 29-bit integer: 0x1FFFFFFF is 536870911, and less 2^29 gives -1,
        // while 0x0FFFFFFF stays 268435455.
        record.setInt(field, int((u & 0x10000000) ? qint32(u) - (1 << 29) : qint32(u)));
        return true;
    }
    case 0x05: {
        m_c.take(1);
        double d = 0;
        if (!m_c.f64(d, "an AMF3 double"))
            return false;
        record.setNumber(field, d);
        return true;
    }
    case 0x06: {
        m_c.take(1);
        qsizetype idx = -1;
        if (!readStringIndex(idx, "an AMF3 string"))
            return false;
        // The empty string has no entry in AMF3's string table, hence no index. Other texts are
        // copied, so the record does not depend on the input buffer.
        if (idx < 0)
            record.setText(field, nullptr, 0);
        else
            record.setText(field, m_strings.at(idx).data, m_strings.at(idx).size);
        return true;
    }
    default: {
        QVariant v;
        if (!readVariant(v))
            return false;
        record.setVariant(field, std::move(v));
        return true;
    }
    }
}

} // namespace detail

bool decodeAmf3Reply(QByteArrayView data, const QString& listName, const RecordSchema& schema, QVariant& out,
                     DecodeError* error) {
    {
        // The first attempt has its own scope, cursor and tables. Nothing it consumed carries
        // over, and the reader below begins again at the first byte.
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
