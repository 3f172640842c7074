#include "FuzzCheck.h"

#include "amf/AmfRecords.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace brivo::amf;

namespace {

const RecordSchema& schema() {
    static const RecordSchema s({{"id"}, {"a"}, {"b", true}, {"login"}, {"profile", true}});
    return s;
}

// Equal as client trees, flat records read as their maps and NaN equal to itself.
bool same(const QVariant& direct, const QVariant& tree) {
    if (direct.metaType() == QMetaType::fromType<FlatRecord>())
        return same(direct.value<FlatRecord>().toMap(), tree);
    if (direct.typeId() == QMetaType::QVariantMap && tree.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = direct.toMap(), b = tree.toMap();
        if (a.size() != b.size())
            return false;
        for (auto i = a.cbegin(), j = b.cbegin(); i != a.cend(); ++i, ++j)
            if (i.key() != j.key() || !same(i.value(), j.value()))
                return false;
        return true;
    }
    if (direct.typeId() == QMetaType::QVariantList && tree.typeId() == QMetaType::QVariantList) {
        const QVariantList a = direct.toList(), b = tree.toList();
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!same(a.at(i), b.at(i)))
                return false;
        return true;
    }
    if (direct.typeId() == QMetaType::Double && tree.typeId() == QMetaType::Double &&
        std::isnan(direct.toDouble()) && std::isnan(tree.toDouble()))
        return true;
    return direct == tree;
}

} // namespace

// The reply read with its records straight into flat records gives what the Value path gives,
// and fails where it fails, at the same place.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QVariant direct;
    DecodeError directError;
    const bool ok = decodeAmf3Reply(bytes, QStringLiteral("l"), schema(), direct, &directError);
    Amf3Reader r(bytes);
    Value v;
    const bool valueOk = r.read(v);
    fuzz::check(ok == valueOk);
    if (!ok) {
        fuzz::check(directError.offset == r.error().offset && directError.reason == r.error().reason);
        return 0;
    }
    fuzz::check(same(direct, v.toVariant()));
    return 0;
}
