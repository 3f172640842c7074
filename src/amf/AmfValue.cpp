/*
 * Builds, reads, changes and compares AMF values. Scalars and strings sit in the Value itself,
 * while the other kinds also carry a shared body, obtained from ValueAccess::make, that copies
 * have in common. Readers check the type before they touch the body and answer an empty, zero or
 * undefined value on a mismatch, so a caller who must tell the cases apart asks type() first. The
 * changing methods detach the body before writing, which leaves other copies as they were.
 * Comparison recurses through equal and equalBodies, with one memo handed down the whole walk.
 */
#include "AmfValue.h"

#include "AmfDetail.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace brivo::amf {

namespace {

// Both bounds are inclusive: 268435455 stays an Integer, 268435456 becomes a Number.
constexpr qint32 kIntMin = -(1 << 28);
constexpr qint32 kIntMax = (1 << 28) - 1;
// QDateTime's and ECMAScript's common range: +-100 000 000 days.
constexpr double kMaxDateMs = 8.64e15;

// members() returns a reference, so a kind without members needs an empty list that outlives the
// call.
const MemberList& emptyMembers() {
    static const MemberList empty;
    return empty;
}

const ValueList& emptyList() {
    static const ValueList empty;
    return empty;
}

// Dates and XML count as having a body although their content lies in m_number and m_string: the
// body gives them an identity. A type added to the enum lands in the default branch, so a new
// simple kind must be listed here.
bool hasBody(Value::Type t) {
    switch (t) {
    case Value::Type::Undefined:
    case Value::Type::Null:
    case Value::Type::Boolean:
    case Value::Type::Integer:
    case Value::Type::Number:
    case Value::Type::String:
    case Value::Type::Unsupported:
    case Value::Type::BackReference:
        return false;
    default:
        return true;
    }
}

// Plain == would make a value holding NaN unequal to its own copy. Zero and negative zero still
// compare equal.
bool sameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

using detail::ValueAccess;

Value::Value() = default;

Value Value::undefined() {
    return Value();
}

Value Value::null() {
    Value v;
    v.m_type = Type::Null;
    return v;
}

Value Value::boolean(bool b) {
    Value v;
    v.m_type = Type::Boolean;
    v.m_bool = b;
    return v;
}

// A double holds each qint32 exactly, so the switch to Number beyond the 29-bit range loses no
// digits.
Value Value::integer(qint32 i) {
    return ValueAccess::makeNumber(i >= kIntMin && i <= kIntMax ? Type::Integer : Type::Number, i);
}

Value Value::number(double d) {
    return ValueAccess::makeNumber(Type::Number, d);
}

Value Value::string(const QString& s) {
    Value v;
    v.m_type = Type::String;
    v.m_string = s;
    return v;
}

// An invalid QDateTime is kept as NaN, which toDateTime() turns back into an invalid QDateTime.
Value Value::date(const QDateTime& utc, qint16 timeZone) {
    return dateMs(utc.isValid() ? double(utc.toMSecsSinceEpoch()) : std::numeric_limits<double>::quiet_NaN(),
                  timeZone);
}

Value Value::dateMs(double msSinceEpoch, qint16 timeZone) {
    Value v = ValueAccess::make(Type::Date);
    v.m_number = msSinceEpoch;
    v.m_timeZone = timeZone;
    return v;
}

Value Value::xmlDocument(const QString& xml) {
    Value v = ValueAccess::make(Type::XmlDocument);
    v.m_string = xml;
    return v;
}

Value Value::xml(const QString& xml) {
    Value v = ValueAccess::make(Type::Xml);
    v.m_string = xml;
    return v;
}

// A new body starts with sealedCount 0 and dynamic true, so the members count as dynamic until
// setTraits() says otherwise.
Value Value::object(const MemberList& members, const QString& className) {
    Value v = ValueAccess::make(Type::Object);
    v.m_body->members = members;
    v.m_body->className = className;
    return v;
}

Value Value::ecmaArray(const MemberList& members) {
    Value v = ValueAccess::make(Type::EcmaArray);
    v.m_body->members = members;
    return v;
}

Value Value::array(const ValueList& dense, const MemberList& associative) {
    Value v = ValueAccess::make(Type::Array);
    v.m_body->list = dense;
    v.m_body->members = associative;
    return v;
}

Value Value::byteArray(const QByteArray& bytes) {
    Value v = ValueAccess::make(Type::ByteArray);
    v.m_body->bytes = bytes;
    return v;
}

Value Value::unsupported() {
    Value v;
    v.m_type = Type::Unsupported;
    return v;
}

// Levels below 1 are raised to 1, the value that holds the reference. The count is kept in
// m_number, which isNumeric() does not expose because the type differs.
Value Value::backReference(int levels) {
    Value v;
    v.m_type = Type::BackReference;
    v.m_number = qMax(1, levels);
    return v;
}

bool Value::isMap() const {
    return m_type == Type::Object || m_type == Type::EcmaArray ||
           (m_type == Type::Array && !m_body->members.isEmpty());
}

bool Value::toBool() const {
    if (m_type == Type::Boolean)
        return m_bool;
    // Zero and NaN are false, other numbers true. Strings do not take part: the text "true" gives
    // false.
    if (isNumeric())
        return m_number != 0 && !std::isnan(m_number);
    return false;
}

double Value::toNumber() const {
    return isNumeric() ? m_number : 0;
}

qint64 Value::toInteger() const {
    const double d = toNumber();
    if (!std::isfinite(d))
        return 0;
    // Converting a double outside the qint64 range is undefined behaviour, so large values are
    // clamped first. The limit lies a little below 2^63 (about 9.223e18), so numbers between the
    // two also give the maximum. Within the limits the fraction is cut toward zero: -1.9 gives -1.
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

QString Value::toString() const {
    if (m_type == Type::String || m_type == Type::Xml || m_type == Type::XmlDocument)
        return m_string;
    return {};
}

// The 0 for other types is also the valid date 1970-01-01, so only type() tells them apart.
double Value::dateMs() const {
    return m_type == Type::Date ? m_number : 0;
}

qint16 Value::dateTimeZone() const {
    return m_type == Type::Date ? m_timeZone : 0;
}

QDateTime Value::toDateTime() const {
    // The finite and range checks must come before the cast to qint64. The limit is 100 000 000
    // days of 86 400 000 ms each; a date beyond it gives an invalid QDateTime, while dateMs()
    // still returns the raw number.
    if (m_type != Type::Date || !std::isfinite(m_number) || std::fabs(m_number) > kMaxDateMs)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(m_number), Qt::UTC);
}

QByteArray Value::toByteArray() const {
    return m_type == Type::ByteArray ? m_body->bytes : QByteArray();
}

int Value::backReferenceLevels() const {
    return m_type == Type::BackReference ? int(m_number) : 0;
}

QString Value::className() const {
    return m_type == Type::Object ? m_body->className : QString();
}

// The reference points into the shared body, so do not hold it across a change to this value or
// past its lifetime.
const MemberList& Value::members() const {
    if (m_type == Type::Object || m_type == Type::EcmaArray || m_type == Type::Array)
        return m_body->members;
    return emptyMembers();
}

// A linear search in member order, so the first of several equal names wins. A missing member and
// one stored as undefined look the same here; hasMember() separates them.
Value Value::member(const QString& name) const {
    for (const auto& m : members()) {
        if (m.first == name)
            return m.second;
    }
    return {};
}

bool Value::hasMember(const QString& name) const {
    for (const auto& m : members()) {
        if (m.first == name)
            return true;
    }
    return false;
}

void Value::setMember(const QString& name, const Value& v) {
    if (m_type != Type::Object && m_type != Type::EcmaArray && m_type != Type::Array)
        return;
    const Value keep = v; // v may live inside this body
    // The pointer is explicitly shared and does not detach on write by itself; without this call
    // each copy would change too. As keep holds its own share, setting a value as a member of
    // itself clones the body here, and the new member refers to the old body instead of forming a
    // cycle.
    m_body.detach();
    for (auto& m : m_body->members) {
        if (m.first == name) {
            m.second = keep;
            return;
        }
    }
    // A new name goes to the end, which leaves the order of the existing members, and so the
    // sealed ones at the front, as it was.
    m_body->members.append({name, keep});
}

int Value::sealedCount() const {
    if (m_type != Type::Object)
        return 0;
    // setTraits() may store more than there are members, so the count is bounded on reading: 5
    // stored over 3 members reads as 3, and as 4 once another is appended.
    return qBound(0, m_body->sealedCount, int(m_body->members.size()));
}

bool Value::isDynamic() const {
    return m_type == Type::Object ? m_body->dynamic : false;
}

bool Value::isExternalizable() const {
    return m_type == Type::Object && m_body->externalizable;
}

void Value::setTraits(int sealedCount, bool dynamic) {
    if (m_type != Type::Object)
        return;
    m_body.detach();
    m_body->sealedCount = qMax(0, sealedCount);
    m_body->dynamic = dynamic;
}

// The inner value is kept in the body's list, not among the members. For such an object members()
// and list() are therefore empty and size() is 0; externalInner() is the way to reach it.
Value Value::externalizable(const QString& className, const Value& inner) {
    Value v = ValueAccess::make(Type::Object);
    v.m_body->className = className;
    v.m_body->externalizable = true;
    v.m_body->dynamic = false;
    v.m_body->list.append(inner);
    return v;
}

Value Value::externalInner() const {
    return isExternalizable() && !m_body->list.isEmpty() ? m_body->list.first() : Value();
}

const ValueList& Value::list() const {
    if (m_type == Type::Array || m_type == Type::VectorObject)
        return m_body->list;
    return emptyList();
}

void Value::append(const Value& v) {
    // The copy keeps v valid when it is an element of this list, and makes detach() clone the body
    // when a value is appended to itself. Types other than arrays and vectors ignore the call.
    const Value keep = v;
    switch (m_type) {
    case Type::Array:
    case Type::VectorObject:
        m_body.detach();
        m_body->list.append(keep);
        break;
    case Type::VectorInt:
        m_body.detach();
        // Only the low 32 bits are kept, so 4294967295 becomes -1 here, and -1 becomes 4294967295
        // in the unsigned case below. A non-numeric value adds 0.
        m_body->ints.append(qint32(keep.toInteger()));
        break;
    case Type::VectorUInt:
        m_body.detach();
        m_body->uints.append(quint32(keep.toInteger()));
        break;
    case Type::VectorDouble:
        m_body.detach();
        m_body->doubles.append(keep.toNumber());
        break;
    default:
        break;
    }
}

// An array counts its dense part only, so one with nothing but associative members has size 0.
// Strings, dates and XML also give 0.
qsizetype Value::size() const {
    switch (m_type) {
    case Type::Array:
    case Type::VectorObject:
        return m_body->list.size();
    case Type::Object:
    case Type::EcmaArray:
        return m_body->members.size();
    case Type::VectorInt:
        return m_body->ints.size();
    case Type::VectorUInt:
        return m_body->uints.size();
    case Type::VectorDouble:
        return m_body->doubles.size();
    case Type::Dictionary:
        return m_body->entries.size();
    case Type::ByteArray:
        return m_body->bytes.size();
    default:
        return 0;
    }
}

// Index access covers arrays and vectors. Objects, dictionaries and byte arrays have a size but
// still give undefined for an index within it.
Value Value::at(qsizetype i) const {
    if (i < 0 || i >= size())
        return {};
    switch (m_type) {
    case Type::Array:
    case Type::VectorObject:
        return m_body->list.at(i);
    case Type::VectorInt:
        // integer() applies the 29-bit limit, so an element such as 300000000 comes back typed
        // Number with the same value.
        return integer(m_body->ints.at(i));
    case Type::VectorUInt:
        return number(m_body->uints.at(i));
    case Type::VectorDouble:
        return number(m_body->doubles.at(i));
    default:
        return {};
    }
}

QList<qint32> Value::vectorInt() const {
    return m_type == Type::VectorInt ? m_body->ints : QList<qint32>();
}

QList<quint32> Value::vectorUInt() const {
    return m_type == Type::VectorUInt ? m_body->uints : QList<quint32>();
}

QList<double> Value::vectorDouble() const {
    return m_type == Type::VectorDouble ? m_body->doubles : QList<double>();
}

bool Value::vectorFixed() const {
    switch (m_type) {
    case Type::VectorInt:
    case Type::VectorUInt:
    case Type::VectorDouble:
    case Type::VectorObject:
        return m_body->fixed;
    default:
        return false;
    }
}

QString Value::vectorTypeName() const {
    return m_type == Type::VectorObject ? m_body->className : QString();
}

// Items go through QVariant's own conversions, so one that does not convert to a number becomes 0.
// typeName matters for VectorObject alone, and a kind that is no vector gives undefined.
Value Value::vector(Type kind, const QVariantList& items, bool fixed, const QString& typeName) {
    switch (kind) {
    case Type::VectorInt: {
        QList<qint32> l;
        l.reserve(items.size());
        for (const auto& i : items)
            l.append(i.toInt());
        return vectorOfInt(l, fixed);
    }
    case Type::VectorUInt: {
        QList<quint32> l;
        l.reserve(items.size());
        for (const auto& i : items)
            l.append(i.toUInt());
        return vectorOfUInt(l, fixed);
    }
    case Type::VectorDouble: {
        QList<double> l;
        l.reserve(items.size());
        for (const auto& i : items)
            l.append(i.toDouble());
        return vectorOfDouble(l, fixed);
    }
    case Type::VectorObject: {
        ValueList l;
        l.reserve(items.size());
        for (const auto& i : items)
            l.append(fromVariant(i));
        return vectorOfObject(l, fixed, typeName);
    }
    default:
        return {};
    }
}

Value Value::vectorOfInt(const QList<qint32>& items, bool fixed) {
    Value v = ValueAccess::make(Type::VectorInt);
    v.m_body->ints = items;
    v.m_body->fixed = fixed;
    return v;
}

Value Value::vectorOfUInt(const QList<quint32>& items, bool fixed) {
    Value v = ValueAccess::make(Type::VectorUInt);
    v.m_body->uints = items;
    v.m_body->fixed = fixed;
    return v;
}

Value Value::vectorOfDouble(const QList<double>& items, bool fixed) {
    Value v = ValueAccess::make(Type::VectorDouble);
    v.m_body->doubles = items;
    v.m_body->fixed = fixed;
    return v;
}

Value Value::vectorOfObject(const ValueList& items, bool fixed, const QString& typeName) {
    Value v = ValueAccess::make(Type::VectorObject);
    v.m_body->list = items;
    v.m_body->fixed = fixed;
    // The element type name shares the className field, but className() answers for objects only;
    // read it with vectorTypeName().
    v.m_body->className = typeName;
    return v;
}

const QList<QPair<Value, Value>>& Value::dictionaryEntries() const {
    static const QList<QPair<Value, Value>> empty;
    return m_type == Type::Dictionary ? m_body->entries : empty;
}

bool Value::dictionaryWeakKeys() const {
    return m_type == Type::Dictionary && m_body->weakKeys;
}

Value Value::dictionary(const QList<QPair<Value, Value>>& entries, bool weakKeys) {
    Value v = ValueAccess::make(Type::Dictionary);
    v.m_body->entries = entries;
    v.m_body->weakKeys = weakKeys;
    return v;
}

// Copies give the same pointer until one of them is changed and detaches. The address means
// something only while a holder keeps the body alive, as it may be reused afterwards.
const void* Value::identity() const {
    return hasBody(m_type) ? m_body.data() : nullptr;
}

namespace {

// Pairs of shared bodies already found equal: graphs with many references are compared once
// per pair of bodies, not once per path (which can be exponential).
using EqualMemo = QSet<QPair<const void*, const void*>>;

// Declared ahead because the helpers below and equal() call each other.
bool equal(const Value& a, const Value& b, EqualMemo& memo);

bool equalLists(const ValueList& a, const ValueList& b, EqualMemo& memo) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!equal(a.at(i), b.at(i), memo))
            return false;
    }
    return true;
}

