/*
 * Captures camera pictures and microphone sound through Qt Multimedia and hands them on as signals
 * in fixed formats, I420 pictures and mono 16-bit samples. Both sources look their device up by id
 * when started and report failure if it has gone. Camera frames are scaled in a directly connected
 * callback, so a mutex guards the target size and the scaler it shares with the owner's calls. The
 * microphone instead reads its device whenever data is ready, passing samples through a resampler
 * only when the device cannot deliver the asked format itself.
 */
#include "media/QtCaptureSources.h"

#include "media/MediaLog.h"

#include <QDateTime>
#include <QMutex>

#include <QAudioSource>
#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace brivo::media {

namespace {

// Layouts the scaler can read straight from a mapped frame. AV_PIX_FMT_NONE sends onFrame through
// QImage instead. The X variants can share the alpha formats because the YUV420P target has no
// alpha.
AVPixelFormat avFormatOf(QVideoFrameFormat::PixelFormat f) {
    switch (f) {
    case QVideoFrameFormat::Format_YUV420P:
        return AV_PIX_FMT_YUV420P;
    case QVideoFrameFormat::Format_NV12:
        return AV_PIX_FMT_NV12;
    case QVideoFrameFormat::Format_NV21:
        return AV_PIX_FMT_NV21;
    case QVideoFrameFormat::Format_YUYV:
        return AV_PIX_FMT_YUYV422;
    case QVideoFrameFormat::Format_UYVY:
        return AV_PIX_FMT_UYVY422;
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRX8888:
        return AV_PIX_FMT_BGRA;
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        return AV_PIX_FMT_RGBA;
    default:
        return AV_PIX_FMT_NONE;
    }
}

class QtCameraSource : public CameraSource {
public:
    explicit QtCameraSource(const QByteArray& id)
        : m_id(id) {}
    // Stopping comes first, so that no callback still needs the scaler when it is freed. The
    // scaler outlives stop() and can be reused by a later start().
    ~QtCameraSource() override {
        stop();
        QMutexLocker lock(&m_mutex);
        sws_freeContext(std::exchange(m_scale, nullptr));
    }

    void start(int width, int height, int fps) override {
        {
            // The frame callback reads the size on the backend's thread.
            QMutexLocker lock(&m_mutex);
            m_width = width;
            m_height = height;
        }
        QCameraDevice device;
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            if (d.id() == m_id)
                device = d;
        if (device.isNull()) {
            emit failed(QStringLiteral("the camera is no longer there"));
            return;
        }
        m_camera = std::make_unique<QCamera>(device);
        // The format nearest the asked mode; the picture is scaled to the exact size anyway.
        QCameraFormat best;
        for (const QCameraFormat& f : device.videoFormats()) {
            // Size differences in pixels plus ten per frame per second of difference. Asked for
            // 640x480 at 30, a 640x480 mode at 15 costs 150 and an 800x600 mode at 30 costs 280,
            // so the first wins. On a tie the mode listed earlier stays.
            auto cost = [&](const QCameraFormat& c) {
                return std::abs(c.resolution().width() - width) + std::abs(c.resolution().height() - height) +
                       10 * std::abs(int(c.maxFrameRate()) - fps);
            };
            if (best.isNull() || cost(f) < cost(best))
                best = f;
        }
        // A device that lists no formats keeps the camera's own default.
        if (!best.isNull())
            m_camera->setCameraFormat(best);
        m_sink = std::make_unique<QVideoSink>();
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setCamera(m_camera.get());
        m_session->setVideoSink(m_sink.get());
        connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, &QtCameraSource::onFrame,
                Qt::DirectConnection);
        connect(m_camera.get(), &QCamera::errorOccurred, this,
                [this](QCamera::Error, const QString& text) { emit failed(text); });
        m_camera->start();
    }

