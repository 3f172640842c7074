/*
 * Accepts sockets from a plain and a TLS listener, decides whether each peer is admitted, refused
 * with an answer or closed at once, and wraps the kept ones in ServerConnection objects. Both
 * accept loops end in onNewConnection and differ only in the Transport they pass. The counters
 * raised there are lowered in onConnectionClosed, and both pick them by whether m_refusal is
 * empty, so that must not change during a connection's life. Connections use the I/O threads until
 * they are deleted, which fixes the order of teardown.
 */
#include "RtmpServer.h"

#include "AcceptLoop.h"
#include "IoThread.h"
#include "LogThrottle.h"
#include "RtmpLog.h"
#include "ServerConnection.h"
#include "SharedObjectHost.h"
#include "StreamRelay.h"

#include <algorithm>
#include <functional>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brivo::rtmp {

namespace {
// Asks the system for the peer of a bare descriptor, since no socket object exists at this point.
// On failure neither output is touched.
bool peerOf(qintptr descriptor, QHostAddress* address, quint16* port) {
    sockaddr_storage peer{};
    socklen_t size = sizeof(peer);
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return false;
    address->setAddress(reinterpret_cast<const sockaddr*>(&peer));
    // The port is stored in network byte order: bytes 0x07 0x8F become 1935. For any other address
    // family the caller's value stays.
    if (peer.ss_family == AF_INET)
        *port = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    else if (peer.ss_family == AF_INET6)
        *port = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    return true;
}
} // namespace

// A null application selects m_defaultApp, which is constructed after m_app, so only its address
// may be used in the initialiser.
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
    m_tcp = std::make_unique<QTcpServer>();
    m_tlsListener = std::make_unique<QTcpServer>();
    // With connectionsPerIoThread above 0 the pool starts empty and ioThreadForNewConnection grows
    // it.
    if (m_config.connectionsPerIoThread <= 0)
        for (int i = 0; i < m_config.ioThreads; ++i)
            m_io.push_back(std::make_unique<IoThread>(i));
}

RtmpServer::~RtmpServer() {
    // Left to ~QObject, the child connections would be deleted only after the members, m_io among
    // them, were gone.
    close();
    // The connections (closed ones waiting for deletion too) talk to the I/O threads until they
    // are gone; the threads go last.
    qDeleteAll(findChildren<ServerConnection*>(QString(), Qt::FindDirectChildrenOnly));
    m_io.clear();
}

// The backlog has to be set before listen, because QTcpServer applies it at that moment.
bool RtmpServer::listen(const QHostAddress& address, quint16 port) {
    // Room for bursts: connections beyond the backlog lose their SYN and wait a second or more
    // to retry, which a flood of refused connections would impose on everyone.
    m_tcp->setListenBacklogSize(1024);
    if (!m_tcp->listen(address, port)) {
        m_error = m_tcp->errorString();
        qCWarning(lcRtmpServer) << "cannot listen on" << address << port << m_error;
        return false;
    }
    // Accepted descriptors go to the thread that will own their sockets, not to sockets here.
    m_accept = std::make_unique<AcceptLoop>(
        m_tcp.get(), [this](qintptr d) { onNewConnection(d, Transport()); },
        [](const QString& error) {
            qCWarning(lcRtmpServer).noquote() << "cannot accept connections:" << error << "(retrying)";
        },
        m_config.acceptRetryMs);
    // Address and port are read back from the listener, as a request for port 0 leaves the choice
    // to the system.
    qCInfo(lcRtmpServer) << "listening on" << m_tcp->serverAddress() << m_tcp->serverPort();
    return true;
}

bool RtmpServer::listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls) {
    // Stored before listening so that the first accepted connection finds it; it stays stored if
    // listening fails.
    setTlsConfiguration(tls);
    m_tlsListener->setListenBacklogSize(1024);
    if (!m_tlsListener->listen(address, port)) {
        m_error = m_tlsListener->errorString();
        qCWarning(lcRtmpServer) << "cannot listen for RTMPS on" << address << port << m_error;
        return false;
    }
    // The transport is read when a connection comes, so a renewed certificate applies to the next.
    m_tlsAccept = std::make_unique<AcceptLoop>(
        m_tlsListener.get(), [this](qintptr d) { onNewConnection(d, m_tlsTransport); },
        [](const QString& error) {
            qCWarning(lcRtmpServer).noquote() << "cannot accept RTMPS connections:" << error << "(retrying)";
        },
        m_config.acceptRetryMs);
    qCInfo(lcRtmpServer) << "listening for RTMPS on" << m_tlsListener->serverAddress()
                         << m_tlsListener->serverPort();
    return true;
}

void RtmpServer::setTlsConfiguration(const QSslConfiguration& tls) {
    m_tlsTransport = Transport(tls);
}

quint16 RtmpServer::serverPort() const {
    return m_tcp->isListening() ? m_tcp->serverPort() : 0;
}

QHostAddress RtmpServer::serverAddress() const {
    return m_tcp->isListening() ? m_tcp->serverAddress() : QHostAddress();
}

quint16 RtmpServer::tlsPort() const {
    return m_tlsListener->isListening() ? m_tlsListener->serverPort() : 0;
}

