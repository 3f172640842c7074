#pragma once

#include "AmfValue.h"

#include <QByteArray>
#include <QByteArrayView>

namespace brivo::amf {

/// The tagged JSON form of one value (documented in tools/brivo-amf/README.md): member order
/// kept, integers printed without and other numbers with a fraction or exponent, tags such as
/// {"$undefined": true}, {"$date": ms, "tz": 0}, {"$class": "Name", ...} for what plain JSON
/// lacks, and {"$ref": n} for the n-th complex value of the document when it is shared.
QByteArray toJson(const Value& v, bool pretty = true);
/// Reads the tagged JSON form; errors carry the byte offset in the text.
bool fromJson(QByteArrayView json, Value& out, DecodeError* error = nullptr);

/// A whole AMF buffer of successive values as JSON: a single value as itself, several as
/// {"$sequence": [...]}; a top-level AMF0 value behind the AVM+ switch as {"$amf3": value}.
bool amfToJson(QByteArrayView amf, Encoding encoding, QByteArray& json, DecodeError* error = nullptr,
               bool pretty = true);
/// The reverse of amfToJson: encode(decode(x)) gives x back for canonical input.
bool jsonToAmf(QByteArrayView json, Encoding encoding, QByteArray& amf, DecodeError* error = nullptr);

} // namespace brivo::amf