    void stop() override {
        // No new frame reaches the callback; one already in it finishes before the sink goes.
        if (m_sink)
            m_sink->disconnect(this);
        { QMutexLocker barrier(&m_mutex); }
        if (m_camera)
            m_camera->stop();
        // The session refers to both the sink and the camera, so it goes before them.
        m_session.reset();
        m_sink.reset();
        m_camera.reset();
    }

private:
    void onFrame(const QVideoFrame& in) {
        // Mapping needs a non-const frame; the copy shares the picture data.
        QVideoFrame v(in);
        // Taken before waiting for the lock, so neither the wait nor the conversion shifts the
        // capture time.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QMutexLocker lock(&m_mutex);
        AVPixelFormat fmt = avFormatOf(v.pixelFormat());
        // Declared out here because planes[0] may point into it until sws_scale has run.
        QImage image;
        const uint8_t* planes[4] = {};
        int strides[4] = {};
        bool mapped = false;
        // A known format whose mapping fails also takes the QImage path.
        if (fmt != AV_PIX_FMT_NONE && v.map(QVideoFrame::ReadOnly)) {
            mapped = true;
            for (int p = 0; p < v.planeCount() && p < 4; ++p) {
                planes[p] = v.bits(p);
                strides[p] = v.bytesPerLine(p);
            }
        } else {
            image = v.toImage().convertToFormat(QImage::Format_RGB32);
            if (image.isNull())
                return;
            fmt = AV_PIX_FMT_BGRA; // 0xffRRGGBB in memory order on little-endian machines
            planes[0] = image.constBits();
            strides[0] = int(image.bytesPerLine());
        }
        const int w = mapped ? v.width() : image.width(), h = mapped ? v.height() : image.height();
        CaptureFrame frame;
        frame.allocate(m_width, m_height);
        frame.captureMs = now;
        // Returns the same context while sizes and format stay the same and replaces it when one
        // changes, so a camera switching modes mid-stream needs no restart. On null the frame is
        // dropped.
        m_scale = sws_getCachedContext(m_scale, w, h, fmt, m_width, m_height, AV_PIX_FMT_YUV420P,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (m_scale) {
            uint8_t* dst[3] = {frame.y(), frame.u(), frame.v()};
            const int dstStride[3] = {frame.width, frame.chromaWidth(), frame.chromaWidth()};
            sws_scale(m_scale, planes, strides, 0, h, dst, dstStride);
        }
        // Only after scaling, since the plane pointers lead into the mapping.
        if (mapped)
            v.unmap();
        // Emitted with the mutex held, which is not recursive: a directly connected receiver must
        // not call start() or stop() from here.
        if (m_scale)
            emit frameCaptured(frame);
    }

    QByteArray m_id;
    int m_width = 320, m_height = 240;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QMediaCaptureSession> m_session;
    QMutex m_mutex; // frames may come from the backend's thread
    SwsContext* m_scale = nullptr;
};

class QtMicrophoneSource : public MicrophoneSource {
public:
    explicit QtMicrophoneSource(const QByteArray& id)
        : m_id(id) {}
    ~QtMicrophoneSource() override { stop(); }

    void start(int sampleRate) override {
        // Releases an earlier source and resampler, so m_swr is null below unless this device
        // needs converting.
        stop();
        m_rate = sampleRate;
        QAudioDevice device;
        for (const QAudioDevice& d : QMediaDevices::audioInputs())
            if (d.id() == m_id)
                device = d;
        if (device.isNull()) {
            emit failed(QStringLiteral("the microphone is no longer there"));
            return;
        }
        QAudioFormat want;
        want.setSampleRate(sampleRate);
        want.setChannelCount(1);
        want.setSampleFormat(QAudioFormat::Int16);
        m_format = device.isFormatSupported(want) ? want : device.preferredFormat();
        // openResampler() has already emitted the failure when it returns false.
        if (m_format != want && !openResampler())
            return;
        m_source = std::make_unique<QAudioSource>(device, m_format);
        // The duration is in microseconds: 100 ms, which is 3200 bytes for mono 16-bit at 16 kHz.
        m_source->setBufferSize(m_format.bytesForDuration(100000));
        m_io = m_source->start();
        if (!m_io) {
            emit failed(QStringLiteral("the microphone cannot be opened"));
            return;
        }
        connect(m_io, &QIODevice::readyRead, this, &QtMicrophoneSource::onReady);
    }