// Position counts: the members a, b and b, a are unequal even with the same values, since the
// order is part of what gets encoded.
bool equalMembers(const MemberList& a, const MemberList& b, EqualMemo& memo) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).first != b.at(i).first || !equal(a.at(i).second, b.at(i).second, memo))
            return false;
    }
    return true;
}

// Expects two values of the same type that both have a body; equal() has settled the type and the
// simple kinds before calling.
bool equalBodies(const Value& a, const Value& b, EqualMemo& memo) {
    using T = Value::Type;
    const Value::Body* x = ValueAccess::body(a);
    const Value::Body* y = ValueAccess::body(b);
    switch (a.type()) {
    case T::Date:
        return sameNumber(ValueAccess::number(a), ValueAccess::number(b)) &&
               ValueAccess::timeZone(a) == ValueAccess::timeZone(b);
    case T::Xml:
    case T::XmlDocument:
        return ValueAccess::string(a) == ValueAccess::string(b);
    case T::Object:
        // sealedCount() is used rather than the stored field so that the bounded counts are
        // compared: 5 and 3 stored over three members are equal. The list holds the inner value of
        // an externalizable object, which the members would not show.
        return x->className == y->className && a.sealedCount() == b.sealedCount() &&
               x->dynamic == y->dynamic && x->externalizable == y->externalizable &&
               equalMembers(x->members, y->members, memo) && equalLists(x->list, y->list, memo);
    case T::EcmaArray:
        return equalMembers(x->members, y->members, memo);
    case T::Array:
        return equalLists(x->list, y->list, memo) && equalMembers(x->members, y->members, memo);
    case T::ByteArray:
        return x->bytes == y->bytes;
    case T::VectorInt:
        return x->fixed == y->fixed && x->ints == y->ints;
    case T::VectorUInt:
        return x->fixed == y->fixed && x->uints == y->uints;
    case T::VectorDouble:
        if (x->fixed != y->fixed || x->doubles.size() != y->doubles.size())
            return false;
        // Element by element, because comparing the lists directly would treat NaN as different
        // from NaN.
        for (qsizetype i = 0; i < x->doubles.size(); ++i) {
            if (!sameNumber(x->doubles.at(i), y->doubles.at(i)))
                return false;
        }
        return true;
    case T::VectorObject:
        return x->fixed == y->fixed && x->className == y->className && equalLists(x->list, y->list, memo);
    case T::Dictionary:
        if (x->weakKeys != y->weakKeys || x->entries.size() != y->entries.size())
            return false;
        // Entries are matched by position, not looked up by key, so the same pairs in another
        // order are unequal.
        for (qsizetype i = 0; i < x->entries.size(); ++i) {
            if (!equal(x->entries.at(i).first, y->entries.at(i).first, memo) ||
                !equal(x->entries.at(i).second, y->entries.at(i).second, memo))
                return false;
        }
        return true;
    default:
        return false;
    }
}

