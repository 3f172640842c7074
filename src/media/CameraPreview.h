#pragma once

#include <QObject>
#include <QPointer>
#include <QVideoSink>
#include <memory>

namespace brivo::media {

class Camera;
class FrameGate;

/// Shows a camera's own pictures in a video sink (the own-camera view). It takes the frames the camera
/// captures for the stream, so the preview never changes the capture mode: a small view scales the
/// same 320 x 240 pictures. The camera captures while a preview shows it.
class CameraPreview : public QObject {
    Q_OBJECT
public:
    explicit CameraPreview(QObject* parent = nullptr);
    ~CameraPreview() override;

    void setCamera(Camera* camera);
    Camera* camera() const { return m_camera; }
    void setVideoSink(QVideoSink* sink);
    QVideoSink* videoSink() const { return m_sink; }

private:
    QPointer<Camera> m_camera;
    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_frames;
    std::shared_ptr<FrameGate> m_gate;
};

} // namespace brivo::media
