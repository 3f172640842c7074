#pragma once

#include <QVector>
#include <cstdint>
#include <memory>

namespace brivo::media {

/// The one output format of the mixer: 44.1 kHz, interleaved stereo, signed 16-bit.
constexpr int kOutputSampleRate = 44100;
constexpr int kOutputChannels = 2;

/// Decoded audio in the output format.
struct PcmBuffer {
    QVector<int16_t> samples; ///< interleaved, kOutputChannels per frame

    qint64 frameCount() const { return samples.size() / kOutputChannels; }
    qint64 durationMs() const { return frameCount() * 1000 / kOutputSampleRate; }
};

using PcmBufferPtr = std::shared_ptr<const PcmBuffer>;

} // namespace brivo::media
