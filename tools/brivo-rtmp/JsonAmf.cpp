/*
 * Converts between command-line JSON text and AMF values.
 */
#include "JsonAmf.h"

#include "amf/AmfJson.h"

namespace brivo::tools {

bool parseArguments(const QString& text, amf::ValueList& out, QString* error) {
    amf::Value v;
    amf::DecodeError e;
    if (!amf::fromJson(text.toUtf8(), v, &e)) {
        if (error)
            *error = QStringLiteral("byte %1: %2").arg(e.offset).arg(e.reason);
        return false;
    }
    // [1,"a"] gives two arguments and 5 gives one; an array that also has named members stays a
    // single argument, since splitting would lose them.
    out = v.type() == amf::Value::Type::Array && v.members().isEmpty() ? v.list() : amf::ValueList{v};
    return true;
}

QString jsonText(const amf::Value& value) {
    return QString::fromUtf8(amf::toJson(value, false)).trimmed();
}

} // namespace brivo::tools
