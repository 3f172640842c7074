#include "media/MediaTimestamps.h"

#include <algorithm>

namespace brivo::media {

void MediaTimestamps::restart(qint64 baseMs) {
    m_baseMs = baseMs;
    m_latest = 0;
    m_lastAudio = m_lastVideo = -1;
}

qint64 MediaTimestamps::stamp(const OutgoingMedia& m) {
    const qint64 at = m.captureMs - m_baseMs;
    qint64 ts = 0;
    if (m.config) {
        // A decoder configuration has no time of its own: it goes with the picture after it.
        ts = std::max({qint64(0), m_lastVideo, at});
    } else {
        qint64& last = m.kind == OutgoingMedia::Kind::Audio ? m_lastAudio : m_lastVideo;
        ts = std::max(last + 1, at);
        last = ts;
    }
    m_latest = std::max(m_latest, ts);
    return ts;
}

} // namespace brivo::media
