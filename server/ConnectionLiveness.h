#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>

namespace brivo::server {

/// Which connections are alive: each one's last data and, until it logs in, when it opened. Once a
/// second it tells the connections silent longer than the keep-alive and those that did not log in
/// within the login time; the application closes them.
class ConnectionLiveness : public QObject {
    Q_OBJECT
public:
    /// loginTimeoutSeconds 0: a connection may wait for ever before it logs in. loggedIn tells
    /// whether a connection has a session.
    ConnectionLiveness(int loginTimeoutSeconds, std::function<QDateTime()> now,
                       std::function<bool(quint64)> loggedIn, QObject* parent = nullptr);

    void opened(quint64 connectionId);
    /// Data arrived on the connection: it is alive, whatever the data is.
    void active(quint64 connectionId);
    /// The connection has a session: the login time no longer counts for it.
    void loggedIn(quint64 connectionId) { m_awaitingLogin.remove(connectionId); }
    void closed(quint64 connectionId);
    /// Seconds of silence after which a connection is closed (0: never); counts from the last data.
    void setKeepAliveSeconds(int seconds);
    int keepAliveSeconds() const { return m_keepAliveSeconds; }
    /// Judges the connections now (also once a second while there is something to judge).
    void check();

signals:
    /// The connection did not log in in time (it is forgotten here; close it).
    void loginTimedOut(quint64 connectionId);
    /// The connection was silent for the keep-alive (forgotten here; end its session, close it).
    void silent(quint64 connectionId);

private:
    void startChecks();

    int m_loginTimeoutSeconds;
    std::function<QDateTime()> m_now;
    std::function<bool(quint64)> m_loggedIn;
    int m_keepAliveSeconds = 0;
    QHash<quint64, qint64> m_lastActivity;  ///< per connection, ms of now()
    QHash<quint64, qint64> m_awaitingLogin; ///< connections without a session: opened at, ms of now()
    QTimer m_timer;
    QElapsedTimer m_sinceCheck; ///< real time, to tell a stall of this thread from silence
};

} // namespace brivo::server
