#pragma once

#include "media/CaptureSources.h"

#include <QByteArray>
#include <memory>

namespace brivo::media {

/// A Qt Multimedia camera, by its id. Pictures are converted to I420 at the asked size on the thread that
/// delivers them, never on the GUI thread's account.
std::unique_ptr<CameraSource> createQtCameraSource(const QByteArray& deviceId);
/// A Qt Multimedia microphone, by its id; other formats than mono 16-bit at the asked rate are converted.
std::unique_ptr<MicrophoneSource> createQtMicrophoneSource(const QByteArray& deviceId);

} // namespace brivo::media
