#pragma once

#include "media/AudioEncoder.h"
#include "media/MediaCodecs.h"
#include "media/VideoEncoder.h"

#include <QByteArray>
#include <QLatin1String>
#include <QStringView>
#include <span>

struct AVCodecContext;

namespace brivo::media {

namespace detail {
template <class Traits, class Codec>
const Traits& byCodec(std::span<const Traits> all, Codec codec) {
    for (const Traits& t : all)
        if (t.codec == codec)
            return t;
    return all.front();
}

// Case and surrounding spaces do not count.
template <class Traits>
const Traits* byName(std::span<const Traits> all, QStringView name) {
    const QStringView wanted = name.trimmed();
    for (const Traits& t : all)
        if (wanted.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}
} // namespace detail

/// Everything that differs between the video codecs a publisher sends; the encoder, the FLV writer,
/// the publisher's metadata and the site's choice all read it from here.
struct VideoCodecTraits {
    VideoCodec codec;
    /// What the site's video_codec and the command line call it.
    const char* name;
    /// The libavcodec encoder.
    const char* encoder;
    /// FLV codec id (the video tag's low nibble, metadata's videocodecid).
    quint8 flvId;
    /// Codec options and rate control on an allocated context; bandwidth is what the settings
    /// resolved to (bytes per second, 0: none).
    void (*setUp)(AVCodecContext* context, const VideoEncoderSettings& settings, int bandwidth);
    /// The FLV body sent before the first frame from the opened encoder's extradata; empty when it
    /// has none to give. Null for a codec without a sequence header.
    QByteArray (*sequenceHeader)(const QByteArray& extradata);
    /// A coded packet as EncodedVideo carries it (raw is borrowed from libavcodec: copy it).
    QByteArray (*packetize)(const QByteArray& raw);
    /// The FLV body of a coded frame.
    QByteArray (*payload)(const EncodedVideo& frame);

    static std::span<const VideoCodecTraits> all();
    static const VideoCodecTraits& of(VideoCodec codec) { return detail::byCodec(all(), codec); }
    /// The codec of that name (case and surrounding spaces ignored), or null.
    static const VideoCodecTraits* named(QStringView name) { return detail::byName(all(), name); }
};

/// Everything that differs between the audio codecs a microphone sends.
struct AudioCodecTraits {
    AudioCodec codec;
    /// What the command line calls it.
    const char* name;
    /// The site's audio_codec_type, the option holding the codec's one setting and its default.
    int siteType;
    const char* settingOption;
    double settingDefault;
    /// Encoder settings from that setting (a Speex quality, a Nellymoser rate in kHz).
    AudioEncoderSettings (*fromSetting)(double setting);
    /// The libavcodec encoder.
    const char* encoder;
    /// Sample format and codec options on an allocated context.
    void (*setUp)(AVCodecContext* context, const AudioEncoderSettings& settings);
    /// The rate it is captured and sent at, for a rate asked in Hz.
    int (*sampleRate)(int askedRate);
    /// The FLV audio tag's header byte at that rate.
    quint8 (*flvHeader)(int sampleRate);
    /// Metadata's audiocodecid, and its audiodatarate in kbit/s.
    int metaDataId;
    double (*dataRateKbps)(int sampleRate, int quality);

    static std::span<const AudioCodecTraits> all();
    static const AudioCodecTraits& of(AudioCodec codec) { return detail::byCodec(all(), codec); }
    static const AudioCodecTraits* named(QStringView name) { return detail::byName(all(), name); }
    static const AudioCodecTraits* ofSiteType(int siteType);
};

/// The Nellymoser rate nearest to a rate in kHz (5 reads as 8 kHz, the lowest the encoder has).
int nellymoserRate(double kHz);

} // namespace brivo::media
