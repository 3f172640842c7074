#pragma once

#include "amf/AmfValue.h"

#include <QJsonValue>

namespace brivo::tools {

/// JSON to AMF: null, booleans, numbers (whole numbers in the 29-bit range as integers), strings,
/// arrays (dense) and objects (anonymous, keys in document order are not kept by QJsonObject).
amf::Value jsonToAmf(const QJsonValue& json);
/// AMF to JSON: undefined and null to null, dates to ISO-8601 text, ByteArray to base64, maps to
/// objects, arrays with an associative part to objects (indexes as keys), vectors to arrays.
QJsonValue amfToJson(const amf::Value& value);

/// Parses command-line JSON text; any value is allowed at the top level.
bool parseJson(const QString& text, QJsonValue& out, QString* error);
/// Compact JSON text of any value.
QString toJsonText(const QJsonValue& value);

} // namespace brivo::tools
