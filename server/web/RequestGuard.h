#pragma once

#include <QHash>
#include <QSslConfiguration>
#include <QTcpServer>

#include <memory>

class QTcpSocket;

namespace brivo::rtmp {
class AcceptLoop;
}

namespace brivo::server {

/// The listening socket of the web server. It watches each connection's bytes before the HTTP parser
/// buffers them and cuts off requests that would grow without bound: a header block over
/// kMaxHeaderBytes (431), a body declared larger than maxBodyBytes (413), a body without a declared
/// length (411). Requests within the limits pass through untouched, pipelined ones included.
/// It also keeps the connections in bounds: a cap in total and per address (503 beyond), a time
/// for each header block and for an idle kept-alive connection, and a close after the response
/// when the request asked for it ("Connection: close", or HTTP/1.0 without keep-alive). After an
/// accept error (out of descriptors) it pauses and accepts again shortly after. With a TLS
/// configuration the sockets are QSslSockets and all of this sees the decrypted bytes; the header
/// time-out then covers the TLS handshake too.
class RequestGuard : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int kMaxHeaderBytes = 16 * 1024;
    struct Limits {
        int maxConnections = 1000; ///< 0: none
        int perAddress = 50;       ///< 0: none
        int headerTimeoutMs = 15000;
        int idleTimeoutMs = 30000;
        int acceptRetryMs = 250;
    };

    explicit RequestGuard(QObject* parent = nullptr);
    ~RequestGuard() override;
    /// QTcpServer's, with the accepting done by an AcceptLoop.
    bool listen(const QHostAddress& address, quint16 port);
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    qint64 maxBodyBytes() const { return m_maxBodyBytes; }
    void setLimits(const Limits& limits) { m_limits = limits; }
    /// Serves HTTPS from now on: new connections are TLS with this configuration (open ones keep
    /// theirs, so a renewed certificate drops nobody).
    void setTlsConfiguration(const QSslConfiguration& tls) {
        m_tls = tls;
        m_secure = true;
    }
    bool isSecure() const { return m_secure; }
    int openConnections() const { return m_open; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    qint64 m_maxBodyBytes = 6 * 1024 * 1024;
    Limits m_limits;
    QSslConfiguration m_tls;
    bool m_secure = false;
    int m_open = 0;
    QHash<QString, int> m_perAddress;
    std::unique_ptr<rtmp::AcceptLoop> m_accept;
};

} // namespace brivo::server