bool equal(const Value& a, const Value& b, EqualMemo& memo) {
    using T = Value::Type;
    // Integer 1 and Number 1 differ here although they are numerically equal, as they are distinct
    // AMF types.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case T::Undefined:
    case T::Null:
    case T::Unsupported:
        return true;
    case T::Boolean:
        return a.toBool() == b.toBool();
    case T::Integer:
    case T::Number:
        return sameNumber(ValueAccess::number(a), ValueAccess::number(b));
    case T::String:
        return ValueAccess::string(a) == ValueAccess::string(b);
    case T::BackReference:
        // Only the distance is compared and the reference is not followed, so the recursion cannot
        // run in a circle.
        return a.backReferenceLevels() == b.backReferenceLevels();
    default:
        break;
    }
    const Value::Body* x = ValueAccess::body(a);
    const Value::Body* y = ValueAccess::body(b);
    if (x == y)
        return true;
    // A body with a single holder is reached through that holder alone, so remembering it would
    // gain little; the memo is kept for pairs shared on both sides. In a chain of 30 arrays that
    // each hold the next one twice, it replaces some 2^30 visits with about 30 body comparisons.
    const bool shared = x->ref.loadRelaxed() > 1 && y->ref.loadRelaxed() > 1;
    const QPair<const void*, const void*> pair(x, y);
    if (shared && memo.contains(pair))
        return true;
    const bool result = equalBodies(a, b, memo);
    // Unequal pairs need no entry: the first false makes each caller return false and ends the
    // whole comparison.
    if (shared && result)
        memo.insert(pair);
    return result;
}

} // namespace

bool Value::operator==(const Value& o) const {
    // The memo must not outlive this call, since it holds bare addresses and relies on both
    // operands keeping their bodies alive and unchanged.
    EqualMemo memo;
    return equal(*this, o, memo);
}

} // namespace brivo::amf
