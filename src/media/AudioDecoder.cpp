/*
 * Turns FLV audio tag bodies into PCM, one body per decode() call. Each body is parsed, and the
 * codec is reopened when format, rate, channels or sample width differ from the last setup. The
 * data then goes to libavcodec, whole or cut into frames by the MP3 parser, and the resampler
 * collects the output in m_pending, which is moved out as the result. The AAC configuration
 * arrives in a body of its own and is kept for later opens.
 */
#include "media/AudioDecoder.h"
#include "media/PcmResampler.h"
#include "media/PlaybackLog.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <cstring>

namespace brivo::media {

namespace {

AVCodecID codecFor(const FlvAudioPacket& p) {
    switch (p.format) {
    case FlvAudioPacket::PcmPlatform:
        // Format 0 is whatever the publisher's machine used; we read it as big-endian, the
        // order format 3 cannot say.
        return p.bitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16BE;
    case FlvAudioPacket::PcmLittleEndian:
        // Eight-bit samples have no byte order, so both PCM formats share the unsigned 8-bit
        // decoder.
        return p.bitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
    case FlvAudioPacket::Adpcm:
        return AV_CODEC_ID_ADPCM_SWF;
    case FlvAudioPacket::Mp3:
    case FlvAudioPacket::Mp3_8k:
        return AV_CODEC_ID_MP3;
    case FlvAudioPacket::Nellymoser16k:
    case FlvAudioPacket::Nellymoser8k:
    case FlvAudioPacket::Nellymoser:
        return AV_CODEC_ID_NELLYMOSER;
    case FlvAudioPacket::G711ALaw:
        return AV_CODEC_ID_PCM_ALAW;
    case FlvAudioPacket::G711MuLaw:
        return AV_CODEC_ID_PCM_MULAW;
    case FlvAudioPacket::Aac:
        return AV_CODEC_ID_AAC;
    case FlvAudioPacket::Speex:
        return AV_CODEC_ID_SPEEX;
    // No decoder exists for this id, so open() reports the format as unsupported.
    default:
        return AV_CODEC_ID_NONE;
    }
}

} // namespace

AudioDecoder::AudioDecoder()
    : m_packet(av_packet_alloc())
    , m_frame(av_frame_alloc()) {}

AudioDecoder::~AudioDecoder() = default;

// Every failure is counted, but only the first in the object's lifetime is logged, so a long run
// of bad bodies cannot flood the log.
void AudioDecoder::fail(const QString& why) {
    ++m_errors;
    if (!m_loggedFailure) {
        m_loggedFailure = true;
        qCInfo(lcAudioDecoder).noquote() << "audio not played:" << why;
    }
}

bool AudioDecoder::open(const FlvAudioPacket& p, const Setup& setup) {
    // Dropping the old context first means a failed open leaves m_ctx null, which makes decode()
    // try again on the next body.
    m_ctx.reset();
    m_parser.reset();
    // The resampler keeps its filter state across bodies, so it lives as long as the format.
    m_resampler = std::make_unique<PcmResampler>(m_pending, kMaxFramesPerBody);
    m_setup = setup;
    m_rate = p.sampleRate;
    const AVCodecID id = codecFor(p);
    // The Speex library decodes several frames per body; the built-in decoder is the fallback.
    const AVCodec* codec = id == AV_CODEC_ID_SPEEX ? avcodec_find_decoder_by_name("libspeex") : nullptr;
    if (!codec)
        codec = avcodec_find_decoder(id);
    if (!codec) {
        m_codecName.clear();
        fail(QStringLiteral("no decoder for audio format %1").arg(p.format));
        return false;
    }
    m_codecName = QString::fromLatin1(avcodec_get_name(codec->id));
    m_ctx.reset(avcodec_alloc_context3(codec));
    if (!m_ctx)
        return false;
    m_ctx->sample_rate = p.sampleRate;
    av_channel_layout_default(&m_ctx->ch_layout, p.channels);
    // SWF ADPCM is coded at up to 5 bits but opened as 4, whatever sample width the body names.
    m_ctx->bits_per_coded_sample = id == AV_CODEC_ID_ADPCM_SWF ? 4 : p.bitsPerSample;
    if (id == AV_CODEC_ID_AAC && !m_aacConfig.isEmpty()) {
        // libavcodec frees extradata along with the context, so it has to come from the av_malloc
        // family. The zeroed padding is there because its bit readers may run past the end.
        m_ctx->extradata =
            static_cast<uint8_t*>(av_mallocz(size_t(m_aacConfig.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (m_ctx->extradata) {
            std::memcpy(m_ctx->extradata, m_aacConfig.constData(), size_t(m_aacConfig.size()));
            m_ctx->extradata_size = int(m_aacConfig.size());
        }
    }
    if (avcodec_open2(m_ctx.get(), codec, nullptr) < 0) {
        m_ctx.reset();
        fail(QStringLiteral("cannot open %1").arg(m_codecName));
        return false;
    }
    if (id == AV_CODEC_ID_MP3)
        m_parser.reset(av_parser_init(AV_CODEC_ID_MP3)); // a body may hold several MP3 frames
    return true;
}

PcmBuffer AudioDecoder::decode(QByteArrayView payload) {
    PcmBuffer out;
    QString why;
    const auto p = FlvPayloadReader::readAudio(payload, &why);
    if (!p) {
        fail(why);
        return out;
    }
    const Setup setup{p->format, p->sampleRate, p->channels, p->bitsPerSample};
    if (p->aacSequenceHeader) {
        // A repeated sequence header with the same configuration keeps the running decoder and its
        // state; only a real change reopens it.
        if (p->data != m_aacConfig || !m_ctx || !(setup == m_setup)) {
            m_aacConfig = p->data;
            open(*p, setup);
        }
        return out;
    }
    if (!m_ctx || !(setup == m_setup)) {
        // Leaving AAC forgets its configuration, so a later AAC stream cannot be opened with an
        // outdated one.
        if (p->format != FlvAudioPacket::Aac)
            m_aacConfig.clear();
        if (!open(*p, setup))
            return out;
    }
    // A body without data is no error and gives no samples, though it may have reopened the
    // decoder above.
    if (p->data.isEmpty())
        return out;

    PcmResampler& resampler = *m_resampler;
    bool broken = false;
    auto sendAndDrain = [&](const uint8_t* data, int size) {
        av_packet_unref(m_packet.get());
        // The packet only borrows these bytes. The pointer is cleared right after the send so that
        // m_packet never refers to a buffer that is gone once decode() returns.
        m_packet->data = const_cast<uint8_t*>(data);
        m_packet->size = size;
        const int sent = avcodec_send_packet(m_ctx.get(), m_packet.get());
        m_packet->data = nullptr;
        m_packet->size = 0;
        if (sent < 0) {
            broken = true;
            return;
        }
        // Frames are still received when the resampler is full, and then discarded; otherwise they
        // would stay queued in the decoder and turn up in the next body's output.
        while (avcodec_receive_frame(m_ctx.get(), m_frame.get()) == 0) {
            if (!resampler.full() && !resampler.push(m_frame.get()))
                broken = true;
            av_frame_unref(m_frame.get());
        }
    };

    QByteArray padded = p->data;
    // Taken before the padding is appended, so the zeros are never decoded as audio.
    const int size = int(padded.size());
    padded.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
    const auto* data = reinterpret_cast<const uint8_t*>(padded.constData());
    if (m_parser) {
        int left = size;
        while (left > 0) {
            uint8_t* frame = nullptr;
            int frameSize = 0;
            const int used = av_parser_parse2(m_parser.get(), m_ctx.get(), &frame, &frameSize, data, left,
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            // With neither input used nor a frame returned, another round would change nothing and
            // the loop would never end.
            if (used <= 0 && frameSize == 0)
                break;
            data += std::max(used, 0);
            left -= std::max(used, 0);
            if (frameSize > 0)
                sendAndDrain(frame, frameSize);
        }
    } else {
        sendAndDrain(data, size);
    }
    out = std::move(m_pending);
    // The resampler goes on writing to this same object, so it has to be a valid empty buffer
    // again before the next body.
    m_pending = PcmBuffer{};
    if (broken) {
        // Resets the decoder so that damage does not carry over into the next body. Samples that
        // did decode are still returned, and the body counts as one error however many frames
        // failed.
        avcodec_flush_buffers(m_ctx.get());
        fail(QStringLiteral("%1 data is corrupt").arg(m_codecName));
    }
    return out;
}

} // namespace brivo::media
