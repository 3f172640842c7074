#pragma once

#include "media/CaptureFrame.h"

#include "media/CaptureDevice.h"

#include <memory>

namespace brivo::media {

class CameraSource;

/// One camera as the publishers see it: a device (or the test pattern) with its capture mode and the
/// bandwidth and quality the encoders follow. Lives on the GUI thread; capture runs on its own thread
/// while at least one user holds it (CaptureDevice).
class Camera : public CaptureDevice {
    Q_OBJECT
public:
    Camera(int index, QString name, QByteArray deviceId, std::unique_ptr<CameraSource> source,
           QObject* parent = nullptr);
    ~Camera() override;

    /// Capture mode of what is sent.
    void setMode(int width, int height, int fps);
    int width() const { return m_width; }
    int height() const { return m_height; }
    int fps() const { return m_fps; }
    /// Bytes per second (0: no limit) and quality 1..100 (0: as the bandwidth allows).
    void setQuality(int bandwidth, int quality);
    int bandwidth() const { return m_bandwidth; }
    int quality() const { return m_quality; }

signals:
    /// Emitted on the capture thread: connect queued, or directly to something thread-safe.
    void frameCaptured(const brivo::media::CaptureFrame& frame);
    void settingsChanged();

private:
    std::function<void(CaptureSource*)> starter() const override;

    int m_width = 320, m_height = 240, m_fps = 30;
    int m_bandwidth = 0, m_quality = 0;
};

} // namespace brivo::media
