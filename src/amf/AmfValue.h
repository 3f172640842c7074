#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSharedData>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

namespace brivo::amf {

/// Object encoding of a connection: 0 for AMF0, 3 for AMF3 (the values RTMP's connect carries).
enum class Encoding { Amf0 = 0, Amf3 = 3 };

class Value;
namespace detail {
struct ValueAccess;
}
using ValueList = QList<Value>;
/// Ordered name/value pairs: object members, ECMA array pairs, AMF3 associative array parts.
using MemberList = QList<QPair<QString, Value>>;

/// One AMF value of either encoding. Keeps everything QVariant loses (undefined vs null, class
/// names, ECMA vs strict arrays, XML, ByteArray, vectors, AMF3 traits) so that re-encoding a
/// decoded canonical stream gives the same bytes. Complex values are implicitly shared: copies
/// share one body, and the writers emit a reference when the same body is written twice.
class Value {
public:
    enum class Type {
        Undefined,
        Null,
        Boolean,
        Integer,     ///< AMF3 integer (29-bit signed); AMF0 writes it as a number
        Number,      ///< IEEE double
        String,      ///< AMF0 string or long string (by length), AMF3 string
        Date,        ///< UTC milliseconds; AMF0 keeps its time-zone field
        XmlDocument, ///< AMF0 XML document, AMF3 XMLDocument (0x07)
        Xml,         ///< AMF3 E4X XML (0x0B)
        Object,      ///< anonymous or typed object; AMF3 traits kept (sealed count, dynamic, externalizable)
        EcmaArray,   ///< AMF0 associative array (members())
        Array,       ///< AMF0 strict array, AMF3 array: dense list() plus associative members()
        ByteArray,
        VectorInt,
        VectorUInt,
        VectorDouble,
        VectorObject,
        Dictionary,  ///< AMF3 dictionary: ordered key/value pairs of any values
        Unsupported, ///< AMF0 "unsupported" marker (0x0D)
        /// A member that is one of the complex values around it (both encodings allow it: a
        /// value enters the reference table before its members). Kept as the number of levels
        /// up, 1 being the value that holds it, so that no body ever holds itself.
        BackReference,
    };

    Value(); ///< undefined
    static Value undefined();
    static Value null();
    static Value boolean(bool b);
    static Value integer(qint32 i); ///< outside the 29-bit range it becomes a number
    static Value number(double d);
    static Value string(const QString& s);
    static Value date(const QDateTime& utc, qint16 timeZone = 0);
    static Value dateMs(double msSinceEpoch, qint16 timeZone = 0);
    static Value xmlDocument(const QString& xml);
    static Value xml(const QString& xml);
    static Value object(const MemberList& members = {}, const QString& className = {});
    static Value ecmaArray(const MemberList& members = {});
    static Value array(const ValueList& dense = {}, const MemberList& associative = {});
    static Value byteArray(const QByteArray& bytes);
    static Value unsupported();
    /// The enclosing complex value `levels` up (at least 1).
    static Value backReference(int levels);

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Type::Undefined; }
    bool isNull() const { return m_type == Type::Null; }
    bool isNullOrUndefined() const { return isNull() || isUndefined(); }
    bool isNumeric() const { return m_type == Type::Integer || m_type == Type::Number; }
    bool isString() const { return m_type == Type::String; }
    bool isObject() const { return m_type == Type::Object; }
    bool isMap() const; ///< Object, EcmaArray, or Array with an associative part

    bool toBool() const;
    double toNumber() const;  ///< Integer or Number; 0 otherwise
    qint64 toInteger() const; ///< truncated toNumber()
    QString toString() const; ///< String, XML kinds; empty otherwise
    double dateMs() const;
    qint16 dateTimeZone() const;
    QDateTime toDateTime() const; ///< UTC, millisecond precision
    QByteArray toByteArray() const;
    int backReferenceLevels() const; ///< 0 unless a BackReference

    // Objects, ECMA arrays, the associative part of arrays.
    QString className() const; ///< empty for anonymous objects
    const MemberList& members() const;
    /// The value of the first member named so, or undefined.
    Value member(const QString& name) const;
    bool hasMember(const QString& name) const;
    /// Sets or appends a member; detaches this value from other holders first.
    void setMember(const QString& name, const Value& v);

