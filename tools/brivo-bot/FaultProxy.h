#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <list>
#include <memory>
#include <random>

namespace brivo::bot {

/// A TCP relay between the sessions and the server that can cut a connection or hold its data
/// back for a while, so reconnection runs against real socket losses.
class FaultProxy : public QObject {
    Q_OBJECT
public:
    explicit FaultProxy(QObject* parent = nullptr);
    ~FaultProxy() override;

    /// Listens on 127.0.0.1 on a free port and relays to host:port.
    bool start(const QString& host, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    /// The same address with the proxy as host and port.
    QUrl relayUrl(const QUrl& target) const;

    int liveLinks() const;
    /// Cuts one live connection chosen at random; false when there is none.
    bool cutRandom();
    /// Stops relaying one live connection's data, both ways, for `ms`; false when there is none.
    bool holdRandom(int ms);
    quint64 cuts() const { return m_cuts; }
    quint64 holds() const { return m_holds; }

private:
    struct Link {
        std::unique_ptr<QTcpSocket> down;
        std::unique_ptr<QTcpSocket> up;
        bool held = false;
        bool dead = false;
    };

    void onNewConnection();
    void pump(Link* link);
    void drop(Link* link);
    Link* pickLive();

    QTcpServer m_server;
    QString m_host;
    quint16 m_port = 0;
    std::list<std::unique_ptr<Link>> m_links;
    std::mt19937 m_random{std::random_device{}()};
    quint64 m_cuts = 0;
    quint64 m_holds = 0;
};

} // namespace brivo::bot
