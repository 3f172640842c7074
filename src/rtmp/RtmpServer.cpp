#include "RtmpServer.h"

#include "LogThrottle.h"
#include "RtmpLog.h"
#include "ServerConnection.h"
#include "SharedObjectHost.h"
#include "StreamRelay.h"

namespace brivo::rtmp {

RtmpServer::RtmpServer(ServerApplication* application, const ServerConfig& config, QObject* parent)
    : QObject(parent)
    , m_app(application ? application : &m_defaultApp)
    , m_config(config)
    , m_sharedObjects(new SharedObjectHost(this))
    , m_relay(new StreamRelay(this))
    , m_log(std::make_unique<LogThrottle>([](const QString& line, int count) {
        if (count == 1)
            qCWarning(lcRtmpServer).noquote() << line;
        else
            qCWarning(lcRtmpServer).noquote() << line << QStringLiteral("(%1 times)").arg(count);
    })) {
    QObject::connect(&m_tcp, &QTcpServer::newConnection, this, &RtmpServer::onNewConnection);
    QObject::connect(&m_tcp, &QTcpServer::acceptError, this, &RtmpServer::onAcceptError);
}

RtmpServer::~RtmpServer() {
    close();
}

bool RtmpServer::listen(const QHostAddress& address, quint16 port) {
    if (!m_tcp.listen(address, port)) {
        qCWarning(lcRtmpServer) << "cannot listen on" << address << port << m_tcp.errorString();
        return false;
    }
    qCInfo(lcRtmpServer) << "listening on" << m_tcp.serverAddress() << m_tcp.serverPort();
    return true;
}

quint16 RtmpServer::serverPort() const {
    return m_tcp.serverPort();
}

QHostAddress RtmpServer::serverAddress() const {
    return m_tcp.serverAddress();
}

QString RtmpServer::errorString() const {
    return m_tcp.errorString();
}

void RtmpServer::close() {
    m_tcp.close();
    const auto all = m_connections;
    for (const QPointer<ServerConnection>& c : all) {
        if (c)
            c->close();
    }
}

QList<ServerConnection*> RtmpServer::connections() const {
    QList<ServerConnection*> out;
    for (const QPointer<ServerConnection>& c : m_connections) {
        if (c)
            out.append(c);
    }
    return out;
}

ServerConnection* RtmpServer::connection(quint64 id) const {
    return m_connections.value(id);
}

QString RtmpServer::refusalFor(const QHostAddress& address) const {
    if (m_connections.size() >= m_config.maxConnections)
        return QStringLiteral("The server is full. Try again later.");
    if (m_config.maxConnectionsPerAddress > 0 &&
        m_perAddress.value(address.toString()) >= m_config.maxConnectionsPerAddress)
        return QStringLiteral("Too many connections from your address.");
    return {};
}

void RtmpServer::onNewConnection() {
    // Refused peers are told why in the connect reply; only past this margin are they dropped
    // unanswered, so a flood cannot make the refusals themselves exhaust the server.
    const int hardCap = m_config.maxConnections + qMax(16, m_config.maxConnections / 10);
    while (m_tcp.hasPendingConnections()) {
        QTcpSocket* socket = m_tcp.nextPendingConnection();
        if (!socket)
            break;
        const QString address = socket->peerAddress().toString();
        if (m_connections.size() >= hardCap) {
            m_log->note(QStringLiteral("hard cap"),
                        QStringLiteral("%1 connections open: dropping new ones (last from %2)")
                            .arg(m_connections.size())
                            .arg(address));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const QString refusal = refusalFor(socket->peerAddress());
        auto* c = new ServerConnection(this, m_nextId++, socket, m_config.session);
        c->m_refusal = refusal;
        if (!refusal.isEmpty())
            m_log->note(QStringLiteral("refused ") + refusal,
                        QStringLiteral("refusing a connection from %1: %2").arg(address, refusal));
        m_connections.insert(c->id(), c);
        ++m_perAddress[address];
        emit newConnection(c);
        c->start();
    }
}

void RtmpServer::onAcceptError(QAbstractSocket::SocketError error) {
    // QTcpServer stops accepting after such an error (out of descriptors, mostly); existing
    // connections go on, and accepting starts again once the system has room.
    m_log->note(QStringLiteral("accept error"), QStringLiteral("cannot accept connections (%1: %2); retrying")
                                                    .arg(int(error))
                                                    .arg(m_tcp.errorString()));
    m_tcp.pauseAccepting();
    QTimer::singleShot(m_config.acceptRetryMs, this, [this] {
        if (m_tcp.isListening())
            m_tcp.resumeAccepting();
    });
}

void RtmpServer::onConnectionClosed(ServerConnection* c) {
    m_connections.remove(c->id());
    const QString address = c->peerAddress().toString();
    if (auto it = m_perAddress.find(address); it != m_perAddress.end() && --*it <= 0)
        m_perAddress.erase(it);
    if (c->m_wasConnected)
        emit clientDisconnected(c);
    c->deleteLater();
}

} // namespace brivo::rtmp
