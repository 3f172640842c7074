#pragma once

#include "mediastream/streams/IncomingStream.h"
#include "rtmp/NetConnection.h"
#include "rtmp/NetStream.h"

#include <QPointer>

namespace brivo::media {
class AudioMixer;
}

namespace brivo {

/// An incoming stream over RTMP: its media goes to a RemoteMediaPlayer on the shared mixer.
class RtmpIncomingStream : public IncomingStream {
    Q_OBJECT
public:
    /// Sound goes to `mixer` (the process-wide one when null).
    explicit RtmpIncomingStream(rtmp::NetConnection* connection, QObject* parent = nullptr,
                                media::AudioMixer* mixer = nullptr);
    ~RtmpIncomingStream() override;

    void play(const QString& name) override;
    void pause(bool paused) override;
    void close() override;
    double time() const override;
    double videoTime() const override { return m_lastVideoMs / 1000.0; }
    void setAudioMuted(bool muted) override;
    media::RemoteMediaPlayer* player() const override { return m_player; }

private:
    QPointer<rtmp::NetStream> m_stream;
    media::RemoteMediaPlayer* m_player;
    quint32 m_lastVideoMs = 0;
};

} // namespace brivo
