#include "AmfValue.h"

#include "AmfDetail.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace brivo::amf {

namespace {

constexpr qint32 kIntMin = -(1 << 28);
constexpr qint32 kIntMax = (1 << 28) - 1;
// QDateTime's and ECMAScript's common range: +-100 000 000 days.
constexpr double kMaxDateMs = 8.64e15;

const MemberList& emptyMembers() {
    static const MemberList empty;
    return empty;
}

const ValueList& emptyList() {
    static const ValueList empty;
    return empty;
}

bool hasBody(Value::Type t) {
    switch (t) {
    case Value::Type::Undefined:
    case Value::Type::Null:
    case Value::Type::Boolean:
    case Value::Type::Integer:
    case Value::Type::Number:
    case Value::Type::String:
    case Value::Type::Unsupported:
        return false;
    default:
        return true;
    }
}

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

bool Value::isMap() const {
    return m_type == Type::Object || m_type == Type::EcmaArray ||
           (m_type == Type::Array && !m_body->members.isEmpty());
}

bool Value::toBool() const {
    if (m_type == Type::Boolean)
        return m_bool;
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

double Value::dateMs() const {
    return m_type == Type::Date ? m_number : 0;
}

qint16 Value::dateTimeZone() const {
    return m_type == Type::Date ? m_timeZone : 0;
}

QDateTime Value::toDateTime() const {
    if (m_type != Type::Date || !std::isfinite(m_number) || std::fabs(m_number) > kMaxDateMs)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(m_number), Qt::UTC);
}

QByteArray Value::toByteArray() const {
    return m_type == Type::ByteArray ? m_body->bytes : QByteArray();
}

QString Value::className() const {
    return m_type == Type::Object ? m_body->className : QString();
}

const MemberList& Value::members() const {
    if (m_type == Type::Object || m_type == Type::EcmaArray || m_type == Type::Array)
        return m_body->members;
    return emptyMembers();
}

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
    m_body.detach();
    for (auto& m : m_body->members) {
        if (m.first == name) {
            m.second = keep;
            return;
        }
    }
    m_body->members.append({name, keep});
}

