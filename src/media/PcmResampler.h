#pragma once

#include "media/PcmAudio.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <memory>

struct AVFrame;
struct SwrContext;

namespace brivo::media {

/// Converts decoded audio frames to the mixer's format, appending to a PcmBuffer and following
/// rate, layout and sample format changes mid-stream. Output stops at maxFrames.
class PcmResampler {
public:
    PcmResampler(PcmBuffer& out, qint64 maxFrames);
    ~PcmResampler();
    PcmResampler(const PcmResampler&) = delete;
    PcmResampler& operator=(const PcmResampler&) = delete;

    /// Appends one frame's samples; false when the frame cannot be converted.
    bool push(const AVFrame* frame);
    /// Appends what the converter still holds.
    void flush();
    bool full() const { return m_out.frameCount() >= m_maxFrames; }

private:
    bool ensure(const AVFrame* f);
    bool convert(const uint8_t** in, int inFrames);

    PcmBuffer& m_out;
    qint64 m_maxFrames;
    std::unique_ptr<SwrContext, void (*)(SwrContext*)> m_swr;
    AVChannelLayout m_layout{};
    int m_rate = 0;
    int m_format = -1;
};

} // namespace brivo::media
