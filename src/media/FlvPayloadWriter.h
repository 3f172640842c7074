#pragma once

#include "media/MediaCodecs.h"

namespace brivo::media {

/// Builds the bodies of FLV audio and video tags (and so of RTMP media messages) from coded frames.
class FlvPayloadWriter {
public:
    /// The one-byte audio header: Speex is always 16 kHz mono (0xB2); Nellymoser is sound format 4 at
    /// 16 kHz, 5 at 8 kHz and 6 with the nearest FLV rate field otherwise.
    static quint8 audioHeader(AudioCodec codec, int sampleRate);
    static QByteArray audio(AudioCodec codec, int sampleRate, const QByteArray& frame);

    /// A Sorenson H.263 picture (codec 2), key or inter frame.
    static QByteArray sorenson(bool keyFrame, const QByteArray& picture);
    /// H.264: the AVC sequence header holding the decoder configuration record, then NAL unit packets
    /// with their composition time.
    static QByteArray avcSequenceHeader(const QByteArray& configurationRecord);
    static QByteArray avcNalUnits(bool keyFrame, int compositionMs, const QByteArray& nalUnits);
    static QByteArray video(VideoCodec codec, const EncodedVideo& frame);

    /// True when a video payload starts a key frame (what a dropping queue may resume at).
    static bool isKeyFrame(const QByteArray& videoPayload);
};

} // namespace brivo::media
