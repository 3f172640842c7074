#pragma once

#include <QObject>
#include <QString>

namespace brivo {

class Timer;

/// The line over the room while the command connection is down: how long until the next
/// attempt ("Connection lost, reconnecting in 4 s"), or that one is running, and a way to skip
/// the wait. Hidden while connected.
class ConnectionBanner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
public:
    explicit ConnectionBanner(QObject* parent = nullptr);

    bool shown() const { return m_shown; }
    QString text() const { return m_text; }
    /// True while a reconnection waits (the "Retry now" button).
    bool canRetry() const { return m_canRetry; }
    Q_INVOKABLE void retryNow();
    /// Hides the banner (the session ended).
    void reset();

signals:
    void changed();

private:
    void update();

    Timer* m_tick;
    bool m_shown = false;
    bool m_canRetry = false;
    QString m_text;
};

} // namespace brivo
