/*
 * Cuts mono samples into frames of the codec's size, encodes them and dates each packet by the
 * capture time of its frame. encode() returns nothing until open() has succeeded. Two timelines
 * run side by side: pts, which only counts samples upwards for the codec, and a millisecond clock
 * that restarts after a gap. m_times links the two until a frame's packet comes out.
 */
#include "media/AudioEncoder.h"

#include "media/CodecTraits.h"
#include "media/MediaLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace brivo::media {

AudioEncoder::AudioEncoder(const AudioEncoderSettings& settings)
    : m_settings(settings) {
    // The codec's traits have the last word on the rate, so sampleRate() may differ from what the
    // caller asked for.
    m_settings.sampleRate = AudioCodecTraits::of(m_settings.codec).sampleRate(m_settings.sampleRate);
    m_settings.quality = qBound(0, m_settings.quality, 10);
}

AudioEncoder::~AudioEncoder() {
    if (m_ctx && m_packet &&
        avcodec_send_frame(m_ctx, nullptr) == 0) // drained quietly, nobody waits for the tail
        while (avcodec_receive_packet(m_ctx, m_packet) == 0)
            av_packet_unref(m_packet);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_ctx);
}

int AudioEncoder::frameSize() const {
    return m_ctx ? m_ctx->frame_size : 0;
}

bool AudioEncoder::open(QString* error) {
    const AudioCodecTraits& traits = AudioCodecTraits::of(m_settings.codec);
    const char* name = traits.encoder;
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        qCWarning(lcAudioEncoder) << why;
        // Leaves m_ctx null, so isOpen() is false and encode() returns nothing after a failed
        // open().
        avcodec_free_context(&m_ctx);
        return false;
    };
    if (!codec)
        return fail(QStringLiteral("no %1 encoder in libavcodec").arg(name));
    m_ctx = avcodec_alloc_context3(codec);
    m_ctx->sample_rate = m_settings.sampleRate;
    av_channel_layout_default(&m_ctx->ch_layout, 1);
    m_ctx->time_base = {1, m_settings.sampleRate};
    traits.setUp(m_ctx, m_settings);
    if (avcodec_open2(m_ctx, codec, nullptr) < 0)
        return fail(
            QStringLiteral("cannot open the %1 encoder at %2 Hz").arg(name).arg(m_settings.sampleRate));
    m_frame = av_frame_alloc();
    m_frame->format = m_ctx->sample_fmt;
    m_frame->nb_samples = m_ctx->frame_size;
    m_frame->sample_rate = m_settings.sampleRate;
    av_channel_layout_copy(&m_frame->ch_layout, &m_ctx->ch_layout);
    if (av_frame_get_buffer(m_frame, 0) < 0)
        return fail(QStringLiteral("out of memory"));
    m_packet = av_packet_alloc();
    return true;
}

QList<EncodedAudio> AudioEncoder::encode(const int16_t* samples, int count, qint64 captureMs) {
    QList<EncodedAudio> out;
    if (!m_ctx || count <= 0)
        return out;
    const int rate = m_settings.sampleRate;
    const int size = frameSize();
    // Where these samples should start if capture never paused. At 16 kHz with base 1000, 320
    // samples consumed and 160 pending, that is 1030; with 320-sample frames a start up to 1050
    // continues the clock and 1051 restarts it.
    const qint64 expected = m_baseMs + (m_consumed + m_pending.size()) * 1000 / rate;
    if (!m_started || captureMs - expected > qint64(size) * 1000 / rate) {
        // First samples, or a gap (device change, stall): the clock starts again at this capture time.
        m_baseMs = captureMs - qint64(m_pending.size()) * 1000 / rate;
        // Leftover samples are encoded first, so the base lies before captureMs by their length
        // (80 samples at 16 kHz: 5 ms).
        m_consumed = 0;
        m_started = true;
    }
    const qsizetype had = m_pending.size();
    m_pending.resize(had + count);
    std::copy(samples, samples + count, m_pending.data() + had);
    qsizetype used = 0;
    while (m_pending.size() - used >= size) {
        // The codec may still hold a reference to the last frame's buffer, which must not be
        // overwritten.
        if (av_frame_make_writable(m_frame) < 0)
            break;
        const int16_t* in = m_pending.constData() + used;
        if (m_ctx->sample_fmt == AV_SAMPLE_FMT_FLT) {
            auto* f = reinterpret_cast<float*>(m_frame->data[0]);
            for (int i = 0; i < size; ++i)
                f[i] = in[i] / 32768.0f;
        } else {
            std::copy(in, in + size, reinterpret_cast<int16_t*>(m_frame->data[0]));
        }
        m_frame->pts = m_nextPts;
        m_times.emplace_back(m_nextPts, m_baseMs + m_consumed * 1000 / rate);
        // Advanced before the send, so a refused frame still takes up its time and the loop moves
        // on.
        m_nextPts += size;
        m_consumed += size;
        used += size;
        if (avcodec_send_frame(m_ctx, m_frame) < 0) {
            // No packet will come for this frame; its entry would shift the dates of later ones.
            m_times.pop_back();
            continue;
        }
        while (avcodec_receive_packet(m_ctx, m_packet) == 0) {
            // One packet per frame, behind its input by the codec's delay: date each by its own frame.
            const qint64 ms = m_times.empty() ? captureMs : m_times.front().second;
            if (!m_times.empty())
                m_times.pop_front();
            out.append({QByteArray(reinterpret_cast<const char*>(m_packet->data), m_packet->size), ms});
            av_packet_unref(m_packet);
        }
    }
    m_pending.remove(0, used);
    return out;
}

} // namespace brivo::media
