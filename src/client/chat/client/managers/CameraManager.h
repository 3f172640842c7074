#pragma once

#include "util/Singleton.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

namespace brivo::media {
class Camera;
}

namespace brivo {

/// The local user's camera: which one (stored "camIndex", else the default), its capture settings
/// (320 x 240 at 30 fps, bandwidth and quality from the site options) and the webcam in the room.
class CameraManager : public QObject, public Singleton<CameraManager> {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QVariant& result)>;

    /// The current camera, created on first read; none when no camera can be made.
    media::Camera* camera();
    /// The current camera without creating one.
    media::Camera* currentCamera() const { return m_camera.get(); }
    /// The camera at that position of the device list replaces the current one.
    void setCamera(int index);
    /// Applies the capture mode and the site's bandwidth and quality.
    static void configure(media::Camera* camera);
    /// Bandwidth in bytes per second and quality 1..100 from the site options (0 for "automatic").
    static int bandwidthOption();
    static int qualityOption();

    void turnOnCamera();
    void turnOffCamera(ResultCallback callback = {});

    /// The own-camera preview's wish; it scales the stream's picture and never changes the capture.
    void requestPreviewMode(int width, int height, int fps);

signals:
    void cameraChanged();
    /// The camera in use went away: the stream goes on without pictures.
    void cameraLost(const QString& message);

private:
    friend class Singleton<CameraManager>;
    CameraManager() = default;
    ~CameraManager() override;
    void adopt(std::unique_ptr<media::Camera> camera);

    std::unique_ptr<media::Camera> m_camera;
};

} // namespace brivo
