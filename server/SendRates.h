#pragma once

#include "server/ServerLimits.h"
#include "server/Session.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace brivo::server {

struct SiteRules;

/// How fast each session may send: messages against the server's limit and the site's per-user
/// limit, and the other calls that reach other users, each on its own allowance. A refusal is the
/// text the sender is answered with; nullopt when he may send.
class SendRates {
public:
    /// Tells a refusal worth logging (counted floods).
    using RefusalSink = std::function<void(const QString& key, const QString& line)>;

    SendRates(const ServerLimits& limits, std::function<QDateTime()> now,
              std::function<const SiteRules&()> site, RefusalSink refused);

    /// One more message (room, private or global) when the session sends faster than the limit allows.
    std::optional<QString> messageRefusal(Session& session);
    /// One more room or private message past the site's per-user limit (the option
    /// "user_message_limit" a minute, when enabled). A refused message does not count.
    std::optional<QString> userMessageLimitRefusal(Session& session);
    /// One more call of this kind (notices, typing, status, profile, settings).
    std::optional<QString> refusal(Session& session, RateKind kind);

private:
    const ServerLimits& m_limits;
    std::function<QDateTime()> m_now;
    std::function<const SiteRules&()> m_site;
    RefusalSink m_refused;
};

} // namespace brivo::server
