#pragma once

#include "media/MediaSendQueue.h"

namespace brivo::media {

/// The RTMP timestamps of what a publisher sends: ms since sending started, at each message's
/// capture time, but each medium strictly forward on its own (a player's demuxer insists). Audio
/// and video are separate streams for players and the server, so one may be stamped behind the
/// other: sound is never moved off its time to follow a picture sent before it.
class MediaTimestamps {
public:
    /// Sending starts at baseMs (wall clock).
    void restart(qint64 baseMs);
    qint64 stamp(const OutgoingMedia& m);
    /// The latest timestamp given, where data messages go.
    qint64 latest() const { return m_latest; }

private:
    qint64 m_baseMs = 0;
    qint64 m_latest = 0;
    qint64 m_lastAudio = -1, m_lastVideo = -1;
};

} // namespace brivo::media
