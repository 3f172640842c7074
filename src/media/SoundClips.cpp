/*
 * Decodes mp3 bytes into PCM and plays them on a mixer, hiding the buffer type behind a void
 * pointer.
 */
#include "media/SoundClips.h"

#include "media/AudioFileDecoder.h"
#include "media/AudioMixer.h"

namespace brivo::media {

std::shared_ptr<const void> SoundClips::prepareMp3(const QByteArray& file) {
    auto pcm = AudioFileDecoder::decodeMp3(file);
    if (!pcm)
        return nullptr;
    return std::make_shared<const PcmBuffer>(std::move(*pcm));
}

bool SoundClips::start(AudioMixer* mixer, const std::shared_ptr<const void>& clip, const QString& name) {
    if (!mixer || !clip)
        return false;
    // The cast is unchecked, so the clip must come from prepareMp3().
    return mixer->play(std::static_pointer_cast<const PcmBuffer>(clip), name) != 0;
}

} // namespace brivo::media
