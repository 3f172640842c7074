/*
 * Defines the logging categories for playback, which logging rules can switch by name.
 */
#include "media/PlaybackLog.h"

namespace brivo::media {
Q_LOGGING_CATEGORY(lcVideoDecoder, "brivo.media.videodecoder")
Q_LOGGING_CATEGORY(lcAudioDecoder, "brivo.media.audiodecoder")
Q_LOGGING_CATEGORY(lcRemoteMediaPlayer, "brivo.media.remotemediaplayer")
} // namespace brivo::media
