/*
 * Decides for a session whether one more call may go through now, and words the answer when it may
 * not. Two of the checks share a token bucket and the third keeps the times of recent messages;
 * both kinds of state live in the Session, so nothing is remembered here between calls. A check
 * that passes has already charged the session, so it should run once per call. Limits are read at
 * every check, and one of zero or less lets the call through without touching the session.
 */
#include "server/SendRates.h"

#include "server/SiteRules.h"

namespace brivo::server {

namespace {

/// Takes a token from a bucket that holds capacity and refills evenly over the minute; false
/// (nothing taken) when it is empty. tokens -1: not counted yet, a full bucket.
bool takeToken(double& tokens, qint64& atMs, int perMinute, double capacity, qint64 now) {
    double left = tokens < 0 ? capacity : tokens;
    // With perMinute 60 a token comes back each second: 0.4 left and 500 ms later gives 0.9, a
    // refusal; 200 ms after that gives 1.1, a pass that leaves 0.1. A new bucket has atMs 0, so
    // its elapsed time is huge and qMin brings it back to capacity.
    left = qMin(capacity, left + double(now - atMs) * perMinute / 60000.0);
    atMs = now;
    if (left < 1) {
        // The fraction is stored on a refusal too, because atMs has already moved on; otherwise
        // frequent retries would lose the refill they had earned.
        tokens = left;
        return false;
    }
    tokens = left - 1;
    return true;
}

} // namespace

SendRates::SendRates(const ServerLimits& limits, std::function<QDateTime()> now,
                     std::function<const SiteRules&()> site, RefusalSink refused)
    : m_limits(limits)
    , m_now(std::move(now))
    , m_site(std::move(site))
    , m_refused(std::move(refused)) {}

std::optional<QString> SendRates::messageRefusal(Session& s) {
    const int perMinute = m_limits.messagesPerMinute;
    if (perMinute <= 0)
        return std::nullopt;
    // Bursts of a quarter of the minute's allowance.
    if (takeToken(s.messageTokens, s.messageTokensAtMs, perMinute, qMax(1, perMinute / 4),
                  m_now().toMSecsSinceEpoch()))
        return std::nullopt;
    m_refused(QStringLiteral("message rate"),
              QStringLiteral("user %1 sends messages too fast").arg(s.userId.value()));
    return QStringLiteral("You are sending messages too fast. Wait a moment.");
}

std::optional<QString> SendRates::userMessageLimitRefusal(Session& s) {
    const int perMinute = m_site().userMessagesPerMinute;
    if (perMinute <= 0)
        return std::nullopt;
    const qint64 t = m_now().toMSecsSinceEpoch();
    auto& sent = s.sentMessagesMs;
    // Times 60 seconds old or older drop out. The size test matters when the site's limit was
    // lowered meanwhile: it trims to perMinute entries, which still counts as full, so the sender
    // waits until the oldest of those ages out.
    while (!sent.empty() && (sent.front() <= t - 60000 || sent.size() > size_t(perMinute)))
        sent.pop_front();
    if (sent.size() >= size_t(perMinute)) {
        m_refused(QStringLiteral("user message limit"),
                  QStringLiteral("user %1 reached the site's message limit").arg(s.userId.value()));
        return QStringLiteral("You may send at most %1 messages a minute. Wait a moment.").arg(perMinute);
    }
    sent.push_back(t);
    return std::nullopt;
}

std::optional<QString> SendRates::refusal(Session& s, RateKind kind) {
    struct Rule {
        int ServerLimits::*perMinute;
        const char* what;
        const char* refusal;
    };
    // Indexed by RateKind, so the rows must stay in the enum's order and a new kind needs its row
    // here; Count is not a valid argument.
    static const Rule rules[] = {
        {&ServerLimits::personalEventsPerMinute, "invitations and notices",
         "You are sending invitations and notices too fast. Wait a moment."},
        {&ServerLimits::typingPerMinute, "typing notices", "Typing notices come too fast. Wait a moment."},
        {&ServerLimits::statusChangesPerMinute, "status changes",
         "You are changing your status too often. Wait a moment."},
        {&ServerLimits::profileSavesPerMinute, "profile saves",
         "You are saving your profile too often. Wait a moment."},
        {&ServerLimits::settingsSavesPerMinute, "settings saves",
         "You are saving your settings too often. Wait a moment."},
    };
    const Rule& rule = rules[static_cast<int>(kind)];
    const int perMinute = m_limits.*rule.perMinute;
    if (perMinute <= 0)
        return std::nullopt;
    // Bursts of a quarter of the minute's allowance (at least 3).
    RateBucket& b = s.rates[static_cast<int>(kind)];
    if (takeToken(b.tokens, b.atMs, perMinute, qMax(3, perMinute / 4), m_now().toMSecsSinceEpoch()))
        return std::nullopt;
    m_refused(
        QStringLiteral("rate ") + QLatin1String(rule.what),
        QStringLiteral("user %1 sends %2 too fast").arg(s.userId.value()).arg(QLatin1String(rule.what)));
    return QString::fromLatin1(rule.refusal);
}

} // namespace brivo::server
