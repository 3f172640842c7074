/*
 * Turns the site's option values into codec choices by looking them up in the codec trait tables,
 * with a fallback for values that are absent or unknown.
 */
#include "mediastream/PublishCodecs.h"

#include "chat/client/Options.h"
#include "media/CodecTraits.h"
#include "util/VariantUtil.h"

#include <cmath>

namespace brivo {

media::VideoCodec PublishCodecs::video(const Options& options) {
    const QString name = options.option(QStringLiteral("video_codec")).toString();
    const media::VideoCodecTraits* traits = media::VideoCodecTraits::named(name);
    return (traits ? *traits : media::VideoCodecTraits::all().front()).codec;
}

media::AudioEncoderSettings PublishCodecs::audio(const Options& options) {
    const QVariant type = options.option(QStringLiteral("audio_codec_type"));
    // An absent type counts as 0, while one that cannot be read as a number becomes -1, so the two
    // cases stay apart in the lookup.
    const int siteType = VariantUtil::isNone(type) ? 0 : VariantUtil::toInt(type, -1);
    const media::AudioCodecTraits* traits = media::AudioCodecTraits::ofSiteType(siteType);
    if (!traits) // the capture layer's own choice
        return media::AudioCodecTraits::of(media::AudioCodec::Nellymoser)
            .fromSetting(media::AudioCodecTraits::of(media::AudioCodec::Nellymoser).settingDefault);
    const double setting =
        VariantUtil::toDouble(options.option(QLatin1String(traits->settingOption)), traits->settingDefault);
    // A NaN or infinite setting is replaced by the default before fromSetting converts it.
    return traits->fromSetting(std::isfinite(setting) ? setting : traits->settingDefault);
}

} // namespace brivo
