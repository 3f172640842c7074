#pragma once

#include "ServerApplication.h"
#include "ServerConnection.h"
#include "Session.h"

#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

namespace brivo::rtmp {

class SharedObjectHost;
class StreamRelay;

struct ServerConfig {
    SessionConfig session;         ///< handshake time-out, chunk size 4096, window
    quint8 peerBandwidthLimit = 2; ///< dynamic
    int maxConnections = 1000;
    int maxStreamsPerConnection = 32;
    int maxSharedObjectsPerConnection = 64;
    /// Ping Request interval; a peer that sends nothing for two intervals is dropped. 0: off.
    int pingIntervalMs = 60000;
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

    /// Port 0 picks a free one (see serverPort()).
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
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

signals:
    void newConnection(brivo::rtmp::ServerConnection* connection);
    /// After the application accepted the connect.
    void clientConnected(brivo::rtmp::ServerConnection* connection);
    void clientDisconnected(brivo::rtmp::ServerConnection* connection);

private:
    friend class ServerConnection;
    void onNewConnection();
    void onConnectionClosed(ServerConnection* c);

    ServerApplication* m_app;
    ServerApplication m_defaultApp;
    ServerConfig m_config;
    QTcpServer m_tcp;
    QMap<quint64, QPointer<ServerConnection>> m_connections;
    quint64 m_nextId = 1;
    SharedObjectHost* m_sharedObjects;
    StreamRelay* m_relay;
};

} // namespace brivo::rtmp
