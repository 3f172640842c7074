#pragma once

#include "media/AudioEncoder.h"
#include "media/MediaCodecs.h"

namespace brivo {

class Options;

/// The codecs the site's options choose for what this client sends, read from the codecs' traits:
/// video_codec names the video codec; audio_codec_type numbers the audio codec, whose one setting
/// (a Speex quality, a Nellymoser rate) sits in an option of its own.
class PublishCodecs {
public:
    /// The first codec of the table for a name it does not have.
    static media::VideoCodec video(const Options& options);
    /// Speex without a type; a type the table does not have sends Nellymoser at its default rate.
    static media::AudioEncoderSettings audio(const Options& options);
};

} // namespace brivo
