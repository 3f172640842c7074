#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace brivo::media {

class AudioMixer;

/// Glue for players that keep decoded sounds as opaque clips (the client's notification sounds).
namespace SoundClips {
/// Decodes mp3 bytes into a clip the mixer can play; null when nothing decodes.
std::shared_ptr<const void> prepareMp3(const QByteArray& file);
/// Starts a clip made by prepareMp3 on the mixer; false for a null clip.
bool start(AudioMixer* mixer, const std::shared_ptr<const void>& clip, const QString& name);
} // namespace SoundClips

} // namespace brivo::media
