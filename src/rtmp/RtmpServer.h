#pragma once

#include "ServerApplication.h"
#include "ServerConnection.h"
#include "Session.h"
#include "Transport.h"

#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <memory>
#include <vector>

namespace brivo::rtmp {

class AcceptLoop;
class IoThread;
class LogThrottle;
class SharedObjectHost;
class StreamRelay;

struct ServerConfig {
    SessionConfig session;         ///< handshake time-out, chunk size 4096, window
    quint8 peerBandwidthLimit = 2; ///< dynamic
    /// Connections admitted at once (refused ones do not count).
    int maxConnections = 1000;
    /// Admitted connections of one network address, counted from the accept on; 0: no limit.
    /// Connections over a limit are answered with a rejected connect saying why while few such
    /// answers are under way (refusalsPerAddress of one address, refusalsInTotal in all), and
    /// closed at once beyond that.
    int maxConnectionsPerAddress = 0;
    int refusalsPerAddress = 2;
    int refusalsInTotal = 64;
    /// A connection that has not sent connect by then is dropped.
    int connectTimeoutMs = 5000;
    /// Pause before accepting again after the system refused an accept (out of descriptors).
    int acceptRetryMs = 250;
    int maxStreamsPerConnection = 32;
    int maxSharedObjectsPerConnection = 64;
    /// Ping Request interval; a peer that sends nothing for two intervals is dropped. 0: off.
    int pingIntervalMs = 60000;
    /// Threads that own the connections' sockets (handshake, chunks, writing); the application
    /// still runs on the server's thread. 0: the server's thread does it all.
    int ioThreads = 0;
    /// With I/O threads, the connections open at once before each further one starts: below it the
    /// server's thread owns new sockets itself, as a hand-off costs more than it spreads. 0: all
    /// the threads run from the start and take every connection.
    int connectionsPerIoThread = 0;
};

/// The server role: accepts connections, runs the handshake and hands connect and calls to the
/// application. Shared objects and live streams are hosted for the one application.
class RtmpServer : public QObject {
    Q_OBJECT
public:
    /// The application is not owned and must outlive the server; null uses the default one
    /// (accepts everything, answers no calls).
    explicit RtmpServer(ServerApplication* application = nullptr, const ServerConfig& config = {},
                        QObject* parent = nullptr);
    ~RtmpServer() override;

    /// Plain RTMP; port 0 picks a free one (see serverPort()).
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    /// RTMPS beside (or instead of) the plain listener: the same application, streams and shared
    /// objects, with TLS under the handshake (see tlsPort()).
    bool listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls);
    /// Connections accepted from now on use this (a renewed certificate); open ones keep theirs.
    void setTlsConfiguration(const QSslConfiguration& tls);
    /// The plain listener's port and address (0 and null when it does not listen).
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
    quint16 tlsPort() const;
    QHostAddress tlsAddress() const;
    QString errorString() const;
    /// Stops listening and closes every connection.
    void close();

    ServerApplication* application() const { return m_app; }
    const ServerConfig& config() const { return m_config; }
    SharedObjectHost* sharedObjects() const { return m_sharedObjects; }
    StreamRelay* streams() const { return m_relay; }
    /// Live connections (any state), by id.
    QList<ServerConnection*> connections() const;
    ServerConnection* connection(quint64 id) const;
    /// I/O threads running now (with connectionsPerIoThread, started as connections come).
    int ioThreadCount() const { return int(m_io.size()); }

signals:
    void newConnection(brivo::rtmp::ServerConnection* connection);
    /// After the application accepted the connect.
    void clientConnected(brivo::rtmp::ServerConnection* connection);
    void clientDisconnected(brivo::rtmp::ServerConnection* connection);

private:
    friend class ServerConnection;
    void onNewConnection(qintptr descriptor, const Transport& transport);
    void onConnectionClosed(ServerConnection* c);
    /// The thread for a new connection's socket (null: this one), started if the load asks for it.
    IoThread* ioThreadForNewConnection();
    /// Why a new connection from address is refused ("" when it is not).
    QString refusalFor(const QHostAddress& address) const;

    ServerApplication* m_app;
    ServerApplication m_defaultApp;
    ServerConfig m_config;
    std::unique_ptr<QTcpServer> m_tcp;
    std::unique_ptr<AcceptLoop> m_accept;
    std::unique_ptr<QTcpServer> m_tlsListener;
    std::unique_ptr<AcceptLoop> m_tlsAccept;
    Transport m_tlsTransport;
    QString m_error;
    QMap<quint64, QPointer<ServerConnection>> m_connections;
    quint64 m_nextId = 1;
    QHash<QString, int> m_perAddress; ///< admitted live connections by peer address
    QHash<QString, int> m_refusingPerAddress;
    int m_admitted = 0;
    int m_refusing = 0;
    SharedObjectHost* m_sharedObjects;
    StreamRelay* m_relay;
    std::unique_ptr<LogThrottle> m_log;
    std::vector<std::unique_ptr<IoThread>> m_io;
};

} // namespace brivo::rtmp
