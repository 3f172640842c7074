/*
 * Declares the playback logging categories for sources that write to them.
 */
#pragma once

#include <QLoggingCategory>

namespace brivo::media {
Q_DECLARE_LOGGING_CATEGORY(lcVideoDecoder)
Q_DECLARE_LOGGING_CATEGORY(lcAudioDecoder)
Q_DECLARE_LOGGING_CATEGORY(lcRemoteMediaPlayer)
} // namespace brivo::media
