/*
 * Turns captured pictures into coded frames with libavcodec. The constructor clamps the settings
 * and open() builds the codec context, without which encode() and flush() return nothing. Each
 * picture is copied or scaled into one reused frame, given a tick of the codec's clock and sent.
 * drain() then collects the packets that are ready and turns their ticks back into capture times
 * through m_times.
 */
#include "media/VideoEncoder.h"

#include "media/CodecTraits.h"
#include "media/MediaLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace brivo::media {

namespace {
constexpr int kDefaultBandwidth = 16384;

QString avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}
} // namespace

// Adding 49 before dividing by 99 rounds to the nearest step: quality 50 gives 31 - 1470 / 99 = 31
// - 14 = 17. Quality 0 is clamped to 1 and gives 31, so "unset" has to be told apart before
// calling.
int VideoEncoder::h263Quantiser(int quality) {
    const int q = qBound(1, quality, 100);
    return 31 - ((q - 1) * 29 + 49) / 99;
}

// Rounds like h263Quantiser, over a span of 33: quality 50 gives 51 - 1666 / 99 = 51 - 16 = 35.
int VideoEncoder::h264RateFactor(int quality) {
    const int q = qBound(1, quality, 100);
    return 51 - ((q - 1) * 33 + 49) / 99;
}

VideoEncoder::VideoEncoder(const VideoEncoderSettings& settings)
    : m_settings(settings) {
    // Clearing the low bit keeps the size even (321 becomes 320), because 4:2:0 chroma planes have
    // half the width and height.
    m_settings.width = qBound(16, m_settings.width & ~1, 1920);
    m_settings.height = qBound(16, m_settings.height & ~1, 1080);
    // At least 1, since drain() divides by it and it is the denominator of the time base.
    m_settings.fps = qBound(1, m_settings.fps, 60);
    m_settings.bandwidth = qMax(0, m_settings.bandwidth);
    m_settings.quality = qBound(0, m_settings.quality, 100);
}

// These calls accept null, so this also works when open() never ran or failed halfway.
VideoEncoder::~VideoEncoder() {
    sws_freeContext(m_scale);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_ctx);
}

bool VideoEncoder::open(QString* error) {
    const VideoCodecTraits& traits = VideoCodecTraits::of(m_settings.codec);
    const AVCodec* codec = avcodec_find_encoder_by_name(traits.encoder);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        qCWarning(lcVideoEncoder) << why;
        // Also sets m_ctx to null, so isOpen() turns false and encode() does nothing after a
        // failure.
        avcodec_free_context(&m_ctx);
        return false;
    };
    if (!codec)
        return fail(QStringLiteral("no %1 encoder in libavcodec").arg(traits.encoder));
    m_ctx = avcodec_alloc_context3(codec);
    m_ctx->width = m_settings.width;
    m_ctx->height = m_settings.height;
    m_ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    m_ctx->time_base = {1, m_settings.fps};
    m_ctx->framerate = {m_settings.fps, 1};
    // Counted in pictures: 30 fps and 2 seconds give a key frame at least every 60.
    m_ctx->gop_size = m_settings.fps * qMax(1, m_settings.keyFrameSeconds);
    m_ctx->max_b_frames = 0;
    m_ctx->thread_count = 1;
    m_ctx->bit_rate = 0; // libavcodec's default would otherwise hold the rate
    // The default applies only when both are 0; a quality alone leaves the bandwidth at 0, no
    // limit.
    const int bandwidth =
        m_settings.bandwidth > 0 || m_settings.quality > 0 ? m_settings.bandwidth : kDefaultBandwidth;
    traits.setUp(m_ctx, m_settings, bandwidth);
    if (const int rc = avcodec_open2(m_ctx, codec, nullptr); rc < 0)
        return fail(QStringLiteral("cannot open the video encoder: %1").arg(avError(rc)));
    if (traits.sequenceHeader) {
        // The extradata is read after avcodec_open2 because opening the encoder fills it in. The
        // byte array only borrows the context's memory.
        m_sequenceHeader = traits.sequenceHeader(
            QByteArray::fromRawData(reinterpret_cast<const char*>(m_ctx->extradata), m_ctx->extradata_size));
        if (m_sequenceHeader.isEmpty())
            return fail(QStringLiteral("the %1 encoder gave no parameter sets").arg(traits.encoder));
    }
    m_frame = av_frame_alloc();
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = m_settings.width;
    m_frame->height = m_settings.height;
    if (av_frame_get_buffer(m_frame, 0) < 0)
        return fail(QStringLiteral("out of memory"));
    m_packet = av_packet_alloc();
    return true;
}

