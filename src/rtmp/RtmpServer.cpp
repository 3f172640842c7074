#include "RtmpServer.h"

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
    , m_relay(new StreamRelay(this)) {
    QObject::connect(&m_tcp, &QTcpServer::newConnection, this, &RtmpServer::onNewConnection);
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

void RtmpServer::onNewConnection() {
    while (m_tcp.hasPendingConnections()) {
        QTcpSocket* socket = m_tcp.nextPendingConnection();
        if (!socket)
            break;
        if (m_connections.size() >= m_config.maxConnections) {
            qCWarning(lcRtmpServer) << "connection limit reached; refusing" << socket->peerAddress();
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* c = new ServerConnection(this, m_nextId++, socket, m_config.session);
        m_connections.insert(c->id(), c);
        emit newConnection(c);
        c->start();
    }
}

void RtmpServer::onConnectionClosed(ServerConnection* c) {
    m_connections.remove(c->id());
    if (c->m_wasConnected)
        emit clientDisconnected(c);
    c->deleteLater();
}

} // namespace brivo::rtmp
