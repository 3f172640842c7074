#pragma once

#include "storage/Id.h"
#include <QHash>

namespace brivo::server {

/// Users whose session went without them leaving (the connection was lost, or a new login of the
/// same account replaced it), with the room they were in. Their entry into that room within the
/// reconnection window is a return, which the room's members are told as such, not as an arrival.
class QuickReturns {
public:
    /// As long as the guests' holds: the client's back-off waits up to 30 s per attempt.
    static constexpr qint64 WINDOW_MS = 120'000;
    /// More than this many pending and the ones out of the window are dropped.
    static constexpr int PRUNE_ABOVE = 256;

    void left(Id userId, Id roomId, qint64 nowMs);
    /// True once when the user enters the room he left within the window.
    bool takeReturn(Id userId, Id roomId, qint64 nowMs);
    int size() const { return int(m_exits.size()); }

private:
    struct Exit {
        Id roomId = 0;
        qint64 atMs = 0;
    };
    QHash<Id, Exit> m_exits;
};

} // namespace brivo::server
