#include "media/CameraPreview.h"

#include "media/Camera.h"
#include "media/FrameGate.h"
#include "support/QueuedCall.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <cstring>

namespace brivo::media {

CameraPreview::CameraPreview(QObject* parent)
    : QObject(parent) {}

CameraPreview::~CameraPreview() {
    setCamera(nullptr);
}

void CameraPreview::setVideoSink(QVideoSink* sink) {
    m_sink = sink;
}

void CameraPreview::setCamera(Camera* camera) {
    if (camera == m_camera)
        return;
    if (m_camera) {
        disconnect(m_frames);
        m_camera->release(this);
    }
    if (m_gate) {
        m_gate->close(); // a frame already on its way is posted before this returns, none after
        m_gate.reset();
    }
    m_camera = camera;
    if (!camera)
        return;
    // Frames come on the capture thread; they are copied into a video frame there and shown on ours.
    m_gate = std::make_shared<FrameGate>(this);
    m_frames = connect(
        camera, &Camera::frameCaptured, this,
        [gate = m_gate, preview = this, fence = SlotFence()](const CaptureFrame& f) {
            const auto held = fence.enter();
            QVideoFrame frame(QVideoFrameFormat(QSize(f.width, f.height), QVideoFrameFormat::Format_YUV420P));
            if (!frame.map(QVideoFrame::WriteOnly))
                return;
            const uchar* planes[3] = {f.y(), f.u(), f.v()};
            const int widths[3] = {f.width, f.chromaWidth(), f.chromaWidth()};
            const int heights[3] = {f.height, f.chromaHeight(), f.chromaHeight()};
            for (int p = 0; p < 3; ++p)
                for (int row = 0; row < heights[p]; ++row)
                    std::memcpy(frame.bits(p) + qsizetype(row) * frame.bytesPerLine(p),
                                planes[p] + qsizetype(row) * widths[p], size_t(widths[p]));
            frame.unmap();
            // Runs on the preview's thread, and not at all once the preview is gone.
            gate->post([preview, frame] {
                if (preview->m_sink)
                    preview->m_sink->setVideoFrame(frame);
            });
        },
        Qt::DirectConnection);
    camera->acquire(this);
}

} // namespace brivo::media
