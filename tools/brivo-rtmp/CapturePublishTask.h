#pragma once

#include "Task.h"

#include "media/MediaCodecs.h"
#include "rtmp/NetStream.h"

#include <QElapsedTimer>
#include <memory>
#include <optional>

namespace brivo::media {
class Camera;
class MediaDevices;
class MediaPublisher;
class Microphone;
} // namespace brivo::media

namespace brivo::tools {

/// `publish URL NAME --test-pattern --test-tone ...`: publishes live capture through the client's own
/// devices and encoders for a number of seconds, then unpublishes.
class CapturePublishTask : public ClientTask {
    Q_OBJECT
public:
    struct Media {
        std::optional<int> camera;     ///< index in the camera list (the test pattern is the last)
        std::optional<int> microphone; ///< index in the microphone list (the test tone is the last)
        bool systemDevices = false;
        media::VideoCodec videoCodec = media::VideoCodec::SorensonH263;
        media::AudioCodec audioCodec = media::AudioCodec::Speex;
        int nellymoserRate = 16000;
        double seconds = 10;
    };
    CapturePublishTask(Options options, QString name, Media media, QObject* parent = nullptr);
    ~CapturePublishTask() override;
    void start() override;

protected:
    void onConnected() override;

private:
    void onStreamStatus(const rtmp::NetStatus& status);
    void finishPublishing();

    QString m_name;
    Media m_media;
    std::unique_ptr<media::MediaDevices> m_devices;
    std::unique_ptr<media::Camera> m_camera;
    std::unique_ptr<media::Microphone> m_microphone;
    std::unique_ptr<media::MediaPublisher> m_publisher;
    QPointer<rtmp::NetStream> m_stream;
    QTimer m_stop;
    QElapsedTimer m_clock;
};

} // namespace brivo::tools
