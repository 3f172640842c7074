/*
 * Publishes live camera and microphone capture for a set number of seconds. start() builds the
 * capture chain before ClientTask::start(), so a bad device index ends the task without a
 * connection. onConnected() then asks to publish, and the Publish.Start status attaches the stream
 * to the publisher and starts the m_stop timer, whose timeout runs finishPublishing(). m_publisher
 * holds raw pointers to the camera and microphone and must be destroyed before them.
 */
#include "CapturePublishTask.h"

#include "media/Camera.h"
#include "media/MediaDevices.h"
#include "media/MediaPublisher.h"
#include "media/Microphone.h"

namespace brivo::tools {

CapturePublishTask::CapturePublishTask(Options options, QString name, Media media, QObject* parent)
    : ClientTask(std::move(options), parent)
    , m_name(std::move(name))
    , m_media(media) {
    m_stop.setSingleShot(true);
    connect(&m_stop, &QTimer::timeout, this, &CapturePublishTask::finishPublishing);
}

CapturePublishTask::~CapturePublishTask() {
    m_publisher.reset(); // before the devices it holds
}

void CapturePublishTask::start() {
    m_devices = std::make_unique<media::MediaDevices>(m_media.systemDevices);
    m_publisher = std::make_unique<media::MediaPublisher>();
    m_publisher->setVideoCodec(m_media.videoCodec);
    if (m_media.camera) {
        // A negative index picks the last device: with 3 cameras, -1 becomes 2. The resolved index
        // is stored back into m_media, so the range check and createCamera() use the same number.
        if (*m_media.camera < 0)
            m_media.camera = int(m_devices->cameraNames().size()) - 1;
        if (*m_media.camera >= m_devices->cameraNames().size()) {
            printErr(QStringLiteral("error: no camera %1 (cameras: %2)")
                         .arg(*m_media.camera)
                         .arg(m_devices->cameraNames().join(", ")));
            done(Exit::Usage);
            return;
        }
        m_camera = m_devices->createCamera(*m_media.camera);
        m_camera->setMode(320, 240, 30);
        // A camera failure is only reported; the task goes on with whatever else it publishes.
        connect(m_camera.get(), &media::Camera::failed, this,
                [](const QString& reason) { printErr(QStringLiteral("camera: %1").arg(reason)); });
        m_publisher->attachCamera(m_camera.get());
    }
    if (m_media.microphone) {
        if (*m_media.microphone < 0)
            m_media.microphone = int(m_devices->microphoneNames().size()) - 1;
        if (*m_media.microphone >= m_devices->microphoneNames().size()) {
            printErr(QStringLiteral("error: no microphone %1 (microphones: %2)")
                         .arg(*m_media.microphone)
                         .arg(m_devices->microphoneNames().join(", ")));
            done(Exit::Usage);
            return;
        }
        m_microphone = m_devices->createMicrophone(*m_media.microphone);
        m_microphone->setCodec(m_media.audioCodec, m_media.nellymoserRate, 8);
        connect(m_microphone.get(), &media::Microphone::failed, this,
                [](const QString& reason) { printErr(QStringLiteral("microphone: %1").arg(reason)); });
        m_publisher->attachMicrophone(m_microphone.get());
    }
    ClientTask::start();
}

void CapturePublishTask::onConnected() {
    m_stream = new rtmp::NetStream(connection(), this);
    connect(m_stream, &rtmp::NetStream::netStatus, this, &CapturePublishTask::onStreamStatus);
    m_stream->publish(m_name, QStringLiteral("live"));
    armTimeout(options().timeoutMs);
}

void CapturePublishTask::onStreamStatus(const rtmp::NetStatus& status) {
    if (options().verbose || status.level == QLatin1String("error"))
        printErr(QStringLiteral("%1 %2 %3").arg(status.level, status.code, status.description).trimmed());
    // m_clock doubles as the "already publishing" flag: it becomes valid on the first
    // Publish.Start, so a repeated notice cannot restart the timer or attach the stream again.
    if (status.code == QLatin1String("NetStream.Publish.Start") && !m_clock.isValid()) {
        armTimeout(0);
        m_clock.start();
        m_publisher->setStream(m_stream);
        // The duration counts from the accepted publish, not from connecting: 2.5 seconds gives a
        // 2500 ms timer.
        m_stop.start(int(m_media.seconds * 1000));
    } else if (status.level == QLatin1String("error")) {
        finishAfterClose(Exit::CallFailed);
    }
}

void CapturePublishTask::finishPublishing() {
    // The counters are read first and the publisher is detached before the stream closes, so it no
    // longer has the stream as its target during close().
    const auto stats = m_publisher->stats();
    m_publisher->setStream(nullptr);
    printOut(QStringLiteral("published %1 video and %2 audio messages in %3 s (%4 video frames dropped)")
                 .arg(stats.videoSent)
                 .arg(stats.audioSent)
                 .arg(m_clock.elapsed() / 1000.0, 0, 'f', 3)
                 .arg(stats.queue.droppedVideo + stats.capturedFramesSkipped));
    m_stream->close();
    finishAfterClose(Exit::Ok);
}

} // namespace brivo::tools