int Value::sealedCount() const {
    if (m_type != Type::Object)
        return 0;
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
    const Value keep = v;
    switch (m_type) {
    case Type::Array:
    case Type::VectorObject:
        m_body.detach();
        m_body->list.append(keep);
        break;
    case Type::VectorInt:
        m_body.detach();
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

Value Value::at(qsizetype i) const {
    if (i < 0 || i >= size())
        return {};
    switch (m_type) {
    case Type::Array:
    case Type::VectorObject:
        return m_body->list.at(i);
    case Type::VectorInt:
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

const void* Value::identity() const {
    return hasBody(m_type) ? m_body.data() : nullptr;
}

bool Value::operator==(const Value& o) const {
    if (m_type != o.m_type)
        return false;
    if (hasBody(m_type) && m_body == o.m_body)
        return true;
    switch (m_type) {
    case Type::Undefined:
    case Type::Null:
    case Type::Unsupported:
        return true;
    case Type::Boolean:
        return m_bool == o.m_bool;
    case Type::Integer:
    case Type::Number:
        return sameNumber(m_number, o.m_number);
    case Type::String:
    case Type::Xml:
    case Type::XmlDocument:
        return m_string == o.m_string;
    case Type::Date:
        return sameNumber(m_number, o.m_number) && m_timeZone == o.m_timeZone;
    case Type::Object:
        return m_body->className == o.m_body->className && m_body->members == o.m_body->members &&
               sealedCount() == o.sealedCount() && m_body->dynamic == o.m_body->dynamic &&
               m_body->externalizable == o.m_body->externalizable && m_body->list == o.m_body->list;
    case Type::EcmaArray:
        return m_body->members == o.m_body->members;
    case Type::Array:
        return m_body->list == o.m_body->list && m_body->members == o.m_body->members;
    case Type::ByteArray:
        return m_body->bytes == o.m_body->bytes;
    case Type::VectorInt:
        return m_body->fixed == o.m_body->fixed && m_body->ints == o.m_body->ints;
    case Type::VectorUInt:
        return m_body->fixed == o.m_body->fixed && m_body->uints == o.m_body->uints;
    case Type::VectorDouble:
        if (m_body->fixed != o.m_body->fixed || m_body->doubles.size() != o.m_body->doubles.size())
            return false;
        for (qsizetype i = 0; i < m_body->doubles.size(); ++i) {
            if (!sameNumber(m_body->doubles.at(i), o.m_body->doubles.at(i)))
                return false;
        }
        return true;
    case Type::VectorObject:
        return m_body->fixed == o.m_body->fixed && m_body->className == o.m_body->className &&
               m_body->list == o.m_body->list;
    case Type::Dictionary:
        return m_body->weakKeys == o.m_body->weakKeys && m_body->entries == o.m_body->entries;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// QVariant conversion

namespace {

QVariant numberToVariant(double d) {
    if (std::isfinite(d) && d == std::trunc(d) && !(d == 0 && std::signbit(d))) {
        if (d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            return QVariant(int(d));
        if (d >= -9.2e18 && d <= 9.2e18)
            return QVariant(qint64(d));
    }
    return QVariant(d);
}

QString keyText(const Value& key) {
    if (key.isString())
        return key.toString();
    if (key.isNumeric())
        return numberToVariant(key.toNumber()).toString();
    if (key.type() == Value::Type::Boolean)
        return key.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return key.toVariant().toString();
}

// A body shared by several holders converts once: the tree's QVariants share it too, so a
// graph with many references cannot blow up into an exponential tree.
class VariantConverter {
public:
    QVariant convert(const Value& v) {
        const Value::Body* b = ValueAccess::body(v);
        if (b && b->ref.loadRelaxed() > 1) {
            const auto it = m_done.constFind(b);
            if (it != m_done.constEnd())
                return it.value();
            QVariant r = convertBody(v, b);
            m_done.insert(b, r);
            return r;
        }
        return convertBody(v, b);
    }

private:
    QVariant convertBody(const Value& v, const Value::Body* b) {
        using T = Value::Type;
        switch (v.type()) {
        case T::Undefined:
        case T::Null:
        case T::Unsupported:
            return {};
        case T::Boolean:
            return QVariant(ValueAccess::boolean(v));
        case T::Integer:
            return QVariant(int(ValueAccess::number(v)));
        case T::Number:
            return numberToVariant(ValueAccess::number(v));
        case T::String:
        case T::Xml:
        case T::XmlDocument:
            return QVariant(ValueAccess::string(v));
        case T::Date:
            return QVariant(v.toDateTime());
        case T::ByteArray:
            return QVariant(b->bytes);
        case T::Object:
            if (b->externalizable)
                return b->list.isEmpty() ? QVariant() : convert(b->list.first());
            return QVariant(map(b->members));
        case T::EcmaArray:
            return QVariant(map(b->members));
        case T::Array: {
            if (b->members.isEmpty())
                return QVariant(list(b->list));
            QVariantMap m = map(b->members);
            for (qsizetype i = 0; i < b->list.size(); ++i)
                m.insert(QString::number(i), convert(b->list.at(i)));
            return QVariant(m);
        }
        case T::VectorObject:
            return QVariant(list(b->list));
        case T::VectorInt: {
            QVariantList l;
            l.reserve(b->ints.size());
            for (qint32 i : b->ints)
                l.append(QVariant(i));
            return QVariant(l);
        }
        case T::VectorUInt: {
            QVariantList l;
            l.reserve(b->uints.size());
            for (quint32 i : b->uints)
                l.append(numberToVariant(i));
            return QVariant(l);
        }
        case T::VectorDouble: {
            QVariantList l;
            l.reserve(b->doubles.size());
            for (double d : b->doubles)
                l.append(numberToVariant(d));
            return QVariant(l);
        }
        case T::Dictionary: {
            QVariantMap m;
            for (const auto& e : b->entries)
                m.insert(keyText(e.first), convert(e.second));
            return QVariant(m);
        }
        }
        return {};
    }

    QVariantMap map(const MemberList& members) {
        QVariantMap m;
        for (const auto& p : members)
            m.insert(p.first, convert(p.second));
        return m;
    }

    QVariantList list(const ValueList& values) {
        QVariantList l;
        l.reserve(values.size());
        for (const auto& x : values)
            l.append(convert(x));
        return l;
    }

    QHash<const Value::Body*, QVariant> m_done;
};

} // namespace

QVariant Value::toVariant() const {
    VariantConverter c;
    return c.convert(*this);
}

Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return null();
    const int id = v.metaType().id();
    if (v.metaType() == QMetaType::fromType<Value>())
        return v.value<Value>();
    switch (id) {
    case QMetaType::Bool:
        return boolean(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return integer(v.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qint64 i = v.toLongLong();
        if (id == QMetaType::ULongLong && v.toULongLong() > quint64(kIntMax))
            return number(double(v.toULongLong()));
        if (i >= kIntMin && i <= kIntMax)
            return integer(qint32(i));
        return number(double(i));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return number(v.toDouble());
    case QMetaType::QString:
        return string(v.toString());
    case QMetaType::QByteArray:
        return byteArray(v.toByteArray());
    case QMetaType::QDateTime:
        return date(v.toDateTime().toUTC());
    case QMetaType::QDate:
        return date(v.toDate().startOfDay(Qt::UTC));
    case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();
        Value o = ValueAccess::make(Type::Object);
        o.m_body->members.reserve(m.size());
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            o.m_body->members.append({it.key(), fromVariant(it.value())});
        return o;
    }
    case QMetaType::QVariantHash: {
        const QVariantHash h = v.toHash();
        Value o = ValueAccess::make(Type::Object);
        for (auto it = h.cbegin(); it != h.cend(); ++it)
            o.m_body->members.append({it.key(), fromVariant(it.value())});
        return o;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList l = v.toList();
        Value a = ValueAccess::make(Type::Array);
        a.m_body->list.reserve(l.size());
        for (const auto& x : l)
            a.m_body->list.append(fromVariant(x));
        return a;
    }
    case QMetaType::Nullptr:
        return null();
    default:
        if (v.canConvert<QString>())
            return string(v.toString());
        return undefined();
    }
}

} // namespace brivo::amf
