#pragma once

#include "amf/AmfValue.h"
#include "server/ServerLimits.h"
#include "storage/Id.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>

namespace brivo::rtmp {
class RtmpServer;
}

namespace brivo::server {

class ChatApplication;
class ChatCore;
class ChatStore;
class WebServer;

struct ChatServerOptions {
    QString dataDir;
    bool rtmp = true; ///< the plain RTMP listener
    QHostAddress rtmpAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 rtmpPort = 1935; ///< 0 picks a free port
    bool http = true;
    QHostAddress httpAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 httpPort = 8080;
    bool rtmps = false; ///< RTMP over TLS, with certFile and keyFile
    QHostAddress rtmpsAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 rtmpsPort = 1936;
    bool https = false; ///< HTTP over TLS, with certFile and keyFile
    QHostAddress httpsAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 httpsPort = 8443;
    QString certFile; ///< PEM: the server's certificate, then any intermediate ones
    QString keyFile;  ///< PEM: its private key, unencrypted
    /// Logins and registrations over plain RTMP are refused (needs rtmps).
    bool secureLoginsOnly = false;
    bool demo = false;         ///< seed the demo site into an empty database
    QString assetsDir;         ///< "" : the source tree's assets
    int keepAliveSeconds = -1; ///< -1: the option "keepalive_seconds"; 0: never time out
    ServerLimits limits;
};

/// brivo-server in one object: the store, the RTMP application "brivo" and the web server.
/// Tests start it in process on port 0 and use the control functions at the end.
class ChatServer : public QObject {
    Q_OBJECT
public:
    explicit ChatServer(QObject* parent = nullptr);
    ~ChatServer() override;

    /// Opens the data folder and starts listening; false with *error set when it cannot.
    bool start(const ChatServerOptions& options, QString* error = nullptr);
    /// Closes every connection and the database.
    void stop();
    bool isRunning() const { return m_rtmp != nullptr; }

    /// Reads the certificate and key files again; connections from now on use them, open ones
    /// keep theirs. False with *error set (the old ones stay) when they cannot be used.
    bool reloadCertificate(QString* error = nullptr);

    quint16 rtmpPort() const;
    quint16 httpPort() const;
    quint16 rtmpsPort() const;
    quint16 httpsPort() const;
    /// "rtmp://127.0.0.1:PORT/brivo" ("" when plain RTMP is off)
    QString rtmpUrl() const;
    /// "rtmps://127.0.0.1:PORT/brivo" ("" without RTMPS)
    QString rtmpsUrl() const;
    /// The web server address clients use ("http://127.0.0.1:PORT/server").
    QString webBase() const;

    ChatStore& store() { return *m_store; }
    ChatCore& core();
    /// The RTMP connections open (refused ones being answered included).
    int rtmpConnectionCount() const;

    // Control interface for tests.
    /// Closes the connection the user is logged in on; false when he has none.
    bool dropConnection(Id userId);
    /// Sends an event record as the application would, routed by its scope (personal to the
    /// receiver, room to the room's members, global to everyone).
    void pushEvent(int scope, const QString& type, const amf::Value& body, Id sender, Id receiver);
    /// Moves the application's clock forward (ban expiry, keep-alive).
    void advanceClock(qint64 ms);
    /// Stops (or resumes) forwarding a published stream's media to its players, as a stalled
    /// relay would; the publication itself goes on.
    void setStreamForwarding(const QString& streamName, bool on);

private:
    std::unique_ptr<ChatStore> m_store;
    std::unique_ptr<ChatApplication> m_app;
    std::unique_ptr<rtmp::RtmpServer> m_rtmp;
    std::unique_ptr<WebServer> m_web;
    QString m_certFile, m_keyFile;
};

} // namespace brivo::server
