#pragma once

// Readable test failures: values print in their compact JSON form.

#include "amf/AmfJson.h"

#include <ostream>

namespace brivo::amf {

inline void PrintTo(const Value& v, std::ostream* os) {
    *os << toJson(v, false).toStdString();
}

} // namespace brivo::amf
