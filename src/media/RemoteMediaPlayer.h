#pragma once

#include "media/DecodedVideoFrame.h"
#include "media/JitterBuffer.h"
#include "media/PcmAudio.h"
#include "media/VideoFrameScheduler.h"
#include "media/VoiceActivity.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class QThread;
class QVideoSink;

namespace brivo::media {

class AudioMixer;
class MediaDecodeWorker;

/// Plays one incoming stream: its audio and video tag bodies are decoded on a thread of its own,
/// the sound goes through a jitter buffer into the mixer at the stream's volume, and the pictures
/// are shown at their time against the sound's playout clock (late ones dropped) on every video
/// sink attached, in YUV. Lives on the thread that feeds it.
class RemoteMediaPlayer : public QObject {
    Q_OBJECT
public:
    /// Video bodies waiting for the decoder beyond this are dropped up to the next key frame. A late
    /// joiner gets the pictures since the last key frame at once: they must fit.
    static constexpr int kMaxPendingVideo = 600;
    /// A picture this far behind the newest one received is part of a backlog (a joiner's key
    /// interval): on the wall clock the clock jumps to kLiveLagMs behind the newest, and such a
    /// picture is dropped rather than shown...
    static constexpr int kBacklogMs = 300;
    static constexpr int kLiveLagMs = 100;
    /// ...unless nothing was shown for this long: a slow decoder still shows something.
    static constexpr int kMaxBlankMs = 250;
    /// How long the very first picture waits for a backlog behind it.
    static constexpr int kFirstHoldMs = 60;
    static constexpr int kMaxPendingAudio = 200;
    /// How far a picture may be shown ahead of the sound's clock.
    static constexpr int kVideoLeadMs = 30;

    explicit RemoteMediaPlayer(AudioMixer* mixer, QObject* parent = nullptr);
    ~RemoteMediaPlayer() override;

    /// FLV tag bodies as they arrive, with their RTMP timestamps (ms).
    void pushAudio(quint32 timestamp, const QByteArray& payload);
    void pushVideo(quint32 timestamp, const QByteArray& payload);

    /// This stream's own volume, 0 to 2 (the global volume applies on top).
    void setVolume(qreal volume);
    qreal volume() const { return m_volume; }
    /// No sound from this stream while muted; the pictures go on, on the wall clock.
    void setAudioMuted(bool muted);
    bool isAudioMuted() const { return m_audioMuted; }

    void addVideoSink(QVideoSink* sink);
    void removeVideoSink(QVideoSink* sink);
    /// The picture shown last (invalid before the first).
    const DecodedVideoFrame& currentFrame() const { return m_current; }

    struct Stats {
        qint64 videoBodies = 0, videoDecoded = 0, videoShown = 0, videoDropped = 0;
        qint64 audioBodies = 0, audioFrames = 0; ///< audio frames at the output rate
        QString videoCodec, audioCodec;
        int width = 0, height = 0, audioRate = 0;
    };
    const Stats& stats() const { return m_stats; }
    const JitterBuffer& jitterBuffer() const;
    /// Voice in the decoded sound, held against flicker: the publisher is speaking.
    bool speaking() const { return m_voice.speaking(); }

signals:
    /// A picture came out of the decoder (before scheduling).
    void videoDecoded(const brivo::media::DecodedVideoFrame& frame);
    /// A picture was shown.
    void frameShown(const brivo::media::DecodedVideoFrame& frame);
    void audioDecoded(quint32 timestamp, qint64 frames);
    void speakingChanged();

private:
    void onVideoDecoded(const DecodedVideoFrame& frame);
    void onAudioDecoded(quint32 timestamp, const PcmBufferPtr& pcm, const QString& codec, int sourceRate);
    void showDue();
    void present(const DecodedVideoFrame& frame);
    void followVoice(const PcmBuffer& pcm);

    struct AudioSource;
    QPointer<AudioMixer> m_mixer;
    std::unique_ptr<AudioSource> m_source;
    QThread* m_thread;
    MediaDecodeWorker* m_worker;
    VideoFrameScheduler m_scheduler;
    VideoClock m_clock;
    QElapsedTimer m_elapsed;
    qint64 m_lastAudioMs = -1;
    qint64 m_newestVideoMs = -1; ///< timestamp of the newest picture received
    qint64 m_lastPresentMs = -1; ///< or the first picture's arrival, before one was shown
    bool m_presented = false;
    QTimer m_tick;
    QList<QPointer<QVideoSink>> m_sinks;
    DecodedVideoFrame m_current;
    Stats m_stats;
    qreal m_volume = 1.0;
    VoiceActivity m_voice;
    QTimer m_voiceGone; // no sound arrives: the publisher stopped sending
    bool m_skipToKeyFrame = false;
    bool m_audioMuted = false;
};

} // namespace brivo::media
