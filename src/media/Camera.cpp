/*
 * Passes a camera source's frames on as its own signal and keeps the capture mode and quality
 * settings. The connection is direct, so frames are re-emitted on the thread that delivers them. A
 * mode change restarts a running camera, while a quality change is only announced.
 */
#include "media/Camera.h"

#include "media/CaptureSources.h"
#include "media/MediaLog.h"
#include "support/QueuedCall.h"

namespace brivo::media {

Camera::Camera(int index, QString name, QByteArray deviceId, std::unique_ptr<CameraSource> source,
               QObject* parent)
    : CaptureDevice("camera", index, std::move(name), std::move(deviceId), std::move(source), lcCamera,
                    parent) {
    qRegisterMetaType<CaptureFrame>();
    if (auto* camera = static_cast<CameraSource*>(this->source()))
        connect(
            camera, &CameraSource::frameCaptured, this,
            [this, fence = SlotFence()](const CaptureFrame& frame) {
                const auto held = fence.enter(); // made here while the capture thread runs
                emit frameCaptured(frame);
            },
            Qt::DirectConnection);
}

Camera::~Camera() {
    // Done here, while the members of Camera still exist, rather than left to the base destructor.
    shutDown();
}

void Camera::setMode(int width, int height, int fps) {
    if (width == m_width && height == m_height && fps == m_fps)
        return;
    m_width = width;
    m_height = height;
    m_fps = fps;
    // The new mode must be stored before this, since starter() copies the fields into the function
    // it returns.
    if (isRunning())
        restart();
    emit settingsChanged();
}

void Camera::setQuality(int bandwidth, int quality) {
    if (bandwidth == m_bandwidth && quality == m_quality)
        return;
    m_bandwidth = bandwidth;
    m_quality = quality;
    emit settingsChanged();
}

std::function<void(CaptureSource*)> Camera::starter() const {
    return [w = m_width, h = m_height, fps = m_fps](CaptureSource* source) {
        static_cast<CameraSource*>(source)->start(w, h, fps);
    };
}

} // namespace brivo::media
