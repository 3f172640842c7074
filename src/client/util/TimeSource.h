#pragma once

#include <QDateTime>
#include <QObject>
#include <memory>

// The one seam for time. Every timer of the client (keep-alive pings, the reconnection delay,
// room minute timers, stall checks, flood and typing timers) and every "now" is taken from
// TimeSource::instance(), so tests install a ManualTimeSource and advance time without waiting:
//
//   ManualTimeSource clock;                       // installs itself, restores on destruction
//   Timer* t = TimeSource::instance()->createTimer(owner);
//   t->setSingleShot(true); t->start(1000);
//   clock.advance(999);  // nothing yet
//   clock.advance(1);    // t fires
//
// Timers are QObjects owned by the parent given at creation.

namespace brivo {

/// A timer from the current TimeSource; same contract as QTimer for the parts the client uses.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    /// Starts (or restarts) with the given interval in milliseconds.
    virtual void start(int msec) = 0;
    /// Starts with the last interval; restarts a running timer like QTimer::start().
    void start() { start(m_interval); }
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    void setInterval(int msec) { m_interval = msec; }
    int interval() const { return m_interval; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

signals:
    void timeout();

protected:
    int m_interval = 0;
    bool m_singleShot = false;
};

/// Source of timers and of the current time.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    /// The installed source; the system clock when none is installed.
    static TimeSource* instance();
    /// Installs a source (nullptr restores the system clock); the caller keeps ownership.
    static void setInstance(TimeSource* source);

    virtual Timer* createTimer(QObject* parent) = 0;
    virtual QDateTime now() const = 0;
};

/// The real clock and QTimer.
class SystemTimeSource : public TimeSource {
public:
    Timer* createTimer(QObject* parent) override;
    QDateTime now() const override;
};

/// A clock for tests: time stands still until advance() moves it, firing due timers in order.
class ManualTimeSource : public TimeSource {
public:
    /// Starts at `start` and installs itself as the instance until destroyed.
    explicit ManualTimeSource(const QDateTime& start = QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC));
    ~ManualTimeSource() override;

    Timer* createTimer(QObject* parent) override;
    QDateTime now() const override;
    void setNow(const QDateTime& now);
    /// Moves time forward by msec, firing every timer that falls due on the way, at its time.
    void advance(qint64 msec);
    /// Milliseconds until the earliest active timer fires, or -1 when none is active.
    qint64 nextTimeout() const;
    /// Active timers with this interval (to see what is pending without reaching into classes).
    int activeTimers(int interval) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    TimeSource* m_previous = nullptr;
};

} // namespace brivo
