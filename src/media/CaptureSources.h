#pragma once

#include "media/CaptureFrame.h"

#include <QObject>
#include <QVector>
#include <cstdint>

namespace brivo::media {

/// Where a camera's pictures come from. Lives on its own capture thread; start and stop are
/// invoked there. Frames are I420 at whatever size the device gives.
class CameraSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(int width, int height, int fps) = 0;
    virtual void stop() = 0;

signals:
    void frameCaptured(const brivo::media::CaptureFrame& frame);
    /// The device cannot be opened or went away.
    void failed(const QString& reason);
};

/// Where a microphone's samples come from: mono signed 16-bit at the asked rate.
class MicrophoneSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(int sampleRate) = 0;
    virtual void stop() = 0;

signals:
    /// captureMs: wall clock of the first sample.
    void samplesCaptured(const QVector<int16_t>& samples, qint64 captureMs, int sampleRate);
    void failed(const QString& reason);
};

} // namespace brivo::media
