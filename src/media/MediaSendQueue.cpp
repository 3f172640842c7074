/*
 * Holds encoded messages in two deques, one per medium, under a single mutex, and decides what to
 * give up when the socket falls behind. push() enforces the limits and pop() takes the earlier of
 * the two heads. Dropping video leaves two marks: one refuses frames until a key frame arrives,
 * the other is collected by the encoder through takeKeyFrameRequest() to produce that key frame.
 */
#include "media/MediaSendQueue.h"

#include <QDateTime>

#include <algorithm>

namespace brivo::media {

namespace {
using Kind = OutgoingMedia::Kind;
}

bool MediaSendQueue::push(OutgoingMedia m) {
    m.queuedMs = QDateTime::currentMSecsSinceEpoch();
    QMutexLocker lock(&m_mutex);
    ++m_stats.pushed;
    if (m.kind == Kind::Video && !m.config) {
        // Frames after a gap refer to pictures the player never got, so they are refused until a
        // key frame arrives.
        if (m_waitingForKey && !m.keyFrame) {
            ++m_stats.droppedVideo;
            return false;
        }
        m_waitingForKey = false;
        const auto oldest =
            std::find_if(m_video.begin(), m_video.end(), [](const OutgoingMedia& q) { return !q.config; });
        // The span runs from the oldest queued frame to the new one: with the oldest captured at
        // 5000, a frame at 6000 still fits and one at 6001 does not. Configurations are passed
        // over, as they cannot be dropped.
        const bool tooLate = oldest != m_video.end() && m.captureMs - oldest->captureMs > kMaxVideoSpanMs;
        if (tooLate || m_videoBytes + m.payload.size() > kMaxVideoBytes) {
            dropQueuedVideo();
            // A key frame needs nothing from the dropped frames, so it is queued at once, even if
            // it alone exceeds the byte limit. Any other frame goes with them.
            if (!m.keyFrame) {
                ++m_stats.droppedVideo;
                m_waitingForKey = true;
                m_keyRequest = true;
                return false;
            }
        }
        m_videoBytes += m.payload.size();
    } else if (m.kind == Kind::Audio) {
        // A connection this far behind is gone in all but name; keep memory flat even then.
        while (!m_audio.empty() && m.captureMs - m_audio.front().captureMs > kMaxAudioSpanMs) {
            m_bytes -= m_audio.front().payload.size();
            m_audio.pop_front();
            ++m_stats.droppedAudio;
        }
    }
    m_bytes += m.payload.size();
    m_stats.peakBytes = qMax(m_stats.peakBytes, m_bytes);
    (m.kind == Kind::Audio ? m_audio : m_video).push_back(std::move(m));
    return true;
}

void MediaSendQueue::dropQueuedVideo() {
    for (auto it = m_video.begin(); it != m_video.end();) {
        if (!it->config) {
            m_bytes -= it->payload.size();
            ++m_stats.droppedVideo;
            it = m_video.erase(it);
        } else {
            ++it;
        }
    }
    // Configurations were never counted in m_videoBytes, so zero is exact even when some remain
    // queued.
    m_videoBytes = 0;
}

bool MediaSendQueue::pop(OutgoingMedia& out) {
    QMutexLocker lock(&m_mutex);
    if (m_audio.empty() && m_video.empty())
        return false;
    // Equal capture times favour audio.
    std::deque<OutgoingMedia>* from = m_audio.empty()                                          ? &m_video
                                      : m_video.empty()                                        ? &m_audio
                                      : m_audio.front().captureMs <= m_video.front().captureMs ? &m_audio
                                                                                               : &m_video;
    out = std::move(from->front());
    from->pop_front();
    m_bytes -= out.payload.size();
    if (out.kind == Kind::Video && !out.config)
        m_videoBytes -= out.payload.size();
    return true;
}

bool MediaSendQueue::isEmpty() const {
    QMutexLocker lock(&m_mutex);
    return m_audio.empty() && m_video.empty();
}

void MediaSendQueue::clear() {
    QMutexLocker lock(&m_mutex);
    m_audio.clear();
    m_video.clear();
    // The totals must go to zero together with the deques. The statistics are kept, as they count
    // over the queue's whole life.
    m_bytes = m_videoBytes = 0;
    m_waitingForKey = false;
}

bool MediaSendQueue::takeKeyFrameRequest() {
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_keyRequest, false);
}

MediaSendQueue::Stats MediaSendQueue::stats() const {
    QMutexLocker lock(&m_mutex);
    Stats s = m_stats;
    s.queuedBytes = m_bytes;
    return s;
}

} // namespace brivo::media
