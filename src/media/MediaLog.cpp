/*
 * Defines one Qt logging category per media component, so that each one's messages can be filtered
 * by name at run time.
 */
#include "media/MediaLog.h"

namespace brivo::media {
Q_LOGGING_CATEGORY(lcAudioFileDecoder, "brivo.media.audiofiledecoder")
Q_LOGGING_CATEGORY(lcAudioMixer, "brivo.media.audiomixer")
Q_LOGGING_CATEGORY(lcVideoEncoder, "brivo.media.videoencoder")
Q_LOGGING_CATEGORY(lcAudioEncoder, "brivo.media.audioencoder")
Q_LOGGING_CATEGORY(lcCamera, "brivo.media.camera")
Q_LOGGING_CATEGORY(lcMicrophone, "brivo.media.microphone")
} // namespace brivo::media
