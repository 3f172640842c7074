#pragma once

#include "amf/AmfValue.h"

#include <QString>

namespace brivo::tools {

/// Call or connection arguments from command-line JSON, in the AMF library's tagged JSON form
/// (plain JSON plus tags such as {"$date": ms}): an array gives one argument per element, any
/// other value is one argument.
bool parseArguments(const QString& text, amf::ValueList& out, QString* error);

/// A value as compact JSON in the same form.
QString jsonText(const amf::Value& value);

} // namespace brivo::tools
