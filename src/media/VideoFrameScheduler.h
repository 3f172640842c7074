#pragma once

#include "media/DecodedVideoFrame.h"

#include <deque>
#include <optional>

namespace brivo::media {

/// Holds decoded pictures until the stream's clock reaches their time. When several are due at
/// once only the newest is shown; the older ones are late and dropped, never queued up. The
/// queue is bounded: a clock that stands still cannot make it grow.
class VideoFrameScheduler {
public:
    static constexpr int kMaxQueued = 30;

    void push(DecodedVideoFrame frame);
    /// The picture to show at stream time `clockMs`, if one is due.
    std::optional<DecodedVideoFrame> take(qint64 clockMs);
    /// Time of the oldest queued picture.
    std::optional<qint64> nextTimestamp() const;
    void clear() { m_queue.clear(); }

    bool isEmpty() const { return m_queue.empty(); }
    qint64 droppedFrames() const { return m_dropped; }

private:
    std::deque<DecodedVideoFrame> m_queue;
    qint64 m_dropped = 0;
};

/// Stream time for showing video: the audio playout time while sound plays, otherwise a wall
/// clock anchored to the pictures (re-anchored when they jump far away from it).
class VideoClock {
public:
    static constexpr qint64 kResyncMs = 500;

    /// `audioMs`: the audio playout time when sound is playing; `frameMs`: the oldest waiting
    /// picture's time; `nowMs`: the local monotonic time.
    qint64 now(std::optional<qint64> audioMs, std::optional<qint64> frameMs, qint64 nowMs);
    bool followsAudio() const { return m_followsAudio; }

private:
    bool m_anchored = false;
    qint64 m_anchorStream = 0;
    qint64 m_anchorLocal = 0;
    bool m_followsAudio = false;
};

} // namespace brivo::media
