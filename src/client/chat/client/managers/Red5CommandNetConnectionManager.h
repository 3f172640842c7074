#pragma once

#include "chat/client/managers/CommandConnection.h"
#include "util/Singleton.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

namespace brivo {

class Timer;

/// Owner of the one command connection: opens it, answers the server-invoked methods with
/// nothing, keeps it alive ("ping" every 3 s, "DataService.ping" every 15 s while connected),
/// opens the event channel on every success and reconnects after a loss with a delay of 1000 ms
/// doubling per loss up to 30 s (reset on success), each wait shortened by up to a fifth at
/// random so that clients dropped together do not return together.
///
/// A server that leaves three pings unanswered for 10 s is taken as lost: a hung server closes no
/// socket. At most one connection is live, so a pending reconnection finds the one a call opened
/// meanwhile and does nothing.
class Red5CommandNetConnectionManager : public QObject, public Singleton<Red5CommandNetConnectionManager> {
    Q_OBJECT
public:
    using ConnectionFactory = std::function<CommandConnection*()>;

    /// How connections are made (tests install one without sockets); null restores RTMP.
    static void setConnectionFactory(ConnectionFactory factory);

    /// Opens a new connection. Called once by the start sequence.
    void initialize();
    /// The current connection; with none, one is opened first and returned while it connects.
    CommandConnection* netConnection();
    /// The current connection or null, opening nothing.
    CommandConnection* currentConnection() const { return m_nc; }
    /// True when there is no connection or it is not established.
    bool isDisconnected() const;
    /// The back-off step of the next loss, in milliseconds (the wait is up to a fifth shorter).
    qint32 connectionDelay() const { return m_connectionDelay; }
    /// While a reconnection waits: milliseconds until it starts; otherwise -1.
    qint64 msecsToReconnect() const;
    /// Starts the waiting reconnection at once.
    void retryNow();
    /// Why the last connection could not be made secure (a certificate that does not verify, a
    /// server without TLS), in words; "" once a connection succeeds. Never worked around: the
    /// client goes on trying the same address, and no plain one.
    QString securityFailure() const { return m_securityFailure; }

    static constexpr qint32 MAX_DELAY = 30000;
    static constexpr qint32 PING_TIMEOUT = 10000;

signals:
    void securityFailureChanged();
    /// One record of the event channel ("receiveEvent"), for the event manager.
    void eventReceived(const QVariant& record);
    /// The connection is established and its event channel open. Comes before connected(), so
    /// that the login manager restores the session before anything else uses the connection.
    void established();
    /// The connection is established and the event channel opened.
    void connected();
    /// The connection was lost (or failed); a reconnection is scheduled.
    void disconnected();
    /// A reconnection attempt started.
    void reconnecting();

private:
    friend class Singleton<Red5CommandNetConnectionManager>;
    Red5CommandNetConnectionManager();
    void openConnection();
    void onNetStatus(const QString& code, const QString& level, const QString& description);
    void onConnectSuccess();
    void setSecurityFailure(const QString& failure);
    void onConnectionLost();
    void onReconnectTimer();
    void sendPing();
    void sendDataPing();

    QPointer<CommandConnection> m_nc;
    qint32 m_connectionDelay = 1000;
    QDateTime m_reconnectAt;
    QDateTime m_lastAnswer; ///< of the last ping answered on the current connection
    int m_unansweredPings = 0;
    bool m_pingAnswered = false;
    Timer* m_pingTimer2; ///< "ping", 3000 ms, never stopped once started
    Timer* m_pingTimer;  ///< "DataService.ping", 15000 ms, while connected
    Timer* m_reconnectTimer;
    QString m_securityFailure;
};

} // namespace brivo
