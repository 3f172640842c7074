/*
 * Checks passwords on a thread pool and slows down repeated failures. The caller asks admit first,
 * then check, which may hold the attempt back for the account's delay before a worker verifies it.
 * The result returns through a queued call, where failures are counted per address and per
 * account. The in-flight table both limits parallel logins and shows which connections still want
 * an answer.
 */
#include "server/LoginGate.h"

#include "support/QueuedCall.h"

#include "server/storage/PasswordHash.h"

namespace brivo::server {

namespace {
constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;
constexpr qint64 kAddressUnitMs = 1000;
constexpr qint64 kAccountUnitMs = 250;
} // namespace

LoginGate::LoginGate(const ServerLimits& limits, Clock clock, QObject* parent)
    : QObject(parent)
    , m_limits(limits)
    , m_clock(std::move(clock)) {
    // One core stays free for the socket thread.
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, &LoginGate::startDue);
}

LoginGate::~LoginGate() {
    // Running tasks use this object and its pool, so it must not go before they are done.
    m_pool.waitForDone();
}

// The delay doubles with each failure beyond the free ones. With 3 free failures and a unit of 250
// ms, the fourth gives 250, the fifth 500 and the sixth 1000, up to the cap. The shift stops at
// 20, which keeps the product well within 64 bits.
qint64 LoginGate::delayAfter(const Failures& f, qint64 unitMs, qint64 capMs) const {
    const int over = f.count - m_limits.loginFreeFailures;
    if (over <= 0)
        return 0;
    return qMin(capMs, unitMs << qMin(over - 1, 20));
}

int LoginGate::accountDelayMs(const QString& account) const {
    const auto it = m_byAccount.constFind(account);
    // After 15 minutes without a failure the account's count no longer matters, even if its entry
    // is still in the table.
    if (it == m_byAccount.constEnd() || m_clock().toMSecsSinceEpoch() - it->lastMs > kForgetAfterMs)
        return 0;
    return static_cast<int>(delayAfter(*it, kAccountUnitMs, m_limits.loginAccountMaxDelayMs));
}

int LoginGate::addressWaitSeconds(const QString& address) const {
    const auto it = m_byAddress.constFind(address);
    if (it == m_byAddress.constEnd())
        return 0;
    // The address's wait runs from its last failure and so shrinks with time, whereas an account's
    // delay is applied in full to each attempt.
    const qint64 until =
        it->lastMs + delayAfter(*it, kAddressUnitMs, qint64(m_limits.loginAddressMaxDelaySeconds) * 1000);
    const qint64 left = until - m_clock().toMSecsSinceEpoch();
    // Rounded up, so 1 ms left is reported as 1 second and a remaining wait never reads as 0.
    return left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
}

std::optional<QString> LoginGate::admit(quint64 connectionId, const QString& address) {
    // A limit of 0 or less switches this check off. Nothing is counted here; check and hash do
    // that.
    if (m_limits.loginsInFlight > 0 && m_inFlight.value(connectionId) >= m_limits.loginsInFlight)
        return QStringLiteral("Too many logins at once. Wait for the answer to the last one.");
    if (const int wait = addressWaitSeconds(address); wait > 0)
        return QStringLiteral("Too many failed logins. Try again in %1 seconds.").arg(wait);
    return std::nullopt;
}

void LoginGate::check(quint64 connectionId, const QString& address, const QString& account,
                      const QString& storedHash, const QString& digest, std::function<void(bool)> done) {
    // Counted before any delay, so attempts still waiting for their turn fill the connection's
    // limit too.
    ++m_inFlight[connectionId];
    auto run = [this, connectionId, address, account, storedHash, digest, done = std::move(done)]() mutable {
        pooledCall(m_pool,
                   [this, connectionId, address, account, storedHash, digest, done = std::move(done)] {
                       // The worker uses only its own copies; the tables are touched after the
                       // queued call.
                       const bool ok = PasswordHash::verify(storedHash, digest);
                       queuedCall(this, [this, connectionId, address, account, ok, done] {
                           if (!m_inFlight.contains(connectionId))
                               return; // the connection went while the check ran
                           // The slot is freed and the failure counted before the answer is given,
                           // so a new attempt started from done meets the updated state.
                           finished(connectionId, address, account, ok);
                           done(ok);
                       });
                   });
    };
    const int delay = accountDelayMs(account);
    if (delay <= 0)
        return run();
    m_waiting.append({m_clock().toMSecsSinceEpoch() + delay, connectionId, std::move(run)});
    startDue();
}

void LoginGate::startDue() {
    const qint64 now = m_clock().toMSecsSinceEpoch();
    // Due entries are moved out before any is started, so the waiting list is not being walked
    // while they run.
    QList<Waiting> due;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->dueMs <= now) {
            due.append(std::move(*it));
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    for (Waiting& w : due)
        if (m_inFlight.contains(w.connectionId)) // nobody waits for the answers of a closed one
            w.start();
    // -1 means nothing is waiting, which stops the timer.
    qint64 next = -1;
    for (const Waiting& w : std::as_const(m_waiting))
        next = next < 0 ? w.dueMs : qMin(next, w.dueMs);
    if (next < 0)
        m_wake.stop();
    else
        m_wake.start(int(qBound(qint64(0), next - now, qint64(60000))));
}

void LoginGate::finished(quint64 connectionId, const QString& address, const QString& account, bool ok) {
    if (--m_inFlight[connectionId] <= 0)
        m_inFlight.remove(connectionId);
    const qint64 now = m_clock().toMSecsSinceEpoch();
    if (ok) {
        m_byAddress.remove(address);
        m_byAccount.remove(account);
        return;
    }
    forgetOld(now);
    for (Failures* f : {&m_byAddress[address], &m_byAccount[account]}) {
        if (now - f->lastMs > kForgetAfterMs)
            f->count = 0;
        ++f->count;
        f->lastMs = now;
    }
}

void LoginGate::forgetOld(qint64 nowMs) {
    for (auto* table : {&m_byAddress, &m_byAccount}) {
        if (table->size() < 1024)
            continue;
        for (auto it = table->begin(); it != table->end();)
            it = nowMs - it->lastMs > kForgetAfterMs ? table->erase(it) : std::next(it);
    }
}

void LoginGate::hash(quint64 connectionId, const QString& digest, std::function<void(const QString&)> done) {
    ++m_inFlight[connectionId];
    pooledCall(m_pool, [this, connectionId, digest, done = std::move(done)] {
        const QString stored = PasswordHash::make(digest);
        queuedCall(this, [this, connectionId, stored, done] {
            if (!m_inFlight.contains(connectionId))
                return;
            if (--m_inFlight[connectionId] <= 0)
                m_inFlight.remove(connectionId);
            done(stored);
        });
    });
}

void LoginGate::connectionClosed(quint64 connectionId) {
    m_inFlight.remove(connectionId);
}

} // namespace brivo::server
