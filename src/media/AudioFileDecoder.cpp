/*
 * Decodes a whole MP3 held in memory into one PcmBuffer. A leading ID3v2 tag is skipped, the
 * parser cuts the rest into frames, and each decoded frame goes through the resampler into the
 * result. Reaching the duration limit is no error: decoding stops and what was produced so far is
 * returned.
 */
#include "media/AudioFileDecoder.h"
#include "media/MediaLog.h"

#include "media/AvHandles.h"
#include "media/PcmResampler.h"

#include <memory>

namespace brivo::media {

namespace {

// ID3v2: "ID3", version (2), flags (1), size (4 bytes of 7 bits), optional 10-byte footer.
qsizetype id3v2Length(const QByteArray& b) {
    if (b.size() < 10 || !b.startsWith("ID3"))
        return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData());
    // Each size byte carries 7 bits with the top bit clear. If one is set, this is not a valid tag
    // and nothing is skipped.
    if ((u[6] | u[7] | u[8] | u[9]) & 0x80)
        return 0;
    // For example, 00 00 02 01 means 2 * 128 + 1 = 257 bytes, or 267 with the 10-byte header.
    qsizetype size = (qsizetype(u[6]) << 21) | (qsizetype(u[7]) << 14) | (qsizetype(u[8]) << 7) | u[9];
    size += 10;
    if (u[5] & 0x10)
        size += 10;
    // A tag that claims more than the file holds leaves an empty input instead of a position past
    // the end.
    return std::min(size, b.size());
}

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
    AvParserPtr parser(av_parser_init(codec->id));
    AvCodecContextPtr ctx(avcodec_alloc_context3(codec));
    AvPacketPtr packet(av_packet_alloc());
    AvFramePtr frame(av_frame_alloc());
    if (!parser || !ctx || !packet || !frame || avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return fail(error, QStringLiteral("decoder setup failed"));

    // The parser may read past the end, so the input gets FFmpeg's padding.
    const qsizetype skip = id3v2Length(bytes);
    QByteArray input = bytes.mid(skip);
    // Measured before padding, so the parser is never given the zeros as data.
    const qsizetype dataSize = input.size();
    input.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));

    PcmBuffer out;
    PcmResampler resampler(out, kMaxDurationMs * kOutputSampleRate / 1000);
    // Returns false when decoding should stop, because the resampler refused a frame or is full.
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
        // The parser sets packet->data to memory the packet does not own, so parser and input have
        // to outlive the sends.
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
        // A null packet makes the decoder release the frames it still holds. This is skipped after
        // an early stop, when no more output is wanted.
        avcodec_send_packet(ctx.get(), nullptr);
        drain();
    }
    // Comes before the check below, so that any samples it adds still count.
    resampler.flush();
    if (out.samples.isEmpty())
        return fail(error, QStringLiteral("no audio frames"));
    return out;
}

} // namespace brivo::media
