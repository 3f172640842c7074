#pragma once

#include <QByteArray>
#include <QMutex>
#include <deque>

namespace brivo::media {

/// One encoded message on its way to the socket; time in ms on the capture clock.
struct OutgoingMedia {
    enum class Kind { Audio, Video } kind = Kind::Audio;
    qint64 captureMs = 0;
    QByteArray payload; ///< FLV tag body
    bool keyFrame = false;
    bool config = false; ///< a decoder configuration (AVC sequence header): never dropped
    int durationMs = 0;  ///< audio: the frame's length
    qint64 queuedMs = 0; ///< wall clock when it entered the queue
};

/// The bounded queue between the encoders and the socket, shared by the encoding thread (push) and
/// the GUI thread (pop). Video that piles up beyond the limits is dropped in whole frames up to the
/// next key frame; audio is kept unless it alone passes its own, much larger, limit.
///
/// Nothing waits for the other medium: audio and video are separate streams on the wire, each in
/// its own time order, so a message leaves as soon as it is queued (the earlier head first when
/// both media have some).
class MediaSendQueue {
public:
    static constexpr qsizetype kMaxVideoBytes = 256 * 1024;
    static constexpr qint64 kMaxVideoSpanMs = 1000;
    static constexpr qint64 kMaxAudioSpanMs = 30000;

    /// Returns false when the message was dropped.
    bool push(OutgoingMedia message);
    /// The next message, or nothing when the queue is empty.
    bool pop(OutgoingMedia& out);
    bool isEmpty() const;
    void clear();

    /// True once after video was dropped: the encoder should make the next picture a key frame.
    bool takeKeyFrameRequest();

    struct Stats {
        qint64 pushed = 0, droppedVideo = 0, droppedAudio = 0;
        qsizetype queuedBytes = 0, peakBytes = 0;
    };
    Stats stats() const;

private:
    void dropQueuedVideo();

    mutable QMutex m_mutex;
    std::deque<OutgoingMedia> m_audio, m_video;
    qsizetype m_videoBytes = 0, m_bytes = 0;
    bool m_waitingForKey = false;
    bool m_keyRequest = false;
    Stats m_stats;
};

} // namespace brivo::media
