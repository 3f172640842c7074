/*
 * Keeps at most one hold per login key, each with an account id, its secrets and an end time. The
 * caller passes in the current time, and removing the accounts whose ids come back is left to him.
 */
#include "server/GuestHolds.h"

namespace brivo::server {

void GuestHolds::hold(const QString& loginKey, Id userId, const Secrets& secrets, qint64 nowMs) {
    m_holds.insert(loginKey, Hold{userId, secrets, nowMs + HOLD_MS});
}

std::optional<Id> GuestHolds::take(const QString& loginKey, const QString& secret, qint64 nowMs) {
    const auto it = m_holds.constFind(loginKey);
    // A hold made at 1,000 ms ends at 121,000 and no longer counts at exactly that time. A wrong
    // secret leaves it in place, so its guest can still return.
    if (it == m_holds.cend() || it->untilMs <= nowMs || !it->secrets.shownBy(secret))
        return std::nullopt;
    const Id id = it->userId;
    m_holds.erase(it);
    return id;
}

bool GuestHolds::heldElsewhere(const QString& loginKey, const QString& secret, qint64 nowMs) const {
    const auto it = m_holds.constFind(loginKey);
    return it != m_holds.cend() && it->untilMs > nowMs && !it->secrets.shownBy(secret);
}

// Neither the secret nor the time matters here: an expired hold not yet swept is given back too.
std::optional<Id> GuestHolds::release(const QString& loginKey) {
    const auto it = m_holds.constFind(loginKey);
    if (it == m_holds.cend())
        return std::nullopt;
    const Id id = it->userId;
    m_holds.erase(it);
    return id;
}

QList<Id> GuestHolds::expire(qint64 nowMs) {
    QList<Id> ended;
    for (auto it = m_holds.begin(); it != m_holds.end();) {
        if (it->untilMs <= nowMs) {
            ended.append(it->userId);
            // erase returns the next entry, so stepping on as well would skip one.
            it = m_holds.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

} // namespace brivo::server
