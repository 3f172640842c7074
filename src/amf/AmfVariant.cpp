// Conversions between values and the client's QVariant tree.

#include "AmfValue.h"

#include "AmfDetail.h"
#include "AmfFast.h"

#include <QHash>

#include <deque>

namespace brivo::amf {

using detail::ValueAccess;

namespace {

// Turns a Value into a QVariant tree and back. On the way out, toVariant() runs one
// VariantConverter, whose convert() and convertBody() recurse through map() and list() while
// sharing a cache of finished bodies and a stack of map fillers. On the way in, fromVariant()
// calls itself for nested data and picks the kind of Value from the variant's metatype. The way
// out loses detail: undefined, null and unsupported values all become an invalid QVariant, XML
// becomes plain text and vectors become lists, so a round trip can change the kind.
constexpr qint32 kIntMin = -(1 << 28);
// With kIntMin this bounds the 29-bit signed integers of AMF3, -268435456 to 268435455;
// fromVariant() tests its wider integer types against the pair.
constexpr qint32 kIntMax = (1 << 28) - 1;

} // namespace

namespace {

using detail::numberToVariant;

// QVariantMap keys are strings, so dictionary keys are flattened to text and different keys can
// meet: the boolean true and the string "true" both give "true", and null and undefined both give
// an empty key. The later entry then replaces the earlier one.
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
        // A body with a single holder is reached through that holder alone, and a shared parent is
        // itself cached, so only bodies with more than one reference pay for the hash lookup.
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
        case T::BackReference:
            return QVariant::fromValue(BackReference{v.backReferenceLevels()});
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
            // An externalizable object is replaced by the first value of its list, with no wrapper
            // left around it; an empty list gives an invalid QVariant.
            if (b->externalizable)
                return b->list.isEmpty() ? QVariant() : convert(b->list.first());
            return QVariant(map(b->members));
        case T::EcmaArray:
            return QVariant(map(b->members));
        case T::Array: {
            if (b->members.isEmpty())
                return QVariant(list(b->list));
            // An array that also has named members becomes a map, with its indexes as text keys.
            // They go in after the members, so an item at index 0 replaces a member named "0".
            // Iteration follows text order: "10" comes before "2".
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
            // A quint32 can exceed int, as 4294967295 does, so it does not take the direct int
            // conversion used for VectorInt.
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
        // One filler per level, so nested records do not evict each other's name order.
        while (m_maps.size() <= size_t(m_depth))
            m_maps.emplace_back();
        // This reference is held while deeper levels append fillers of their own. A deque keeps
        // references to its elements valid on emplace_back; a vector could move them and leave
        // this one dangling.
        detail::MapFiller& filler = m_maps[m_depth];
        detail::MapFiller::Map map;
        // Raised before any member is converted, so that a nested map() call takes the next filler
        // instead of restarting this one. Lists do not count as a level, so the records of one
        // list reuse the same filler in turn.
        ++m_depth;
        filler.begin();
        for (const auto& p : members) {
            if (QVariant* slot = filler.insert(map, p.first))
                *slot = convert(p.second);
        }
        filler.end();
        --m_depth;
        return QVariantMap(std::move(map));
    }

    QVariantList list(const ValueList& values) {
        QVariantList l;
        l.reserve(values.size());
        for (const auto& x : values)
            l.append(convert(x));
        return l;
    }

    // The keys are plain pointers that keep nothing alive. That is enough because a converter
    // lives for one toVariant() call, during which the source value holds its bodies.
    QHash<const Value::Body*, QVariant> m_done;
    std::deque<detail::MapFiller> m_maps;
    int m_depth = 0;
};

} // namespace

QVariant Value::toVariant() const {
    VariantConverter c;
    return c.convert(*this);
}

Value Value::fromVariant(const QVariant& v) {
    // In Qt 6 an empty or null QString inside a variant does not make the variant null, so it goes
    // on to the string case below.
    if (!v.isValid() || v.isNull())
        return null();
    const int id = v.metaType().id();
    // Ids of custom types are assigned at run time and cannot be case labels, so these two types
    // are compared ahead of the switch.
    if (v.metaType() == QMetaType::fromType<Value>())
        return v.value<Value>();
    if (v.metaType() == QMetaType::fromType<BackReference>())
        return backReference(v.value<BackReference>().levels);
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
        // Large unsigned values wrap in toLongLong(): 18446744073709551615 reads as -1, which
        // would pass the range test below. The unsigned value is therefore tested first and sent
        // on as a double.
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
        // QHash has no defined iteration order, so the member order can differ between runs,
        // whereas the map case above yields members sorted by key.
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
        // Types without a case of their own, such as QUrl, travel as their text; what has no
        // string conversion becomes undefined, not null.
        if (v.canConvert<QString>())
            return string(v.toString());
        return undefined();
    }
}

} // namespace brivo::amf
