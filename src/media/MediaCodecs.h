#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace brivo::media {

/// Video codecs a publisher sends: Sorenson H.263 plays everywhere, H.264 where the site asks for it.
enum class VideoCodec { SorensonH263, H264 };
/// Audio codecs a microphone sends.
enum class AudioCodec { Speex, Nellymoser };

/// One coded picture; times in ms on the capture clock.
struct EncodedVideo {
    QByteArray data; ///< H.263 picture, or H.264 NAL units each behind a 4-byte length
    qint64 decodeMs = 0;
    int compositionMs = 0; ///< presentation minus decode time
    bool keyFrame = false;
};

/// One coded audio frame; its time is that of its first sample on the capture clock.
struct EncodedAudio {
    QByteArray data;
    qint64 captureMs = 0;
};

} // namespace brivo::media
