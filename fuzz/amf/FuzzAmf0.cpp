/*
 * Decodes the input as consecutive AMF0 values and aborts when a value or an error offset breaks a
 * checked property.
 */
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using namespace brivo::amf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Amf0Reader r(bytes);
    Value v;
    int n = 0;
    // At most 64 values are checked per input.
    while (!r.atEnd() && r.read(v) && n++ < 64)
        fuzz::checkValue(v, Encoding::Amf0);
    if (r.error().isError())
        fuzz::check(r.error().offset >= 0 && r.error().offset <= qsizetype(size));
    return 0;
}
