#pragma once

#include "media/CaptureFrame.h"

#include <QObject>
#include <QVector>
#include <cstdint>

namespace brivo::media {

/// Where a capture device's media comes from. Lives on its device's capture thread; start and stop
/// are invoked there.
class CaptureSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void stop() = 0;

signals:
    /// The device cannot be opened or went away.
    void failed(const QString& reason);
};

/// Where a camera's pictures come from: I420 at whatever size the device gives.
class CameraSource : public CaptureSource {
    Q_OBJECT
public:
    using CaptureSource::CaptureSource;
    virtual void start(int width, int height, int fps) = 0;

signals:
    void frameCaptured(const brivo::media::CaptureFrame& frame);
};

/// Where a microphone's samples come from: mono signed 16-bit at the asked rate.
class MicrophoneSource : public CaptureSource {
    Q_OBJECT
public:
    using CaptureSource::CaptureSource;
    virtual void start(int sampleRate) = 0;

signals:
    /// captureMs: wall clock of the first sample.
    void samplesCaptured(const QVector<int16_t>& samples, qint64 captureMs, int sampleRate);
};

} // namespace brivo::media
