/*
 * Turns FLV tag bodies back into pictures and samples with libavcodec, so that tests can examine
 * what was encoded. Both entry points read the codec from the first byte, open a Decoder when the
 * stream first allows it, strip the tag header and feed the rest, while a callback collects the
 * output. Bodies that are too short, H.264 pictures ahead of their sequence header and packets the
 * decoder refuses count as errors without ending the run.
 */
#include "CodecCheck.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace brivo::test {

namespace {
struct Decoder {
    AVCodecContext* ctx = nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~Decoder() {
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }
    bool open(AVCodecID id, const QByteArray& extradata = {}, int rate = 0) {
        ctx = avcodec_alloc_context3(avcodec_find_decoder(id));
        if (!extradata.isEmpty()) {
            // libavcodec frees extradata together with the context, so it must come from its own
            // allocator. The zeroed padding is there because bitstream readers may read past the
            // end.
            ctx->extradata =
                static_cast<uint8_t*>(av_mallocz(size_t(extradata.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
            memcpy(ctx->extradata, extradata.constData(), size_t(extradata.size()));
            ctx->extradata_size = int(extradata.size());
        }
        if (rate) {
            ctx->sample_rate = rate;
            av_channel_layout_default(&ctx->ch_layout, 1);
        }
        return avcodec_open2(ctx, ctx->codec, nullptr) == 0;
    }
    // Returns 1 if the packet was refused, else 0. The next receive call reuses the frame, so
    // onFrame has to copy what it keeps.
    template <typename F>
    int feed(const QByteArray& data, F&& onFrame) {
        pkt->data = reinterpret_cast<uint8_t*>(const_cast<char*>(data.constData()));
        pkt->size = int(data.size());
        int errors = avcodec_send_packet(ctx, pkt) < 0 ? 1 : 0;
        while (avcodec_receive_frame(ctx, frame) == 0)
            onFrame(frame);
        return errors;
    }
};
} // namespace

DecodedPictures decodeVideoPayloads(const QList<QByteArray>& payloads) {
    DecodedPictures out;
    Decoder d;
    bool opened = false;
    auto onFrame = [&](AVFrame* f) {
        out.sizes.append(QSize(f->width, f->height));
        out.stamps.push_back(media::TestPattern::readStamp(f->data[0], f->width, f->height, f->linesize[0]));
    };
    for (const QByteArray& p : payloads) {
        if (p.isEmpty()) {
            ++out.errors;
            continue;
        }
        const int codec = p[0] & 0x0F;
        if (codec == 7) {
            if (p.size() < 5) {
                ++out.errors;
                continue;
            }
            // Packet type 0 carries the decoder configuration, which becomes extradata. The five
            // bytes skipped are frame type with codec, packet type and a 3-byte composition time.
            if (p[1] == 0) {
                opened = d.open(AV_CODEC_ID_H264, p.mid(5));
                continue;
            }
            if (opened)
                out.errors += d.feed(p.mid(5), onFrame);
            else
                ++out.errors;
        } else {
            if (!opened)
                opened = d.open(AV_CODEC_ID_FLV1);
            out.errors += d.feed(p.mid(1), onFrame);
        }
    }
    return out;
}

std::vector<int16_t> decodeAudioPayloads(const QList<QByteArray>& payloads, int* rate, int* errors) {
    std::vector<int16_t> out;
    Decoder d;
    bool opened = false;
    int bad = 0;
    for (const QByteArray& p : payloads) {
        if (p.size() < 2) {
            ++bad;
            continue;
        }
        // Without the cast a signed char would extend its sign, and 0xB2 would not give 11.
        // Formats 11, 4 and 5 imply their rate; otherwise bits 2 and 3 index the table, so 0x66
        // picks entry 1, 11025.
        const int format = quint8(p[0]) >> 4;
        if (!opened) {
            static constexpr int rates[] = {5512, 11025, 22050, 44100};
            const int r = format == 11 || format == 4 ? 16000 : format == 5 ? 8000 : rates[(p[0] >> 2) & 3];
            opened = d.open(format == 11 ? AV_CODEC_ID_SPEEX : AV_CODEC_ID_NELLYMOSER, {}, r);
            *rate = r;
        }
        bad += d.feed(p.mid(1), [&](AVFrame* f) {
            for (int i = 0; i < f->nb_samples; ++i) {
                // Full scale 1.0 becomes 32768, one more than int16_t holds, hence the clamp.
                if (f->format == AV_SAMPLE_FMT_FLT || f->format == AV_SAMPLE_FMT_FLTP)
                    out.push_back(int16_t(
                        qBound(-32768.f, reinterpret_cast<float*>(f->data[0])[i] * 32768.f, 32767.f)));
                else
                    out.push_back(reinterpret_cast<int16_t*>(f->data[0])[i]);
            }
        });
    }
    if (errors)
        *errors = bad;
    return out;
}

} // namespace brivo::test
