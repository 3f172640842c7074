#include "media/VideoFrameScheduler.h"

#include <cstdlib>

namespace brivo::media {

void VideoFrameScheduler::push(DecodedVideoFrame frame) {
    // Pictures come in decode order, which is display order for the low-delay streams we play;
    // a timestamp going back is a restarted publisher and starts afresh.
    if (!m_queue.empty() && frame.timestamp < m_queue.back().timestamp) {
        m_dropped += qint64(m_queue.size());
        m_queue.clear();
    }
    m_queue.push_back(std::move(frame));
    while (m_queue.size() > size_t(kMaxQueued)) {
        m_queue.pop_front();
        ++m_dropped;
    }
}

std::optional<DecodedVideoFrame> VideoFrameScheduler::take(qint64 clockMs) {
    std::optional<DecodedVideoFrame> due;
    while (!m_queue.empty() && qint64(m_queue.front().timestamp) <= clockMs) {
        if (due)
            ++m_dropped;
        due = std::move(m_queue.front());
        m_queue.pop_front();
    }
    return due;
}

std::optional<qint64> VideoFrameScheduler::nextTimestamp() const {
    if (m_queue.empty())
        return std::nullopt;
    return qint64(m_queue.front().timestamp);
}

qint64 VideoClock::now(std::optional<qint64> audioMs, std::optional<qint64> frameMs, qint64 nowMs) {
    if (audioMs && (!frameMs || std::abs(*frameMs - *audioMs) < kResyncMs)) {
        m_followsAudio = true;
        // Keep the wall clock in step so a pause of the sound does not make the picture jump.
        m_anchored = true;
        m_anchorStream = *audioMs;
        m_anchorLocal = nowMs;
        return *audioMs;
    }
    m_followsAudio = false;
    qint64 clock = m_anchorStream + (nowMs - m_anchorLocal);
    if (frameMs && (!m_anchored || std::abs(*frameMs - clock) >= kResyncMs)) {
        m_anchored = true;
        m_anchorStream = *frameMs;
        m_anchorLocal = nowMs;
        clock = *frameMs;
    }
    return clock;
}

} // namespace brivo::media
