// Feeds a sequence of audio and video tag bodies to one stream's decoders, as a publisher could.
// Input: { U8 kind (odd: video) U16 size body }*; a cut tail is one last body.
#include "media/AudioDecoder.h"
#include "media/VideoDecoder.h"

#include <QLoggingCategory>

using namespace brivo::media;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("brivo.media.*=false"));
        return true;
    }();
    (void)quiet;
    VideoDecoder video;
    AudioDecoder audio;
    size_t pos = 0;
    quint32 ts = 0;
    while (pos + 3 <= size) {
        const bool isVideo = data[pos] & 1;
        const size_t len = std::min<size_t>((size_t(data[pos + 1]) << 8) | data[pos + 2], size - pos - 3);
        const QByteArrayView body(reinterpret_cast<const char*>(data) + pos + 3, qsizetype(len));
        pos += 3 + len;
        ts += 20;
        if (isVideo) {
            for (const DecodedVideoFrame& f : video.decode(ts, body)) {
                if (!f.isValid())
                    abort();
            }
        } else {
            const PcmBuffer pcm = audio.decode(body);
            if (pcm.frameCount() > AudioDecoder::kMaxFramesPerBody)
                abort();
        }
    }
    return 0;
}
