#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace brivo::rtmp {
class LogThrottle;
}

namespace brivo::server {

class ModerationLog;

/// Refusals written once per interval with a count, so that a flood of them is a few lines; refused
/// member logins are also counted in the moderation log.
class RefusalLog {
public:
    RefusalLog(ModerationLog& moderation, std::function<QDateTime()> now);
    ~RefusalLog();

    /// Logs a refusal of kind key.
    void note(const QString& key, const QString& line);
    /// A refused member login (wrong password, login limits): logged as note() does and counted in
    /// the moderation log, one entry per address, account and kind per interval.
    void noteRefusedLogin(const QString& address, const QString& login, const QString& kind,
                          const QString& reason);
    /// Writes the counts held back now, while what they use is still there; nothing is noted after.
    void flush();

private:
    std::unique_ptr<rtmp::LogThrottle> m_lines;
    std::unique_ptr<rtmp::LogThrottle> m_logins; ///< into the moderation log
};

} // namespace brivo::server
