#pragma once

#include "media/MediaCodecs.h"
#include "media/TestPattern.h"

#include <QList>
#include <QSize>
#include <optional>
#include <vector>

namespace brivo::test {

/// What came out of decoding published video with libavcodec: each picture's size and stamp.
struct DecodedPictures {
    std::vector<std::optional<media::TestPattern::Stamp>> stamps;
    QList<QSize> sizes;
    int errors = 0;
};

/// Decodes FLV video tag bodies (Sorenson H.263, or H.264 with its sequence header first).
DecodedPictures decodeVideoPayloads(const QList<QByteArray>& payloads);
/// Decodes FLV audio tag bodies of Speex or Nellymoser into mono samples; *rate gets the decoded rate.
std::vector<int16_t> decodeAudioPayloads(const QList<QByteArray>& payloads, int* rate, int* errors = nullptr);

} // namespace brivo::test
