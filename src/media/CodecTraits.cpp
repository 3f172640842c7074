/*
 * Keeps two constant tables, one row per codec, holding the encoder set-up functions, FLV framing
 * and metadata numbers. A caller finds a row through the lookups here or in the header, then calls
 * its function pointers: set-up on an allocated context before it is opened, the sequence header
 * from the extradata afterwards, and the packet functions for each coded packet. No mutable state
 * is shared.
 */
#include "media/CodecTraits.h"

#include "media/AvcPacketizer.h"
#include "media/FlvPayloadWriter.h"

#include <QString>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace brivo::media {

namespace {

// Building from pointer and size forces a deep copy; returning raw itself could still refer to
// libavcodec's buffer.
QByteArray copied(const QByteArray& raw) {
    return QByteArray(raw.constData(), raw.size());
}

// Sorenson H.263 through libavcodec's flv encoder: a constant quantiser for a quality alone, else
// the bit rate with the quality's quantiser as its ceiling.
void setUpSorenson(AVCodecContext* ctx, const VideoEncoderSettings& s, int bandwidth) {
    if (s.quality > 0 && bandwidth == 0) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * VideoEncoder::h263Quantiser(s.quality);
        return;
    }
    // Bytes to bits, widened before multiplying: 16000 bytes/s becomes 128000 bit/s.
    ctx->bit_rate = qint64(bandwidth) * 8;
    ctx->bit_rate_tolerance = int(ctx->bit_rate);
    if (s.quality > 0)
        ctx->qmax = VideoEncoder::h263Quantiser(s.quality);
}

// H.264 through libx264, baseline with zero latency; parameter sets in the extradata, for the
// sequence header.
void setUpAvc(AVCodecContext* ctx, const VideoEncoderSettings& s, int bandwidth) {
    // Without this flag libx264 leaves the extradata empty and writes the parameter sets into the
    // stream, so avcSequenceHeader would have nothing to work from.
    ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(ctx->priv_data, "preset", "veryfast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(ctx->priv_data, "profile", "baseline", 0);
    if (s.quality > 0)
        av_opt_set_double(ctx->priv_data, "crf", VideoEncoder::h264RateFactor(s.quality), 0);
    // With a quality set as well, the rate factor still steers and these limits cap it; the buffer
    // holds one second at the maximum rate.
    if (bandwidth > 0) {
        ctx->bit_rate = qint64(bandwidth) * 8;
        ctx->rc_max_rate = ctx->bit_rate;
        ctx->rc_buffer_size = int(ctx->bit_rate);
    }
}

QByteArray avcSequenceHeader(const QByteArray& extradata) {
    const QByteArray record = AvcPacketizer::configurationRecord(extradata);
    return record.isEmpty() ? QByteArray() : FlvPayloadWriter::avcSequenceHeader(record);
}

// Rows are filled by position, so their order must follow the struct's fields; the lambdas capture
// nothing because they become plain function pointers.
constexpr VideoCodecTraits kVideo[] = {
    // The first is what a site that names no codec (or an unknown one) gets.
    {VideoCodec::SorensonH263, "flv1", "flv", 2, setUpSorenson, nullptr, copied,
     [](const EncodedVideo& f) {
         return FlvPayloadWriter::sorenson(f.keyFrame, f.data);
     }},
    {VideoCodec::H264, "h264", "libx264", 7, setUpAvc, avcSequenceHeader, AvcPacketizer::lengthPrefixed,
     [](const EncodedVideo& f) {
         return FlvPayloadWriter::avcNalUnits(f.keyFrame, f.compositionMs, f.data);
     }},
};

// FLV sound formats.
constexpr quint8 kSpeexFormat = 11;
constexpr quint8 kNelly16k = 4, kNelly8k = 5, kNelly = 6;

void setUpSpeex(AVCodecContext* ctx, const AudioEncoderSettings& s) {
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    av_opt_set_int(ctx->priv_data, "cbr_quality", s.quality, 0);
    av_opt_set_int(ctx->priv_data, "frames_per_packet", 1, 0);
}

void setUpNellymoser(AVCodecContext* ctx, const AudioEncoderSettings&) {
    ctx->sample_fmt = AV_SAMPLE_FMT_FLT;
}

// Formats 4 and 5 imply their rate, so only the general format needs the rate field, as for 22050
// Hz.
quint8 nellymoserHeader(int rate) {
    if (rate == 16000)
        return FlvPayloadWriter::soundHeader(kNelly16k);
    if (rate == 8000)
        return FlvPayloadWriter::soundHeader(kNelly8k);
    return FlvPayloadWriter::soundHeader(kNelly, FlvPayloadWriter::rateField(rate));
}

constexpr AudioCodecTraits kAudio[] = {
    // Speex is always 16 kHz wideband, whatever the header's rate field says.
    {AudioCodec::Speex, "speex", 0, "audio_quality", 6,
     [](double q) {
         return AudioEncoderSettings{AudioCodec::Speex, 16000, int(qBound(0.0, q, 10.0))};
     },
     "libspeex", setUpSpeex, [](int) { return 16000; },
     [](int) { return FlvPayloadWriter::soundHeader(kSpeexFormat); }, kSpeexFormat,
     [](int, int quality) {
         return 8.0 + 2.0 * quality;
     }},
    // Nellymoser at 16 bits a sample through 1:16 coding.
    {AudioCodec::Nellymoser, "nellymoser", 1, "audio_quality_nellymoser", 8,
     [](double kHz) {
         // Bounding before the cast keeps the result within int; this is still the asked rate,
         // which the sampleRate entry rounds to a supported one.
         return AudioEncoderSettings{AudioCodec::Nellymoser, int(qBound(0.0, kHz, 1000.0) * 1000), 0};
     },
     "nellymoser", setUpNellymoser, [](int rate) { return nellymoserRate(rate / 1000.0); }, nellymoserHeader,
     kNelly,
     [](int rate, int) {
         // 16 bits a sample coded 1:16 leave one bit each, so 16000 Hz gives 16 kbit/s.
         return rate / 1000.0;
     }},
};

} // namespace

// The strict comparison keeps the lower rate on a tie; 12 kHz gives 11025, and anything above the
// table gives 44100.
int nellymoserRate(double kHz) {
    static constexpr int rates[] = {8000, 11025, 16000, 22050, 44100};
    int best = rates[0];
    for (int r : rates)
        if (std::abs(r - kHz * 1000) < std::abs(best - kHz * 1000))
            best = r;
    return best;
}

std::span<const VideoCodecTraits> VideoCodecTraits::all() {
    return kVideo;
}

std::span<const AudioCodecTraits> AudioCodecTraits::all() {
    return kAudio;
}

const AudioCodecTraits* AudioCodecTraits::ofSiteType(int siteType) {
    for (const AudioCodecTraits& t : kAudio)
        if (t.siteType == siteType)
            return &t;
    // Unlike of(), which falls back to the first row, an unknown type gives null, so callers must
    // check.
    return nullptr;
}

} // namespace brivo::media
