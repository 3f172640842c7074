#pragma once

#include "Task.h"

#include "media/AudioMixer.h"
#include "media/RemoteMediaPlayer.h"
#include "rtmp/NetStream.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace brivo::tools {

/// `play URL NAME --decode --seconds N`: plays NAME through the client's own decoding pipeline and
/// prints one line a second: the pictures decoded with their size and codec, the sound decoded
/// with its rate and codec, and the test pattern's frame counter where the picture carries one.
class DecodePlayTask : public ClientTask {
    Q_OBJECT
public:
    DecodePlayTask(Options options, QString name, double seconds, QObject* parent = nullptr);
    void start() override;
    void interrupt() { stop(QStringLiteral("interrupted")); }

protected:
    void onConnected() override;

private:
    void onStreamStatus(const rtmp::NetStatus& status);
    void onFrame(const media::DecodedVideoFrame& frame);
    void report();
    void stop(const QString& reason);

    QString m_name;
    double m_seconds;
    media::AudioMixer m_mixer{media::AudioMixer::Output::Manual};
    std::unique_ptr<media::RemoteMediaPlayer> m_player;
    QPointer<rtmp::NetStream> m_stream;
    QTimer m_duration, m_second, m_output;
    int m_elapsedSeconds = 0;
    qint64 m_frames = 0, m_audioFramesSeen = 0, m_totalFrames = 0;
    QString m_size;
    qint64 m_lastCounter = -1;
    bool m_sawMedia = false;
};

} // namespace brivo::tools
