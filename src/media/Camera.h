#pragma once

#include "media/CaptureFrame.h"

#include "media/CaptureDevice.h"

#include <QThread>
#include <memory>

namespace brivo::media {

class CameraSource;

/// One camera as the publishers see it: a device (or the test pattern) with its capture mode and the
/// bandwidth and quality the encoders follow. Lives on the GUI thread; capture runs on its own thread
/// while at least one user holds it.
class Camera : public CaptureDevice {
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int index READ index CONSTANT)
public:
    Camera(int index, QString name, QByteArray deviceId, std::unique_ptr<CameraSource> source,
           QObject* parent = nullptr);
    ~Camera() override;

    int index() const { return m_index; }
    QString name() const { return m_name; }
    QByteArray deviceId() const { return m_deviceId; }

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
    void failed(const QString& reason);

private:
    void restart() override;

    int m_index;
    QString m_name;
    QByteArray m_deviceId;
    QThread m_thread;
    std::unique_ptr<CameraSource> m_source;
    int m_width = 320, m_height = 240, m_fps = 30;
    int m_bandwidth = 0, m_quality = 0;
};

} // namespace brivo::media
