#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace brivo::rtmp {

/// Keeps floods of like log lines (refused connections, refused logins) from filling the log:
/// the first line of a kind is written at once, the ones that follow within the interval are
/// counted and written as one line with their count when the interval ends.
class LogThrottle : public QObject {
    Q_OBJECT
public:
    /// write gets the line and how many times it happened (1 for the first of a run).
    using Writer = std::function<void(const QString& line, int count)>;

    explicit LogThrottle(Writer write, int intervalMs = 10000, QObject* parent = nullptr);
    ~LogThrottle() override;

    /// One occurrence of kind key, described by line (the latest line of a kind is the one kept).
    void note(const QString& key, const QString& line);
    /// Writes the counts held back so far.
    void flush();

private:
    struct Held {
        QString line;
        int count = 0;
    };
    Writer m_write;
    QHash<QString, Held> m_held; ///< kinds seen in this interval; count of those not yet written
    QTimer m_timer;
};

/// Text from a peer cut to at most max characters for a log line, with the length it had.
QString loggable(const QString& text, int max = 80);

} // namespace brivo::rtmp
