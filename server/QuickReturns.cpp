/*
 * Keeps one pending exit per user, a newer one replacing the older, and lets the next room entry
 * consume it.
 */
#include "server/QuickReturns.h"

namespace brivo::server {

void QuickReturns::left(Id userId, Id roomId, qint64 nowMs) {
    if (!roomId)
        return;
    if (m_exits.size() > PRUNE_ABOVE)
        m_exits.removeIf([nowMs](const auto& e) { return nowMs - e.value().atMs > WINDOW_MS; });
    m_exits.insert(userId, Exit{roomId, nowMs});
}

bool QuickReturns::takeReturn(Id userId, Id roomId, qint64 nowMs) {
    const auto it = m_exits.constFind(userId);
    if (it == m_exits.cend())
        return false;
    const bool back = it->roomId == roomId && nowMs - it->atMs <= WINDOW_MS;
    // Erased even when the room differs or the window has passed: entering another room first
    // forfeits the return.
    m_exits.erase(it);
    return back;
}

} // namespace brivo::server