    void stop() override {
        if (m_source)
            m_source->stop();
        m_io = nullptr;
        m_source.reset();
        // Also sets m_swr to null, which onReady() reads as no conversion needed.
        swr_free(&m_swr);
    }

private:
    bool openResampler() {
        AVSampleFormat in = AV_SAMPLE_FMT_NONE;
        switch (m_format.sampleFormat()) {
        case QAudioFormat::UInt8:
            in = AV_SAMPLE_FMT_U8;
            break;
        case QAudioFormat::Int16:
            in = AV_SAMPLE_FMT_S16;
            break;
        case QAudioFormat::Int32:
            in = AV_SAMPLE_FMT_S32;
            break;
        case QAudioFormat::Float:
            in = AV_SAMPLE_FMT_FLT;
            break;
        default:
            break;
        }
        AVChannelLayout inLayout, outLayout;
        av_channel_layout_default(&inLayout, qMax(1, m_format.channelCount()));
        av_channel_layout_default(&outLayout, 1);
        // An unknown sample format ends the chain before anything is allocated. The formats are
        // the packed ones, as Qt delivers channels interleaved.
        const bool ok = in != AV_SAMPLE_FMT_NONE &&
                        swr_alloc_set_opts2(&m_swr, &outLayout, AV_SAMPLE_FMT_S16, m_rate, &inLayout, in,
                                            m_format.sampleRate(), 0, nullptr) == 0 &&
                        swr_init(m_swr) == 0;
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (!ok)
            emit failed(QStringLiteral("the microphone's sample format is not supported"));
        return ok;
    }

    void onReady() {
        if (!m_io)
            return;
        const QByteArray bytes = m_io->readAll();
        const int frames = m_format.framesForBytes(int(bytes.size()));
        if (frames <= 0)
            return;
        // Dates the block by its first sample: 800 frames at 16 kHz last 50000 microseconds, so
        // the time is 50 ms before now.
        const qint64 ms = QDateTime::currentMSecsSinceEpoch() - m_format.durationForFrames(frames) / 1000;
        QVector<int16_t> out;
        if (!m_swr) {
            out.resize(frames);
            // Without a resampler the format is mono 16-bit, so a frame is exactly two bytes.
            memcpy(out.data(), bytes.constData(), size_t(frames) * 2);
        } else {
            // An upper bound that includes samples the resampler still holds; the vector is cut to
            // the real count afterwards. A negative error code becomes zero, and nothing is
            // emitted.
            out.resize(int(swr_get_out_samples(m_swr, frames)));
            uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
            const uint8_t* src = reinterpret_cast<const uint8_t*>(bytes.constData());
            const int got = swr_convert(m_swr, &dst, int(out.size()), &src, frames);
            out.resize(qMax(0, got));
        }
        if (!out.isEmpty())
            emit samplesCaptured(out, ms, m_rate);
    }

    QByteArray m_id;
    int m_rate = 16000;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_io = nullptr; // owned by m_source
    SwrContext* m_swr = nullptr;
};

} // namespace

// The id is not checked here: an unknown device shows up as a failed signal from start(), not as a
// null pointer.
std::unique_ptr<CameraSource> createQtCameraSource(const QByteArray& deviceId) {
    return std::make_unique<QtCameraSource>(deviceId);
}
std::unique_ptr<MicrophoneSource> createQtMicrophoneSource(const QByteArray& deviceId) {
    return std::make_unique<QtMicrophoneSource>(deviceId);
}

} // namespace brivo::media
