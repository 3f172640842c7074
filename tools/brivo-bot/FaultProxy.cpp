/*
 * Relays TCP connections between local clients and one server, and breaks or stalls them on
 * request. Each accepted socket is paired with an outgoing one in a Link, and pump() copies bytes
 * both ways whenever either side has data or the outgoing side connects. drop() ends both sides
 * together, whichever of them failed first. cutRandom() and holdRandom() choose a victim through
 * pickLive(), and the relay relies on the event loop of its thread for its signals and timers.
 */
#include "FaultProxy.h"

#include "BotLog.h"

#include <QTimer>

namespace brivo::bot {

FaultProxy::FaultProxy(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &FaultProxy::onNewConnection);
}

FaultProxy::~FaultProxy() {
    // Sockets first: their signals must not reach a half-destroyed proxy.
    for (auto& l : m_links) {
        l->down->disconnect(this);
        l->up->disconnect(this);
    }
    m_links.clear();
}

bool FaultProxy::start(const QString& host, quint16 port) {
    m_host = host;
    m_port = port;
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl FaultProxy::relayUrl(const QUrl& target) const {
    // Copying the target keeps its scheme, path and query. The port is known only after start()
    // has succeeded.
    QUrl u(target);
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(port());
    return u;
}

void FaultProxy::onNewConnection() {
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        auto link = std::make_unique<Link>();
        Link* l = link.get();
        // The server is the parent of the sockets it hands out; the link becomes the sole owner
        // here.
        s->setParent(nullptr);
        l->down.reset(s);
        l->up = std::make_unique<QTcpSocket>();
        l->down->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        l->up->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_links.push_back(std::move(link));
        connect(l->down.get(), &QTcpSocket::readyRead, this, [this, l] { pump(l); });
        connect(l->up.get(), &QTcpSocket::readyRead, this, [this, l] { pump(l); });
        connect(l->up.get(), &QTcpSocket::connected, this, [this, l] { pump(l); });
        connect(l->down.get(), &QTcpSocket::disconnected, this, [this, l] { drop(l); });
        connect(l->up.get(), &QTcpSocket::disconnected, this, [this, l] { drop(l); });
        connect(l->up.get(), &QTcpSocket::errorOccurred, this, [this, l] { drop(l); });
        l->up->connectToHost(m_host, m_port);
    }
}

void FaultProxy::pump(Link* l) {
    // Bytes of a held link stay in its sockets until the hold ends.
    if (l->dead || l->held)
        return;
    if (l->up->state() != QAbstractSocket::ConnectedState)
        return; // the client's bytes wait in its socket until the server side is up
    if (l->down->bytesAvailable() > 0)
        l->up->write(l->down->readAll());
    if (l->up->bytesAvailable() > 0)
        l->down->write(l->up->readAll());
}

void FaultProxy::drop(Link* l) {
    if (l->dead)
        return;
    // Set before the aborts, because abort() can emit disconnected at once and lead back into
    // drop().
    l->dead = true;
    l->down->abort();
    l->up->abort();
    // Removed later: this runs inside the sockets' own signals.
    QTimer::singleShot(0, this, [this, l] {
        m_links.remove_if([l](const std::unique_ptr<Link>& p) { return p.get() == l; });
    });
}

// Counts held links and those still connecting too, which pickLive() leaves out.
int FaultProxy::liveLinks() const {
    int n = 0;
    for (const auto& l : m_links)
        n += l->dead ? 0 : 1;
    return n;
}

FaultProxy::Link* FaultProxy::pickLive() {
    std::vector<Link*> live;
    for (const auto& l : m_links) {
        // A link already held is passed over, so an earlier hold's timer cannot end a later one.
        if (!l->dead && !l->held && l->up->state() == QAbstractSocket::ConnectedState)
            live.push_back(l.get());
    }
    if (live.empty())
        return nullptr;
    return live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(m_random)];
}

bool FaultProxy::cutRandom() {
    Link* l = pickLive();
    if (!l)
        return false;
    ++m_cuts;
    drop(l);
    return true;
}

bool FaultProxy::holdRandom(int ms) {
    Link* l = pickLive();
    if (!l)
        return false;
    ++m_holds;
    l->held = true;
    QTimer::singleShot(ms, this, [this, l] {
        // The link may have been dropped and freed during the hold, so its pointer is only
        // compared until the list confirms it.
        for (const auto& p : m_links) {
            if (p.get() == l) {
                l->held = false;
                // Bytes that arrived during the hold have already had their readyRead, so they are
                // moved here.
                pump(l);
            }
        }
    });
    return true;
}

} // namespace brivo::bot