    // AMF3 traits of an object.
    int sealedCount() const; ///< the first sealedCount() members are sealed
    bool isDynamic() const;
    bool isExternalizable() const; ///< ArrayCollection / ObjectProxy wrappers
    void setTraits(int sealedCount, bool dynamic);
    /// Externalizable wrapper of one value (flex.messaging.io.ArrayCollection / ObjectProxy).
    static Value externalizable(const QString& className, const Value& inner);
    Value externalInner() const;

    // Arrays and vectors.
    const ValueList& list() const; ///< dense part of Array, elements of VectorObject
    void append(const Value& v);   ///< detaches first
    qsizetype size() const;        ///< dense count of arrays/vectors, member count of maps
    Value at(qsizetype i) const;   ///< undefined when out of range

    QList<qint32> vectorInt() const;
    QList<quint32> vectorUInt() const;
    QList<double> vectorDouble() const;
    bool vectorFixed() const;
    QString vectorTypeName() const; ///< VectorObject's element type name
    static Value vector(Type kind, const QVariantList& items, bool fixed = false,
                        const QString& typeName = {});
    static Value vectorOfInt(const QList<qint32>& items, bool fixed = false);
    static Value vectorOfUInt(const QList<quint32>& items, bool fixed = false);
    static Value vectorOfDouble(const QList<double>& items, bool fixed = false);
    static Value vectorOfObject(const ValueList& items, bool fixed = false, const QString& typeName = {});

    const QList<QPair<Value, Value>>& dictionaryEntries() const;
    bool dictionaryWeakKeys() const;
    static Value dictionary(const QList<QPair<Value, Value>>& entries, bool weakKeys = false);

    /// Identity of a complex value's shared body (for reference tables); null for simple values.
    const void* identity() const;

    /// Deep structural equality (ignores sharing).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    /// To the client's tree: anonymous and typed objects and ECMA arrays to QVariantMap, arrays
    /// to QVariantList (an associative part turns an array into a map with the indexes as keys),
    /// dates to UTC QDateTime, whole numbers that fit to int/qint64, null and undefined to an
    /// invalid QVariant, ByteArray to QByteArray, XML to QString, externalizable wrappers to their
    /// inner value, a back-reference to the BackReference marker (never the value itself, so
    /// that nothing walking the tree can loop).
    QVariant toVariant() const;
    /// From the client's tree: QVariantMap to an anonymous object, lists to arrays, QDateTime to a
    /// date, integral types to integers (numbers when out of range), invalid to null.
    static Value fromVariant(const QVariant& v);

    struct Body; ///< implementation detail of complex values

private:
    friend struct detail::ValueAccess;
    Type m_type = Type::Undefined;
    bool m_bool = false;
    double m_number = 0; ///< Number, Integer (exact), Date ms
    qint16 m_timeZone = 0;
    QString m_string;
    QExplicitlySharedDataPointer<Body> m_body; ///< complex values and dates (for identity)
};

/// Implementation detail of complex values (defined here so copies and moves inline).
struct Value::Body : QSharedData {
    QString className;                  ///< Object; VectorObject's type name
    MemberList members;                 ///< Object, EcmaArray, Array (associative part)
    ValueList list;                     ///< Array (dense), VectorObject, externalizable inner value
    QByteArray bytes;                   ///< ByteArray
    QList<qint32> ints;                 ///< VectorInt
    QList<quint32> uints;               ///< VectorUInt
    QList<double> doubles;              ///< VectorDouble
    QList<QPair<Value, Value>> entries; ///< Dictionary
    int sealedCount = 0;
    bool dynamic = true;
    bool externalizable = false;
    bool fixed = false;    ///< vectors
    bool weakKeys = false; ///< Dictionary
};

/// What Value::toVariant() puts where a member refers back to a value around it, and what
/// Value::fromVariant() turns back into a back-reference.
struct BackReference {
    int levels = 1; ///< 1: the map or list that holds the marker
    bool operator==(const BackReference& o) const { return levels == o.levels; }
};

/// Where and why a decode stopped. Offsets count from the start of the reader's input.
struct DecodeError {
    qsizetype offset = 0;
    QString reason;
    bool isError() const { return !reason.isEmpty(); }
};

/// Limits on outside input; a value beyond them is a decode error at once.
struct DecodeLimits {
    int maxDepth = 512;
};

} // namespace brivo::amf

Q_DECLARE_METATYPE(brivo::amf::Value)
Q_DECLARE_METATYPE(brivo::amf::BackReference)
