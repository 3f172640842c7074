#pragma once

#include "media/PcmAudio.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace brivo::media {

/// Decodes a whole audio file held in memory into the mixer's output format.
/// Work and memory are bounded: oversized input is refused and output stops at kMaxDurationMs.
class AudioFileDecoder {
public:
    static constexpr qint64 kMaxInputBytes = 16 * 1024 * 1024;
    static constexpr qint64 kMaxDurationMs = 60 * 1000;

    /// MP3 bytes (an ID3v2 tag in front is skipped) to PCM; nullopt with a reason when nothing decodes.
    static std::optional<PcmBuffer> decodeMp3(const QByteArray& bytes, QString* error = nullptr);
};

} // namespace brivo::media