QHostAddress RtmpServer::tlsAddress() const {
    return m_tlsListener->isListening() ? m_tlsListener->serverAddress() : QHostAddress();
}

QString RtmpServer::errorString() const {
    return m_error;
}

void RtmpServer::close() {
    // The accept loops hold raw pointers to the listeners, so they go first.
    m_accept.reset();
    m_tlsAccept.reset();
    m_tcp->close();
    m_tlsListener->close();
    // Iterates over a copy, since a connection that reports its end through onConnectionClosed is
    // removed from m_connections. The QPointers skip those deleted meanwhile.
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
    // An unknown id yields an empty QPointer and so null.
    return m_connections.value(id);
}

// Tests the counts before the new connection is added, hence >=: with a limit of 2 per address,
// the third is refused. The overall limit is tested first and decides the text when both are
// reached.
QString RtmpServer::refusalFor(const QHostAddress& address) const {
    if (m_admitted >= m_config.maxConnections)
        return QStringLiteral("The server is full. Try again later.");
    if (m_config.maxConnectionsPerAddress > 0 &&
        m_perAddress.value(address.toString()) >= m_config.maxConnectionsPerAddress)
        return QStringLiteral("Too many connections from your address.");
    return {};
}

// Owns the descriptor until a ServerConnection takes it, so each early return must close it. A
// refused connection that still gets an answer goes through the same path as an admitted one,
// newConnection signal included.
void RtmpServer::onNewConnection(qintptr descriptor, const Transport& transport) {
    QHostAddress peer;
    quint16 port = 0;
    if (!peerOf(descriptor, &peer, &port)) {
        ::close(int(descriptor)); // gone before we saw it
        return;
    }
    const QString address = peer.toString();
    const QString refusal = refusalFor(peer);
    if (!refusal.isEmpty()) {
        // Refused peers are told why in the connect reply, but only a few at a time: the rest is
        // closed at once, so that a flood of refused connections holds nothing.
        const bool answered = m_refusing < m_config.refusalsInTotal &&
                              m_refusingPerAddress.value(address) < m_config.refusalsPerAddress;
        // The key holds the reason without the address, so refusals of many peers for one reason
        // share a key.
        m_log->note(QStringLiteral("refused ") + refusal,
                    QStringLiteral("refusing a connection from %1: %2").arg(address, refusal));
        if (!answered) {
            ::close(int(descriptor));
            return;
        }
    }
    IoThread* io = ioThreadForNewConnection();
    auto* c = new ServerConnection(this, m_nextId++, descriptor, peer, port, io, m_config.session, transport);
    // Set before anything else sees the connection, because onConnectionClosed chooses the
    // counters by it.
    c->m_refusal = refusal;
    m_connections.insert(c->id(), c);
    // Counted before the signal and start(), so that a close caused by either finds its count
    // already there to take back.
    if (refusal.isEmpty()) {
        ++m_admitted;
        ++m_perAddress[address];
    } else {
        ++m_refusing;
        ++m_refusingPerAddress[address];
    }
    // Emitted before start() so that directly connected slots can set up the connection first.
    emit newConnection(c);
    c->start();
}

// Returns null when the server's own thread is to own the socket.
IoThread* RtmpServer::ioThreadForNewConnection() {
    if (m_config.ioThreads <= 0)
        return nullptr;
    if (const int per = m_config.connectionsPerIoThread; per > 0) {
        // The new connection is not in m_connections yet, while refused ones being answered are.
        // With 4 threads and 100 per thread, 99 open give 0, 100 give 1, 250 give 2, and from 400
        // on it stays at 4. At 0 the server's thread takes the socket even if threads from a
        // busier time are still running.
        const int wanted = std::min(m_config.ioThreads, int(m_connections.size()) / per);
        if (wanted == 0)
            return nullptr;
        // Threads stay once started: a site that was busy once is likely to be again.
        while (int(m_io.size()) < wanted)
            m_io.push_back(std::make_unique<IoThread>(int(m_io.size())));
    }
    // The thread with the fewest connections takes the new one.
    IoThread* io = nullptr;
    // Looks at every running thread, including those beyond the number wanted now; on a tie the
    // earliest started wins.
    for (const auto& t : m_io)
        if (!io || t->connectionCount() < io->connectionCount())
            io = t.get();
    return io;
}

// Must run once per connection, as a second call would lower the totals again.
void RtmpServer::onConnectionClosed(ServerConnection* c) {
    m_connections.remove(c->id());
    const QString address = c->peerAddress().toString();
    QHash<QString, int>& counts = c->m_refusal.isEmpty() ? m_perAddress : m_refusingPerAddress;
    --(c->m_refusal.isEmpty() ? m_admitted : m_refusing);
    // Drops an address when its count reaches 0, so the hash does not grow with each address ever
    // seen: 2 becomes 1 and stays, 1 becomes 0 and is erased.
    if (auto it = counts.find(address); it != counts.end() && --*it <= 0)
        counts.erase(it);
    // By now the connection is no longer listed in connections(), but the pointer is still valid
    // for the slots.
    if (c->m_wasConnected)
        emit clientDisconnected(c);
    // Deferred because callers further up the stack, such as close() or onNewConnection, may still
    // be using the object.
    c->deleteLater();
}

} // namespace brivo::rtmp
