#pragma once

#include "media/AudioEncoder.h"
#include "media/AudioProcessor.h"
#include "media/TestTone.h"
#include "media/VideoEncoder.h"
#include "rtmp/NetConnection.h"
#include "rtmp/NetStream.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace brivo::test {

/// A publisher in real time: the "Test pattern" (counter and capture time stamped in every
/// picture) and the "Test tone" (a click at each whole second), encoded and sent on a stream of
/// the connection under `name`. RTMP timestamps are ms since start; capture times are wall clock.
class SyntheticPublisher : public QObject {
    Q_OBJECT
public:
    SyntheticPublisher(rtmp::NetConnection* connection, const QString& name,
                       media::VideoCodec codec = media::VideoCodec::SorensonH263, int fps = 30,
                       int keyFrameSeconds = 2, QObject* parent = nullptr);
    ~SyntheticPublisher() override;

    bool start(QString* error = nullptr);
    void unpublish();
    /// Stops sending media (the stream stays published).
    void pause(bool paused) { m_paused = paused; }
    /// Runs the tone through the microphone's processing stage before encoding.
    void setProcessing(const media::AudioProcessingSettings& settings) {
        m_processor = std::make_unique<media::AudioProcessor>(m_tone.sampleRate(), settings);
    }
    quint32 framesSent() const { return m_counter; }
    rtmp::NetStream* stream() const { return m_stream; }

private:
    void sendVideo();
    void sendAudio();

    QPointer<rtmp::NetStream> m_stream;
    QString m_name;
    media::VideoEncoder m_video;
    media::AudioEncoder m_audio;
    media::TestTone m_tone{16000};
    std::unique_ptr<media::AudioProcessor> m_processor;
    QTimer m_videoTimer, m_audioTimer;
    qint64 m_startMs = 0;
    qint64 m_nextSample = -1;
    quint32 m_counter = 0;
    bool m_sentConfig = false;
    bool m_paused = false;
};

} // namespace brivo::test
