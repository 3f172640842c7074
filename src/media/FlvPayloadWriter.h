#pragma once

#include "media/MediaCodecs.h"

namespace brivo::media {

/// Builds the bodies of FLV audio and video tags (and so of RTMP media messages) from coded frames.
/// What differs by codec comes from its traits (CodecTraits.h).
class FlvPayloadWriter {
public:
    /// A one-byte audio header: sound format, rate field, 16-bit mono samples.
    static quint8 soundHeader(quint8 format, quint8 rateField = 0);
    /// The FLV rate field nearest to a rate: 0 = 5.5 kHz, 1 = 11 kHz, 2 = 22 kHz, 3 = 44 kHz.
    static quint8 rateField(int sampleRate);
    /// The codec's header at that rate, e.g. Speex 0xB2, Nellymoser 0x52 at 8 kHz.
    static quint8 audioHeader(AudioCodec codec, int sampleRate);
    static QByteArray audio(AudioCodec codec, int sampleRate, const QByteArray& frame);

    /// A Sorenson H.263 picture (codec 2), key or inter frame.
    static QByteArray sorenson(bool keyFrame, const QByteArray& picture);
    /// H.264: the AVC sequence header holding the decoder configuration record, then NAL unit packets
    /// with their composition time.
    static QByteArray avcSequenceHeader(const QByteArray& configurationRecord);
    static QByteArray avcNalUnits(bool keyFrame, int compositionMs, const QByteArray& nalUnits);
    /// A coded frame of that codec.
    static QByteArray video(VideoCodec codec, const EncodedVideo& frame);

    /// True when a video payload starts a key frame (what a dropping queue may resume at).
    static bool isKeyFrame(const QByteArray& videoPayload);
};

} // namespace brivo::media
