/*
 * Converts decoded FFmpeg frames to 44.1 kHz stereo 16-bit samples with libswresample and appends
 * them to the caller's buffer, which must outlive the resampler. push() first has ensure() match
 * the converter to the frame's format, then convert() appends the result. After the last frame
 * flush() is needed to collect the samples the converter still holds back.
 */
#include "media/PcmResampler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace brivo::media {

namespace {
// swr_free wants the address of a pointer, which unique_ptr does not pass to its deleter.
void freeSwr(SwrContext* s) {
    swr_free(&s);
}
} // namespace

PcmResampler::PcmResampler(PcmBuffer& out, qint64 maxFrames)
    : m_out(out)
    , m_maxFrames(maxFrames)
    , m_swr(nullptr, &freeSwr) {}

PcmResampler::~PcmResampler() {
    av_channel_layout_uninit(&m_layout);
}

bool PcmResampler::push(const AVFrame* frame) {
    if (!ensure(frame))
        return false;
    return convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
}

void PcmResampler::flush() {
    if (m_swr)
        convert(nullptr, 0);
}

bool PcmResampler::ensure(const AVFrame* f) {
    if (m_swr && f->sample_rate == m_rate && f->format == m_format &&
        av_channel_layout_compare(&f->ch_layout, &m_layout) == 0)
        return true;
    // The old converter's remaining samples must come out before it is replaced, or the sound
    // would lose a little at each format change.
    flush();
    m_swr.reset();
    av_channel_layout_uninit(&m_layout);
    if (f->sample_rate <= 0)
        return false;
    // A frame that gives just a channel count gets the default layout for it, with at least one
    // channel.
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels <= 0) {
        av_channel_layout_default(&m_layout, std::max(1, f->ch_layout.nb_channels));
    } else if (av_channel_layout_copy(&m_layout, &f->ch_layout) < 0) {
        return false;
    }
    m_rate = f->sample_rate;
    m_format = f->format;
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, kOutputSampleRate, &m_layout,
                            AVSampleFormat(m_format), m_rate, 0, nullptr) < 0)
        return false;
    m_swr.reset(swr);
    return swr_init(swr) >= 0;
}

bool PcmResampler::convert(const uint8_t** in, int inFrames) {
    const int capacity = swr_get_out_samples(m_swr.get(), inFrames);
    if (capacity <= 0)
        return true;
    // Grows the buffer by the upper bound, then trims to what arrived: with capacity 1100 and 1024
    // frames written, 2048 samples stay.
    const qint64 start = m_out.samples.size();
    m_out.samples.resize(start + qint64(capacity) * kOutputChannels);
    auto* dst = reinterpret_cast<uint8_t*>(m_out.samples.data() + start);
    const int got = swr_convert(m_swr.get(), &dst, capacity, in, inFrames);
    m_out.samples.resize(start + qint64(std::max(got, 0)) * kOutputChannels);
    if (m_out.frameCount() > m_maxFrames)
        m_out.samples.resize(m_maxFrames * kOutputChannels);
    return got >= 0;
}

} // namespace brivo::media
