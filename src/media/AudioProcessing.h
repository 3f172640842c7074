#pragma once

#include "media/PcmAudio.h"

namespace brivo::media {

/// Where the rates and frame sizes of the sound path meet, so that no stage guesses another's:
/// - capture runs at the codec's rate (Microphone::sampleRate(): 16 kHz for Speex, the Nellymoser
///   rate otherwise), mono;
/// - the processing stage works on 10 ms frames at that rate, the echo canceller's far end
///   included (EchoReference resamples the mixer's output to it); the library's spectral stages
///   delay by one frame, so the frame is as short as cancels well;
/// - the mixer plays kOutputSampleRate stereo;
/// - the encoder takes any number of samples and frames them itself (Speex: 20 ms, two
///   processing frames; Nellymoser: 256 samples).
namespace audioframes {
constexpr int kProcessingFrameMs = 10;
constexpr int samplesPerFrame(int sampleRate) {
    return sampleRate * kProcessingFrameMs / 1000;
}
/// How long the canceller's filter reaches: the acoustic path after the played frame, room included.
/// Longer filters reconverge more slowly after the path changes; what reverberates beyond this
/// is left to the residual echo suppressor.
constexpr int kEchoTailMs = 128;
} // namespace audioframes

/// Which stages of the microphone's processing run. Everything on is the hands-free default.
struct AudioProcessingSettings {
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool automaticGain = true;
    bool voiceActivity = true;

    bool any() const { return echoCancellation || noiseSuppression || automaticGain || voiceActivity; }
    bool operator==(const AudioProcessingSettings&) const = default;
};

} // namespace brivo::media
