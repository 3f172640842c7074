#pragma once

#include <QLoggingCategory>

namespace brivo::media {
Q_DECLARE_LOGGING_CATEGORY(lcAudioFileDecoder)
Q_DECLARE_LOGGING_CATEGORY(lcAudioMixer)
} // namespace brivo::media
