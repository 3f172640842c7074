#pragma once

// Properties every decoded value must have, checked by both AMF fuzz targets.

#include "amf/Amf0.h"
#include "amf/Amf3.h"
#include "amf/AmfJson.h"

#include <cstdlib>

namespace brivo::amf::fuzz {

inline void check(bool ok) {
    if (!ok)
        std::abort();
}

/// Checks a decoded value: the JSON form reads back equal, the client's tree can be built,
/// AMF3 keeps everything an AMF3 stream carries, and AMF0 normalises once (integers to numbers,
/// mixed arrays to ECMA arrays) and is stable after that.
inline void checkValue(const Value& v, Encoding from) {
    Value back;
    check(fromJson(toJson(v, false), back));
    check(back == v);
    (void)v.toVariant();
    check(decodeAmf3(encodeAmf3(v), back));
    if (from == Encoding::Amf3)
        check(back == v);
    const QByteArray once = encodeAmf0(v);
    check(decodeAmf0(once, back));
    check(encodeAmf0(back) == once);
}

} // namespace brivo::amf::fuzz
