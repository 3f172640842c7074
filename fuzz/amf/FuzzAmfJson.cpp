#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using namespace brivo::amf;

// The tagged JSON form read from files people edit: whatever reads back encodes, decodes and
// prints again the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    Value v;
    DecodeError err;
    if (!fromJson(text, v, &err)) {
        fuzz::check(err.offset >= 0 && err.offset <= qsizetype(size) && !err.reason.isEmpty());
        return 0;
    }
    Value back;
    fuzz::check(fromJson(toJson(v), back));
    fuzz::check(back == v);
    fuzz::checkValue(v, Encoding::Amf0);
    QByteArray amf;
    if (jsonToAmf(text, Encoding::Amf3, amf))
        fuzz::check(amfToJson(amf, Encoding::Amf3, amf));
    return 0;
}
