// Feeds arbitrary bytes to the FLV reader in uneven pieces, then re-writes what it read and
// checks the writer's output reads back to the same tags.
#include "flv/FlvReader.h"
#include "flv/FlvWriter.h"

#include <QBuffer>

#include <cstdlib>

using namespace brivo::flv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FlvReaderOptions options;
    options.maxTagDataSize = 1 << 20;
    FlvReader reader(options);
    QList<FlvTag> tags;
    size_t pos = 0;
    // The first byte sets the first piece size, 1 to 61 bytes; the size test keeps data[0] from
    // being read on empty input.
    size_t step = size > 0 ? (data[0] % 61) + 1 : 1;
    while (pos < size) {
        const size_t n = std::min(step, size - pos);
        reader.append(QByteArrayView(reinterpret_cast<const char*>(data) + pos, qsizetype(n)));
        pos += n;
        // The result stays within 1 to 97, so pos advances on each turn: a step of 10 is followed
        // by 31, 94 and 89.
        step = step * 3 % 97 + 1;
        FlvTag tag;
        while (reader.next(tag) == FlvReader::Result::Tag)
            tags.append(tag);
        if (reader.hasError())
            break;
    }
    reader.finish();
    // Without a header there are no audio and video flags to write back.
    if (!reader.headerRead())
        return 0;

    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    FlvWriter writer(&buffer);
    writer.writeHeader(reader.header().hasAudio, reader.header().hasVideo);
    for (const FlvTag& t : tags)
        writer.writeTag(t);
    // The counts are compared first because the loop below indexes file.tags by positions in tags.
    FlvReader::File file;
    if (!FlvReader::readAll(out, file) || file.tags.size() != tags.size())
        std::abort();
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (file.tags[i].data != tags[i].data || file.tags[i].timestamp != tags[i].timestamp ||
            file.tags[i].type != tags[i].type)
            std::abort();
    }
    return 0;
}
