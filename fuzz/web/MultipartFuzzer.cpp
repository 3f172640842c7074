// Upload bodies come straight from the network: the parser must stay bounded on anything.
#include "server/web/MultipartParser.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks how much of the input is the content type, so both the boundary
    // parsing and the body parsing see fuzzed bytes.
    const size_t typeLength = std::min<size_t>(data[0], size - 1);
    const QByteArray contentType(reinterpret_cast<const char*>(data + 1), qsizetype(typeLength));
    const QByteArray body(reinterpret_cast<const char*>(data + 1 + typeLength),
                          qsizetype(size - 1 - typeLength));

    const auto boundary = brivo::server::MultipartParser::boundary(contentType);
    if (!boundary)
        return 0;
    const auto parts = brivo::server::MultipartParser::parse(body, *boundary);
    if (parts && parts->size() > brivo::server::MultipartParser::kMaxParts)
        std::abort();
    return 0;
}
