#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using namespace brivo::amf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Amf0Reader r(bytes);
    Value v;
    int n = 0;
    while (!r.atEnd() && r.read(v) && n++ < 64)
        fuzz::checkValue(v, Encoding::Amf0);
    if (r.error().isError())
        fuzz::check(r.error().offset >= 0 && r.error().offset <= qsizetype(size));
    // The direct path to the client's tree agrees with the one through a Value.
    Value whole;
    QVariant tree;
    DecodeError e1, e2;
    const bool ok = decodeAmf0(bytes, whole, &e1);
    fuzz::check(decodeAmf0ToVariant(bytes, tree, &e2) == ok);
    long budget = 100000;
    if (ok)
        fuzz::check(fuzz::sameTree(tree, whole.toVariant(), budget));
    else
        fuzz::check(e1.offset == e2.offset && e1.reason == e2.reason);
    return 0;
}
