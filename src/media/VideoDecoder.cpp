/*
 * Turns FLV video bodies into packed planar YUV 4:2:0 pictures with libavcodec. decode() parses a
 * body, hands sequence headers and codec changes to open(), sends coded data as one packet and
 * passes what comes back to toFrame(), which copies or converts the planes. A rejected body or a
 * decode error goes through fail(), which makes decode() skip frames until the decoder accepts a
 * key frame. The codec id, AVC configuration and key frame flag carry over between calls, so
 * bodies must arrive in stream order.
 */
#include "media/VideoDecoder.h"
#include "media/PlaybackLog.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>

namespace brivo::media {

namespace {

// An unlisted id becomes AV_CODEC_ID_NONE, for which libavcodec finds no decoder, so open()
// reports it.
AVCodecID codecFor(quint8 flvCodec) {
    switch (flvCodec) {
    case FlvVideoPacket::SorensonH263:
        return AV_CODEC_ID_FLV1;
    case FlvVideoPacket::ScreenVideo:
        return AV_CODEC_ID_FLASHSV;
    case FlvVideoPacket::Vp6:
        return AV_CODEC_ID_VP6F;
    case FlvVideoPacket::Vp6Alpha:
        return AV_CODEC_ID_VP6A;
    case FlvVideoPacket::ScreenVideo2:
        return AV_CODEC_ID_FLASHSV2;
    case FlvVideoPacket::Avc:
        return AV_CODEC_ID_H264;
    default:
        return AV_CODEC_ID_NONE;
    }
}

// Must run before avcodec_open2(), which reads the extradata. The bytes come from av_mallocz()
// because the context frees them itself, and the zeroed tail is the padding libavcodec requires.
bool setExtradata(AVCodecContext* ctx, const QByteArray& bytes) {
    av_freep(&ctx->extradata);
    ctx->extradata_size = 0;
    if (bytes.isEmpty())
        return true;
    ctx->extradata = static_cast<uint8_t*>(av_mallocz(size_t(bytes.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!ctx->extradata)
        return false;
    std::memcpy(ctx->extradata, bytes.constData(), size_t(bytes.size()));
    ctx->extradata_size = int(bytes.size());
    return true;
}

// Goes row by row because a decoder's rows may be longer than the picture is wide, while the
// destination is packed.
void copyPlane(uchar* dst, int dstWidth, const uint8_t* src, int srcStride, int rows) {
    for (int r = 0; r < rows; ++r)
        std::memcpy(dst + qsizetype(r) * dstWidth, src + qsizetype(r) * srcStride, size_t(dstWidth));
}

} // namespace

VideoDecoder::VideoDecoder()
    : m_packet(av_packet_alloc())
    , m_frame(av_frame_alloc()) {}

VideoDecoder::~VideoDecoder() = default;

// Counts each failure but logs just the first in this object's lifetime, since the flag is not
// reset on reopening.
void VideoDecoder::fail(const QString& why) {
    ++m_errors;
    m_needKeyFrame = true;
    if (!m_loggedFailure) {
        m_loggedFailure = true; // a broken stream would otherwise log every frame
        qCInfo(lcVideoDecoder).noquote() << "video not shown:" << why;
    }
}

bool VideoDecoder::open(const FlvVideoPacket& p) {
    m_ctx.reset();
    m_sws.reset();
    // Recorded before anything can fail, so later frames of an unsupported codec do not reopen it
    // each time; they end at the missing context check in decode().
    m_codecId = p.codecId;
    m_needKeyFrame = true;
    const AVCodec* codec = avcodec_find_decoder(codecFor(p.codecId));
    if (!codec) {
        m_codecName.clear();
        fail(QStringLiteral("no decoder for video codec %1").arg(p.codecId));
        return false;
    }
    m_codecName = QString::fromLatin1(avcodec_get_name(codec->id));
    m_ctx.reset(avcodec_alloc_context3(codec));
    if (!m_ctx)
        return false;
    m_ctx->thread_count = 1; // frame threads would hold pictures back
    m_ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    m_ctx->max_pixels = kMaxPixels;
    // decode() stores the new configuration before it calls open(). VP6 gets one byte of
    // extradata, the crop adjustment, which decode() later updates in place.
    if (p.codecId == FlvVideoPacket::Avc)
        setExtradata(m_ctx.get(), m_avcConfig);
    else if (p.codecId == FlvVideoPacket::Vp6 || p.codecId == FlvVideoPacket::Vp6Alpha)
        setExtradata(m_ctx.get(), QByteArray(1, char(p.vp6Adjustment)));
    if (avcodec_open2(m_ctx.get(), codec, nullptr) < 0) {
        m_ctx.reset();
        fail(QStringLiteral("cannot open %1").arg(m_codecName));
        return false;
    }
    return true;
}

QList<DecodedVideoFrame> VideoDecoder::decode(quint32 timestamp, QByteArrayView payload) {
    QList<DecodedVideoFrame> out;
    QString why;
    const auto p = FlvPayloadReader::readVideo(payload, &why);
    if (!p) {
        fail(why);
        return out;
    }
    if (p->kind == FlvVideoPacket::Kind::Command || p->kind == FlvVideoPacket::Kind::EndOfSequence)
        return out;
    if (p->kind == FlvVideoPacket::Kind::SequenceHeader) {
        // A repeated, identical header leaves a working decoder alone; reopening would drop its
        // reference pictures and blank the video until the next key frame.
        if (p->data != m_avcConfig || m_codecId != p->codecId || !m_ctx) {
            m_avcConfig = p->data;
            open(*p);
        }
        return out;
    }
    // The codec changed without a sequence header. Leaving AVC forgets its configuration, so a
    // later return to AVC needs a new header.
    if (p->codecId != m_codecId) {
        if (p->codecId != FlvVideoPacket::Avc)
            m_avcConfig.clear();
        if (!open(*p))
            return out;
    }
    if (!m_ctx) {
        fail(QStringLiteral("no working decoder"));
        return out;
    }
    if (p->codecId == FlvVideoPacket::Avc && m_avcConfig.isEmpty()) {
        fail(QStringLiteral("AVC frame before its sequence header"));
        return out;
    }
    // Skipped silently: waiting for a key frame is not counted as an error.
    if (m_needKeyFrame && !p->isKeyFrame())
        return out;
    if (m_ctx->extradata_size == 1)
        m_ctx->extradata[0] = p->vp6Adjustment; // the crop may change from frame to frame

    // libavcodec may read past the end, so the input gets its padding.
    QByteArray padded = p->data;
    // Taken before the padding is appended, so the decoder does not treat the zeros as coded data.
    const int size = int(padded.size());
    padded.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
    av_packet_unref(m_packet.get());
    m_packet->data = reinterpret_cast<uint8_t*>(padded.data());
    m_packet->size = size;
    // FLV tags carry decode time, and the composition offset leads to display time: 1000 with an
    // offset of 40 is shown at 1040.
    m_packet->pts = qint64(timestamp) + p->compositionTime;
    m_packet->dts = timestamp;
    m_packet->flags = p->isKeyFrame() ? AV_PKT_FLAG_KEY : 0;
    if (avcodec_send_packet(m_ctx.get(), m_packet.get()) < 0) {
        // The packet only borrowed the local buffer, so its pointer is cleared on both paths
        // before that buffer goes away.
        m_packet->data = nullptr;
        m_packet->size = 0;
        avcodec_flush_buffers(m_ctx.get());
        fail(QStringLiteral("%1 data is corrupt").arg(m_codecName));
        return out;
    }
    m_packet->data = nullptr;
    m_packet->size = 0;
    // Cleared once the decoder has taken the key frame; an error while receiving below sets it
    // again through fail().
    if (p->isKeyFrame())
        m_needKeyFrame = false;
    for (;;) {
        const int r = avcodec_receive_frame(m_ctx.get(), m_frame.get());
        // EAGAIN means the decoder wants more input, the normal end of this loop.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0) {
            avcodec_flush_buffers(m_ctx.get());
            fail(QStringLiteral("%1 data is corrupt").arg(m_codecName));
            break;
        }
        DecodedVideoFrame frame;
        const qint64 pts = m_frame->best_effort_timestamp;
        frame.timestamp = pts == AV_NOPTS_VALUE ? timestamp : quint32(pts);
        frame.keyFrame = m_frame->key_frame != 0;
        frame.codec = m_codecName;
        if (toFrame(m_frame.get(), frame))
            out.append(std::move(frame));
        av_frame_unref(m_frame.get());
    }
    return out;
}

bool VideoDecoder::toFrame(const AVFrame* f, DecodedVideoFrame& out) {
    // The product is formed in 64 bits so that large dimensions cannot overflow before the
    // comparison.
    if (f->width <= 0 || f->height <= 0 || qint64(f->width) * f->height > kMaxPixels)
        return false;
    out.width = f->width;
    out.height = f->height;
    const int cw = out.chromaWidth(), ch = out.chromaHeight();
    // Y, U and V lie back to back without row padding: 320 x 240 with 160 x 120 chroma takes 76800
    // + 2 * 19200 = 115200 bytes.
    out.data.resize(qsizetype(out.width) * out.height + 2 * qsizetype(cw) * ch);
    auto* y = reinterpret_cast<uchar*>(out.data.data());
    uchar* u = y + qsizetype(out.width) * out.height;
    uchar* v = u + qsizetype(cw) * ch;
    const auto format = AVPixelFormat(f->format);
    // The alpha plane of YUVA420P is left out, as its first three planes match YUV420P.
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVA420P) {
        // Already the shape the video sink takes: copy, no conversion.
        copyPlane(y, out.width, f->data[0], f->linesize[0], out.height);
        copyPlane(u, cw, f->data[1], f->linesize[1], ch);
        copyPlane(v, cw, f->data[2], f->linesize[2], ch);
        return true;
    }
    // Screen video comes as RGB; the sink still gets one format.
    m_sws.reset(sws_getCachedContext(m_sws.release(), f->width, f->height, format, f->width, f->height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    // The old scaler was released into the call above, which reuses or frees it, so nothing is
    // left to clean up here.
    if (!m_sws)
        return false;
    uint8_t* dst[4] = {y, u, v, nullptr};
    const int dstStride[4] = {out.width, cw, cw, 0};
    return sws_scale(m_sws.get(), f->data, f->linesize, 0, f->height, dst, dstStride) > 0;
}

} // namespace brivo::media
