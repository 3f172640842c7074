/*
 * Declares the media logging categories, so that several source files can log through the same
 * category objects.
 */
#pragma once

#include <QLoggingCategory>

namespace brivo::media {
Q_DECLARE_LOGGING_CATEGORY(lcAudioFileDecoder)
Q_DECLARE_LOGGING_CATEGORY(lcAudioMixer)
Q_DECLARE_LOGGING_CATEGORY(lcVideoEncoder)
Q_DECLARE_LOGGING_CATEGORY(lcAudioEncoder)
Q_DECLARE_LOGGING_CATEGORY(lcCamera)
Q_DECLARE_LOGGING_CATEGORY(lcMicrophone)
} // namespace brivo::media
