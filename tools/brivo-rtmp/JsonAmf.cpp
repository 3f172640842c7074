#include "JsonAmf.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace brivo::tools {

amf::Value jsonToAmf(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Null:
        return amf::Value::null();
    case QJsonValue::Bool:
        return amf::Value::boolean(json.toBool());
    case QJsonValue::Double: {
        const double d = json.toDouble();
        if (std::floor(d) == d && d >= -(1 << 28) && d < (1 << 28))
            return amf::Value::integer(qint32(d));
        return amf::Value::number(d);
    }
    case QJsonValue::String:
        return amf::Value::string(json.toString());
    case QJsonValue::Array: {
        amf::ValueList items;
        for (const QJsonValue& v : json.toArray())
            items.append(jsonToAmf(v));
        return amf::Value::array(items);
    }
    case QJsonValue::Object: {
        amf::MemberList members;
        const QJsonObject o = json.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            members.append({it.key(), jsonToAmf(it.value())});
        return amf::Value::object(members);
    }
    case QJsonValue::Undefined:
        break;
    }
    return amf::Value::null();
}

namespace {

QJsonObject membersToJson(const amf::MemberList& members, QJsonObject o = {}) {
    for (const auto& [key, v] : members)
        o.insert(key, amfToJson(v));
    return o;
}

} // namespace

QJsonValue amfToJson(const amf::Value& value) {
    using T = amf::Value::Type;
    switch (value.type()) {
    case T::Undefined:
    case T::Null:
    case T::Unsupported:
        return QJsonValue::Null;
    case T::Boolean:
        return value.toBool();
    case T::Integer:
    case T::Number: {
        const double d = value.toNumber();
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null);
    }
    case T::String:
    case T::XmlDocument:
    case T::Xml:
        return value.toString();
    case T::Date:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case T::ByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case T::Object:
        if (value.isExternalizable())
            return amfToJson(value.externalInner());
        return membersToJson(value.members());
    case T::EcmaArray:
        return membersToJson(value.members());
    case T::Array: {
        if (value.members().isEmpty()) {
            QJsonArray a;
            for (const amf::Value& v : value.list())
                a.append(amfToJson(v));
            return a;
        }
        QJsonObject o;
        for (qsizetype i = 0; i < value.list().size(); ++i)
            o.insert(QString::number(i), amfToJson(value.list().at(i)));
        return membersToJson(value.members(), o);
    }
    case T::VectorObject: {
        QJsonArray a;
        for (const amf::Value& item : value.list())
            a.append(amfToJson(item));
        return a;
    }
    case T::VectorInt: {
        QJsonArray a;
        for (qint32 i : value.vectorInt())
            a.append(i);
        return a;
    }
    case T::VectorUInt: {
        QJsonArray a;
        for (quint32 i : value.vectorUInt())
            a.append(double(i));
        return a;
    }
    case T::VectorDouble: {
        QJsonArray a;
        for (double d : value.vectorDouble())
            a.append(std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null));
        return a;
    }
    case T::Dictionary: {
        QJsonObject o;
        for (const auto& [k, v] : value.dictionaryEntries())
            o.insert(k.isString() ? k.toString() : toJsonText(amfToJson(k)), amfToJson(v));
        return o;
    }
    }
    return QJsonValue::Null;
}

bool parseJson(const QString& text, QJsonValue& out, QString* error) {
    // Wrapped in an array so a bare number or string is accepted too.
    QJsonParseError parseError;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("\n]"), &parseError);
    if (parseError.error != QJsonParseError::NoError || doc.array().size() != 1) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("expected one JSON value");
        return false;
    }
    out = doc.array().at(0);
    return true;
}

QString toJsonText(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace brivo::tools
