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

/// Deep equality of client trees where NaN equals NaN. Trees built from references share
/// subtrees; past a budget of nodes the rest is taken as equal instead of walking every path.
inline bool sameTree(const QVariant& a, const QVariant& b, long& budget) {
    if (--budget < 0)
        return true;
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType().id() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return x == y || (x != x && y != y);
    }
    if (a.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap m = a.toMap(), n = b.toMap();
        if (m.size() != n.size() || m.keys() != n.keys())
            return false;
        for (auto i = m.cbegin(), j = n.cbegin(); i != m.cend(); ++i, ++j) {
            if (!sameTree(i.value(), j.value(), budget))
                return false;
        }
        return true;
    }
    if (a.metaType().id() == QMetaType::QVariantList) {
        const QVariantList l = a.toList(), k = b.toList();
        if (l.size() != k.size())
            return false;
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (!sameTree(l.at(i), k.at(i), budget))
                return false;
        }
        return true;
    }
    return a == b;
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
