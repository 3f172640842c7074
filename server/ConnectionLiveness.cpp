/*
 * Keeps two times per connection, last data and opening, and compares them with the limits on a
 * one-second timer. Connections over a limit are dropped from the tables and reported by signal.
 * Ages use the supplied clock, while a separate elapsed timer notices when the checks themselves
 * came late.
 */
#include "server/ConnectionLiveness.h"

#include "server/ServerLog.h"

namespace brivo::server {

ConnectionLiveness::ConnectionLiveness(int loginTimeoutSeconds, std::function<QDateTime()> now,
                                       std::function<bool(quint64)> loggedIn, QObject* parent)
    : QObject(parent)
    , m_loginTimeoutSeconds(loginTimeoutSeconds)
    , m_now(std::move(now))
    , m_loggedIn(std::move(loggedIn)) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionLiveness::check);
    // Without a login limit the timer rests until a keep-alive is set.
    if (m_loginTimeoutSeconds > 0)
        startChecks();
}

void ConnectionLiveness::opened(quint64 connectionId) {
    const qint64 t = m_now().toMSecsSinceEpoch();
    m_lastActivity.insert(connectionId, t);
    m_awaitingLogin.insert(connectionId, t);
}

void ConnectionLiveness::active(quint64 connectionId) {
    // Looks up without inserting: late data from a connection already dropped must not bring its
    // entry back, or it would be reported again.
    const auto it = m_lastActivity.find(connectionId);
    if (it != m_lastActivity.end())
        *it = m_now().toMSecsSinceEpoch();
}

void ConnectionLiveness::closed(quint64 connectionId) {
    m_lastActivity.remove(connectionId);
    m_awaitingLogin.remove(connectionId);
}

void ConnectionLiveness::setKeepAliveSeconds(int seconds) {
    m_keepAliveSeconds = qMax(0, seconds);
    if (m_keepAliveSeconds > 0 || m_loginTimeoutSeconds > 0)
        startChecks();
    else
        m_timer.stop();
}

// Both start together; otherwise the time the checks were switched off would look like a stall.
void ConnectionLiveness::startChecks() {
    m_timer.start();
    m_sinceCheck.start();
}

void ConnectionLiveness::check() {
    const qint64 t = m_now().toMSecsSinceEpoch();
    // A check long overdue means this thread was held up (stopped, starved): what the connections
    // sent meanwhile still waits in their sockets. Nobody is judged on that turn; the silence and
    // the login time count from the end of the stall.
    const qint64 gap = m_sinceCheck.restart();
    if (gap > 3 * m_timer.interval()) {
        qCWarning(lcChatCore) << "the server was held up for" << gap << "ms: keep-alive starts again";
        for (auto it = m_lastActivity.begin(); it != m_lastActivity.end(); ++it)
            it.value() = qMax(it.value(), t);
        // Shifting by the gap keeps the waiting time already used: opened at second 10, last check
        // at 12, next at 32, the opening moves to 30 and 2 seconds stay counted.
        for (auto it = m_awaitingLogin.begin(); it != m_awaitingLogin.end(); ++it)
            it.value() += gap;
        return;
    }
    if (m_loginTimeoutSeconds > 0) {
        // Pings do not keep a connection that never logs in: it only holds a slot.
        const qint64 loginLimit = t - qint64(m_loginTimeoutSeconds) * 1000;
        // Collected first, because a slot may call closed() and change the table during the loop.
        QList<quint64> late;
        for (auto it = m_awaitingLogin.cbegin(); it != m_awaitingLogin.cend(); ++it)
            if (it.value() < loginLimit && !m_loggedIn(it.key()))
                late.append(it.key());
        for (quint64 id : late) {
            // Removed before the signal, so it is reported once and the silence check below skips
            // it.
            m_awaitingLogin.remove(id);
            m_lastActivity.remove(id);
            emit loginTimedOut(id);
        }
    }
    if (m_keepAliveSeconds <= 0)
        return;
    // With 30 seconds and t at 100000 ms the limit is 70000: last data at 70000 still passes,
    // 69999 is silent.
    const qint64 limit = t - qint64(m_keepAliveSeconds) * 1000;
    QList<quint64> idle;
    for (auto it = m_lastActivity.cbegin(); it != m_lastActivity.cend(); ++it)
        if (it.value() < limit)
            idle.append(it.key());
    for (quint64 id : idle) {
        qCInfo(lcChatCore) << "connection" << id << "silent for" << m_keepAliveSeconds << "s: closing";
        m_lastActivity.remove(id);
        emit silent(id);
    }
}

} // namespace brivo::server
