#pragma once

#include "media/AudioEncoder.h"
#include "media/Camera.h"
#include "media/MediaCodecs.h"
#include "media/MediaSendQueue.h"
#include "media/MediaTimestamps.h"
#include "media/Microphone.h"
#include "media/VideoEncoder.h"
#include "rtmp/NetConnection.h"
#include "rtmp/NetStream.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

namespace brivo::media {

class FrameGate;
class PublishEncoder;

/// Sends a camera and a microphone over an RTMP stream: capture is encoded on the publisher's own
/// thread and the FLV payloads go through a bounded queue to the stream as soon as they are encoded,
/// with millisecond timestamps counted from the moment sending started, each medium's never going
/// back. Lives on the GUI thread.
class MediaPublisher : public QObject {
    Q_OBJECT
public:
    /// Bytes the connection may hold unsent before the queue waits.
    static constexpr qint64 kSocketHighWater = 128 * 1024;

    explicit MediaPublisher(QObject* parent = nullptr);
    ~MediaPublisher() override;

    void setVideoCodec(VideoCodec codec);
    VideoCodec videoCodec() const { return m_videoCodec; }

    /// None detaches. Devices are captured only while there is a stream to send to.
    void attachCamera(Camera* camera);
    void attachMicrophone(Microphone* microphone);
    Camera* camera() const { return m_camera; }
    Microphone* microphone() const { return m_microphone; }

    /// Where media goes, once the server let the stream publish; none stops sending.
    void setStream(rtmp::NetStream* stream);
    rtmp::NetStream* stream() const { return m_stream; }

    struct Stats {
        qint64 audioSent = 0, videoSent = 0, capturedFramesSkipped = 0;
        MediaSendQueue::Stats queue;
    };
    Stats stats() const;

    /// Called for every message handed to the stream (benchmarks, diagnostics).
    using WriteObserver = std::function<void(const OutgoingMedia& message, quint32 timestamp)>;
    void setWriteObserver(WriteObserver observer) { m_observer = std::move(observer); }

private:
    void drain();
    void updateVideoSettings();
    void updateAudioSettings();
    void updateCapture();
    /// "@setDataFrame" "onMetaData" with what is sent now.
    void sendMetaData();

    QThread m_thread;
    PublishEncoder* m_encoder = nullptr;      // lives on m_thread, deleted there
    std::shared_ptr<FrameGate> m_encoderGate; // the capture thread's only way to the encoder
    std::shared_ptr<MediaSendQueue> m_queue;
    std::shared_ptr<std::atomic<int>> m_framesInFlight;
    std::shared_ptr<std::atomic<qint64>> m_framesSkipped;
    QPointer<Camera> m_camera;
    QPointer<Microphone> m_microphone;
    QMetaObject::Connection m_cameraFrames, m_cameraSettings, m_cameraLost, m_micSamples, m_micSettings,
        m_micLost;
    QPointer<rtmp::NetStream> m_stream;
    VideoCodec m_videoCodec = VideoCodec::SorensonH263;
    QTimer m_retry;
    MediaTimestamps m_timestamps;
    qint64 m_audioSent = 0, m_videoSent = 0;
    WriteObserver m_observer;
};

/// The encoding half of a publisher, on its thread.
class PublishEncoder : public QObject {
    Q_OBJECT
public:
    PublishEncoder(std::shared_ptr<MediaSendQueue> queue, std::function<void()> notify);

    void setVideoSettings(const VideoEncoderSettings& settings);
    void setAudioSettings(const AudioEncoderSettings& settings);
    /// Sending starts (again): configuration first, then a key frame.
    void begin();
    void end();
    void encodeFrame(const CaptureFrame& frame);
    void encodeSamples(const QVector<int16_t>& samples, qint64 captureMs, int sampleRate);

private:
    void push(OutgoingMedia m);

    std::shared_ptr<MediaSendQueue> m_queue;
    std::function<void()> m_notify;
    VideoEncoderSettings m_videoSettings;
    AudioEncoderSettings m_audioSettings;
    std::unique_ptr<VideoEncoder> m_video;
    std::unique_ptr<AudioEncoder> m_audio;
    bool m_active = false;
    bool m_videoFailed = false, m_audioFailed = false;
};

} // namespace brivo::media