QList<EncodedVideo> VideoEncoder::encode(const CaptureFrame& in, qint64 ms) {
    if (!m_ctx || !in.isValid())
        return {};
    // The codec may still hold a reference to the last picture's buffer; this gives the frame its
    // own buffer before it is overwritten.
    if (av_frame_make_writable(m_frame) < 0)
        return {};
    const uint8_t* src[3] = {in.y(), in.u(), in.v()};
    const int srcStride[3] = {in.width, in.chromaWidth(), in.chromaWidth()};
    if (in.width == m_settings.width && in.height == m_settings.height) {
        av_image_copy(m_frame->data, m_frame->linesize, src, srcStride, AV_PIX_FMT_YUV420P, in.width,
                      in.height);
    } else {
        // Keeps the scaler while the sizes stay the same and replaces it when they change, so the
        // result must be stored back.
        m_scale = sws_getCachedContext(m_scale, in.width, in.height, AV_PIX_FMT_YUV420P, m_settings.width,
                                       m_settings.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                       nullptr);
        if (!m_scale)
            return {};
        sws_scale(m_scale, src, srcStride, 0, in.height, m_frame->data, m_frame->linesize);
    }
    // The codec's clock ticks in frames; a picture that arrives early still gets the next tick.
    // Counted from the first picture: the H.263 rate control misjudges a clock far from zero.
    if (m_lastPts < 0)
        m_firstMs = ms;
    // Ticks must strictly rise. At 30 fps a picture 100 ms after the first gets tick 3; one at 110
    // ms also works out as 3 and is moved to 4.
    const qint64 pts = qMax(m_lastPts + 1, (ms - m_firstMs) * m_settings.fps / 1000);
    m_lastPts = pts;
    m_times.emplace_back(pts, ms);
    m_frame->pts = pts;
    m_frame->quality = m_ctx->global_quality; // the constant quantiser is read per picture
    m_frame->pict_type = m_forceKey ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    m_forceKey = false;
    if (const int rc = avcodec_send_frame(m_ctx, m_frame); rc < 0) {
        qCWarning(lcVideoEncoder) << "encoding failed:" << avError(rc);
        // The refused picture yields no packet, so its entry goes; its tick stays used.
        m_times.pop_back();
        return {};
    }
    return drain();
}

QList<EncodedVideo> VideoEncoder::flush() {
    if (!m_ctx)
        return {};
    // A null frame announces the end of the stream and makes the codec release what it still
    // holds; it takes no further pictures afterwards.
    avcodec_send_frame(m_ctx, nullptr);
    return drain();
}

QList<EncodedVideo> VideoEncoder::drain() {
    QList<EncodedVideo> out;
    while (avcodec_receive_packet(m_ctx, m_packet) == 0) {
        auto msOf = [&](qint64 pts) {
            for (const auto& [p, ms] : m_times)
                if (p == pts)
                    return ms;
            // Without an entry the time is rebuilt from the tick: tick 3 at 30 fps is 100 ms after
            // the first picture.
            return m_firstMs + pts * 1000 / m_settings.fps;
        };
        EncodedVideo v;
        const qint64 ptsMs = msOf(m_packet->pts);
        // Taking the smaller time keeps compositionMs from going negative.
        v.decodeMs = m_packet->dts == AV_NOPTS_VALUE ? ptsMs : qMin(ptsMs, msOf(m_packet->dts));
        v.compositionMs = int(ptsMs - v.decodeMs);
        v.keyFrame = m_packet->flags & AV_PKT_FLAG_KEY;
        // Borrows the packet's memory, so packetize has to run before av_packet_unref.
        const QByteArray raw =
            QByteArray::fromRawData(reinterpret_cast<const char*>(m_packet->data), m_packet->size);
        v.data = VideoCodecTraits::of(m_settings.codec).packetize(raw);
        // Times up to the oldest frame still inside the codec are no longer needed.
        while (!m_times.empty() &&
               m_times.front().first <=
                   qMin(m_packet->pts, m_packet->dts == AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts))
            m_times.pop_front();
        av_packet_unref(m_packet);
        if (!v.data.isEmpty())
            out.append(std::move(v));
    }
    return out;
}

} // namespace brivo::media
