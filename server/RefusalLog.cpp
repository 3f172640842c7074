/*
 * Feeds refusals into two throttles, each with its own key and its own writer: one ends in the
 * server log, the other in the moderation log. Destroying a throttle makes it write what it still
 * holds, so flushing is done by resetting both pointers, and the null checks turn later notes into
 * no-ops.
 */
#include "server/RefusalLog.h"

#include "rtmp/LogThrottle.h"
#include "server/ServerLog.h"
#include "server/storage/ModerationLog.h"

namespace brivo::server {

RefusalLog::RefusalLog(ModerationLog& moderation, std::function<QDateTime()> now)
    : m_lines(std::make_unique<rtmp::LogThrottle>([](const QString& line, int count) {
        if (count == 1)
            qCWarning(lcChatCore).noquote() << line;
        else
            qCWarning(lcChatCore).noquote() << line << QStringLiteral("(%1 times)").arg(count);
    }))
    , m_logins(std::make_unique<rtmp::LogThrottle>(
          [&moderation, now = std::move(now)](const QString& line, int count) {
              ModerationLog::Entry entry;
              // Stamped when the entry is written, which for a held-back count is later than the
              // refusals it sums up.
              entry.at = now();
              entry.action = QStringLiteral("login_refused");
              entry.detail = count == 1 ? line : line + QStringLiteral(" (%1 times)").arg(count);
              moderation.add(entry);
          })) {}

RefusalLog::~RefusalLog() {
    flush();
}

void RefusalLog::flush() {
    m_logins.reset();
    m_lines.reset();
}

void RefusalLog::note(const QString& key, const QString& line) {
    if (m_lines)
        m_lines->note(key, line);
}

void RefusalLog::noteRefusedLogin(const QString& address, const QString& login, const QString& kind,
                                  const QString& reason) {
    const QString who = rtmp::loggable(login, 40);
    // This key leaves the account out, so one address trying many logins shares a single key here,
    // while the moderation key below tells the accounts apart.
    note(QStringLiteral("login refused %1 %2").arg(kind, address),
         QStringLiteral("login from %1 as %2 refused: %3").arg(address, who, reason));
    if (m_logins)
        m_logins->note(kind + QLatin1Char('\n') + address + QLatin1Char('\n') + who,
                       QStringLiteral("%1 from %2: %3").arg(who, address, reason));
}

} // namespace brivo::server
