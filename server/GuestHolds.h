#pragma once

#include "storage/Id.h"
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace brivo::server {

/// Guest accounts kept for a while after their session was lost with its connection, so that the
/// guest's client, logging in again silently, returns under the same account and id. Keyed by
/// the nickname's login key; only a login that shows the session's secret (its resume token)
/// may take one back.
class GuestHolds {
public:
    /// How long a lost guest's account is kept: the client's back-off waits up to 30 s per attempt.
    static constexpr qint64 HOLD_MS = 120'000;

    /// The secrets that take a held account back: the session's own, and the one shown by the
    /// login that began it (whose reply, with the new one, may have been lost with the connection).
    struct Secrets {
        QString current;
        QString earlier;
        bool shownBy(const QString& secret) const {
            return !secret.isEmpty() && (secret == current || secret == earlier);
        }
    };

    void hold(const QString& loginKey, Id userId, const Secrets& secrets, qint64 nowMs);
    /// The held account of this name for a login showing its secret; it is held no longer.
    std::optional<Id> take(const QString& loginKey, const QString& secret, qint64 nowMs);
    /// True while the name is held for a guest whose secret is another.
    bool heldElsewhere(const QString& loginKey, const QString& secret, qint64 nowMs) const;
    /// Lets go of the name's hold (a fresh login took the name); its account id, if any.
    std::optional<Id> release(const QString& loginKey);
    /// Ends the holds that ran out; their account ids.
    QList<Id> expire(qint64 nowMs);
    bool isEmpty() const { return m_holds.isEmpty(); }

private:
    struct Hold {
        Id userId = 0;
        Secrets secrets;
        qint64 untilMs = 0;
    };
    QHash<QString, Hold> m_holds;
};

} // namespace brivo::server
