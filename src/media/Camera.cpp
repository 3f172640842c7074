/*
 * Drives a CameraSource that lives on its own thread from an object that lives on another. Calls
 * to the source go through its event queue, and its frames come back as a direct re-emit on the
 * capture thread. A mode change while running, or a change of users in CaptureDevice, ends in
 * restart(), which posts a stop and, if wanted, a start.
 */
#include "media/Camera.h"

#include "media/CaptureSources.h"
#include "media/MediaLog.h"

namespace brivo::media {

Camera::Camera(int index, QString name, QByteArray deviceId, std::unique_ptr<CameraSource> source,
               QObject* parent)
    : CaptureDevice(parent)
    , m_index(index)
    , m_name(std::move(name))
    , m_deviceId(std::move(deviceId))
    , m_source(std::move(source)) {
    qRegisterMetaType<CaptureFrame>();
    m_thread.setObjectName(QStringLiteral("camera ") + m_name);
    if (!m_source) {
        m_available = false;
        return;
    }
    m_thread.start();
    m_source->moveToThread(&m_thread);
    connect(m_source.get(), &CameraSource::frameCaptured, this, &Camera::frameCaptured, Qt::DirectConnection);
    connect(m_source.get(), &CameraSource::failed, this, [this](const QString& reason) {
        qCWarning(lcCamera) << m_name << "failed:" << reason;
        emit failed(reason);
    });
}

Camera::~Camera() {
    forgetUsers();
    if (m_source) {
        // The source belongs to the capture thread: stop and free it there.
        CameraSource* source = m_source.release();
        // Blocks until the source is gone, because quit() would end the event loop that has to run
        // this call; destroying the camera on the capture thread itself would deadlock.
        QMetaObject::invokeMethod(
            source,
            [source] {
                source->stop();
                delete source;
            },
            Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
}

void Camera::setMode(int width, int height, int fps) {
    if (width == m_width && height == m_height && fps == m_fps)
        return;
    m_width = width;
    m_height = height;
    m_fps = fps;
    if (m_running)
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

void Camera::restart() {
    const bool want = isCapturing();
    if (!m_source || (!want && !m_running))
        return;
    CameraSource* source = m_source.get();
    // Copied here so that the capture thread does not read members the owner's thread may be
    // changing.
    const int w = m_width, h = m_height, fps = m_fps;
    QMetaObject::invokeMethod(source, [source, want, w, h, fps] {
        source->stop();
        if (want)
            source->start(w, h, fps);
    });
    // Records what was asked for, before the source has necessarily acted on it.
    m_running = want;
}

} // namespace brivo::media
