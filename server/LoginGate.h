#pragma once

#include "server/ServerLimits.h"
#include "support/WorkerPool.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace brivo::server {

/// Password checks of member logins: they run on a worker pool so the thread that reads
/// sockets never waits for PBKDF2, a connection may have only a few running, and failures slow
/// down their address and account with a growing delay. An address is refused for a while after
/// repeated failures; an account is only delayed, never locked, so nobody can lock a user out.
class LoginGate : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    LoginGate(const ServerLimits& limits, Clock clock, QObject* parent = nullptr);
    /// Waits for the running checks; their answers are dropped.
    ~LoginGate() override;

    /// nullopt when the connection may start a check now, else the refusal to answer with.
    std::optional<QString> admit(quint64 connectionId, const QString& address);
    /// Checks digest against the stored hash off this thread (after the account's delay) and
    /// calls done on this thread with the outcome, unless the connection closed meanwhile.
    void check(quint64 connectionId, const QString& address, const QString& account,
               const QString& storedHash, const QString& digest, std::function<void(bool ok)> done);
    /// Makes the stored hash of a new password off this thread and calls done on this thread with
    /// it, unless the connection closed meanwhile; counts as one of the connection's checks.
    void hash(quint64 connectionId, const QString& digest, std::function<void(const QString& stored)> done);
    void connectionClosed(quint64 connectionId);
    /// The clock moved on (tests move it): starts the checks whose delay has passed.
    void clockAdvanced() { startDue(); }
    /// Checks held back by their account's delay.
    int waitingChecks() const { return int(m_waiting.size()); }

    /// Delay before the next check of the account (ms) and the address's wait (s), for tests.
    int accountDelayMs(const QString& account) const;
    int addressWaitSeconds(const QString& address) const;
    void setMaxThreads(int n) { m_pool.setMaxThreadCount(n); }

private:
    struct Failures {
        int count = 0;
        qint64 lastMs = 0;
    };
    void finished(quint64 connectionId, const QString& address, const QString& account, bool ok);
    qint64 delayAfter(const Failures& f, qint64 unitMs, qint64 capMs) const;
    void forgetOld(qint64 nowMs);
    void startDue();

    struct Waiting {
        qint64 dueMs = 0; ///< on the clock
        quint64 connectionId = 0;
        std::function<void()> start;
    };

    ServerLimits m_limits;
    Clock m_clock;
    WorkerPool m_pool;
    QHash<quint64, int> m_inFlight;
    QHash<QString, Failures> m_byAddress;
    QHash<QString, Failures> m_byAccount;
    QList<Waiting> m_waiting;
    QTimer m_wake; ///< for the first waiting check, in real time
};

} // namespace brivo::server
