#include "media/AudioFileDecoder.h"
#include "media/MediaLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace brivo::media {

namespace {

struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ParserDeleter {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// ID3v2: "ID3", version (2), flags (1), size (4 bytes of 7 bits), optional 10-byte footer.
qsizetype id3v2Length(const QByteArray& b) {
    if (b.size() < 10 || !b.startsWith("ID3"))
        return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData());
    if ((u[6] | u[7] | u[8] | u[9]) & 0x80)
        return 0;
    qsizetype size = (qsizetype(u[6]) << 21) | (qsizetype(u[7]) << 14) | (qsizetype(u[8]) << 7) | u[9];
    size += 10;
    if (u[5] & 0x10)
        size += 10;
    return std::min(size, b.size());
}

// Converts decoded frames to the output format, following format changes mid-stream.
class Resampler {
public:
    explicit Resampler(PcmBuffer& out)
        : m_out(out) {}
    ~Resampler() { av_channel_layout_uninit(&m_layout); }
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    bool push(const AVFrame* frame) {
        if (!ensure(frame))
            return false;
        return convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    }

    void flush() {
        if (m_swr)
            convert(nullptr, 0);
    }

    bool full() const { return m_out.frameCount() >= kMaxFrames; }

private:
    static constexpr qint64 kMaxFrames = AudioFileDecoder::kMaxDurationMs * kOutputSampleRate / 1000;

    bool ensure(const AVFrame* f) {
        if (m_swr && f->sample_rate == m_rate && f->format == m_format &&
            av_channel_layout_compare(&f->ch_layout, &m_layout) == 0)
            return true;
        flush();
        m_swr.reset();
        av_channel_layout_uninit(&m_layout);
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

    bool convert(const uint8_t** in, int inFrames) {
        const int capacity = swr_get_out_samples(m_swr.get(), inFrames);
        if (capacity <= 0)
            return true;
        const qint64 start = m_out.samples.size();
        m_out.samples.resize(start + qint64(capacity) * kOutputChannels);
        auto* dst = reinterpret_cast<uint8_t*>(m_out.samples.data() + start);
        const int got = swr_convert(m_swr.get(), &dst, capacity, in, inFrames);
        m_out.samples.resize(start + qint64(std::max(got, 0)) * kOutputChannels);
        if (m_out.frameCount() > kMaxFrames)
            m_out.samples.resize(kMaxFrames * kOutputChannels);
        return got >= 0;
    }

    PcmBuffer& m_out;
    std::unique_ptr<SwrContext, SwrDeleter> m_swr;
    AVChannelLayout m_layout{};
    int m_rate = 0;
    int m_format = -1;
};

std::optional<PcmBuffer> fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    qCInfo(lcAudioFileDecoder) << "decode failed:" << why;
    return std::nullopt;
}

} // namespace

std::optional<PcmBuffer> AudioFileDecoder::decodeMp3(const QByteArray& bytes, QString* error) {
    if (bytes.size() > kMaxInputBytes)
        return fail(error, QStringLiteral("file too large"));
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MP3);
    if (!codec)
        return fail(error, QStringLiteral("no mp3 decoder"));
    std::unique_ptr<AVCodecParserContext, ParserDeleter> parser(av_parser_init(codec->id));
    std::unique_ptr<AVCodecContext, CodecContextDeleter> ctx(avcodec_alloc_context3(codec));
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!parser || !ctx || !packet || !frame || avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return fail(error, QStringLiteral("decoder setup failed"));

    // The parser may read past the end, so the input gets FFmpeg's padding.
    const qsizetype skip = id3v2Length(bytes);
    QByteArray input = bytes.mid(skip);
    const qsizetype dataSize = input.size();
    input.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));

    PcmBuffer out;
    Resampler resampler(out);
    auto drain = [&]() -> bool {
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            const bool ok = resampler.push(frame.get());
            av_frame_unref(frame.get());
            if (!ok || resampler.full())
                return false;
        }
        return true;
    };

    const auto* data = reinterpret_cast<const uint8_t*>(input.constData());
    qsizetype left = dataSize;
    bool go = true;
    while (go) {
        const int used = av_parser_parse2(parser.get(), ctx.get(), &packet->data, &packet->size, data,
                                          int(left), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0)
            break;
        data += used;
        left -= used;
        if (packet->size > 0) {
            // A corrupt frame is skipped; the decoder resynchronises on the next one.
            if (avcodec_send_packet(ctx.get(), packet.get()) == 0)
                go = drain();
        } else if (left <= 0 || used == 0) {
            break; // flushed (called with no data) and empty, or stuck: nothing more comes
        }
    }
    if (go) {
        avcodec_send_packet(ctx.get(), nullptr);
        drain();
    }
    resampler.flush();
    if (out.samples.isEmpty())
        return fail(error, QStringLiteral("no audio frames"));
    return out;
}

} // namespace brivo::media
