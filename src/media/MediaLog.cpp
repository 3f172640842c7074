#include "media/MediaLog.h"

namespace brivo::media {
Q_LOGGING_CATEGORY(lcAudioFileDecoder, "brivo.media.audiofiledecoder")
Q_LOGGING_CATEGORY(lcAudioMixer, "brivo.media.audiomixer")
} // namespace brivo::media
