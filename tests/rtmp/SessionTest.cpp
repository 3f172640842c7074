// The transport both roles share, over real sockets: control traffic and refusal of bad peers.
#include "rtmp/Session.h"
#include "rtmp/ChunkWriter.h"
#include "rtmp/Handshake.h"
#include "rtmp/NetConnection.h"
#include "rtmp/RtmpServer.h"

#include "TestSupport.h"
#include "TestTls.h"

#include <gtest/gtest.h>

#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QtEndian>

using namespace brivo::rtmp;
using brivo::test::fromHex;
using brivo::test::waitFor;

namespace {

/// A client Session and a server Session joined by a loopback socket pair.
struct Pair {
    Pair(const SessionConfig& clientConfig = {}, const SessionConfig& serverConfig = {}) {
        EXPECT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
        auto* socket = new QTcpSocket;
        client = std::make_unique<Session>(Role::Client, socket, clientConfig);
        socket->connectToHost(QHostAddress::LocalHost, listener.serverPort());
        EXPECT_TRUE(waitFor([&] {
            return listener.hasPendingConnections() && socket->state() == QAbstractSocket::ConnectedState;
        }));
        server = std::make_unique<Session>(Role::Server, listener.nextPendingConnection(), serverConfig);
        QObject::connect(server.get(), &Session::messageReceived, server.get(),
                         [this](const Message& m) { atServer.append(m); });
        QObject::connect(client.get(), &Session::messageReceived, client.get(),
                         [this](const Message& m) { atClient.append(m); });
        server->start();
        client->start();
        EXPECT_TRUE(waitFor([&] { return client->isEstablished() && server->isEstablished(); }));
    }
    QTcpServer listener;
    std::unique_ptr<Session> client, server;
    QList<Message> atServer, atClient;
};

/// A raw peer that completes the handshake by hand (over TLS when asked) and then writes
/// whatever bytes it likes.
struct RawClient {
    explicit RawClient(quint16 port, bool tls = false)
        : tls(tls) {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] {
            const QByteArray reply = handshake.feed(socket.readAll());
            if (!reply.isEmpty())
                socket.write(reply);
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { dropped = true; });
        if (tls) {
            socket.setSslConfiguration(brivo::test::clientTls());
            socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        } else {
            socket.connectToHost(QHostAddress::LocalHost, port);
        }
    }
    bool shakeHands() {
        if (!waitFor([&] {
                return tls ? socket.isEncrypted() : socket.state() == QAbstractSocket::ConnectedState;
            }))
            return false;
        socket.write(handshake.start());
        return waitFor([&] { return handshake.state() == Handshake::State::Done; });
    }
    bool tls;
    QSslSocket socket; // in its plain mode a TCP socket like any other
    Handshake handshake{Role::Client};
    bool dropped = false;
};

} // namespace

TEST(Session, ControlTrafficBothWays) {
    SessionConfig small;
    small.outChunkSize = 4096;
    Pair p(small, small);
    // Both sides announced 4096 after the handshake.
    ASSERT_TRUE(
        waitFor([&] { return p.client->peerChunkSize() == 4096 && p.server->peerChunkSize() == 4096; }));

    // Ping request is answered with the same value, without the client's owner seeing it.
    p.server->sendUserControl(UserControlEvent::PingRequest, 0x01020304);
    ASSERT_TRUE(waitFor([&] { return !p.atServer.isEmpty(); }));
    EXPECT_EQ(p.atServer[0].typeId, MessageType::UserControl);
    EXPECT_EQ(p.atServer[0].payload, fromHex("0007 01020304"));
    EXPECT_TRUE(p.atClient.isEmpty());

    // Set Peer Bandwidth is answered with a Window Ack Size; the server then gets acknowledgements.
    p.server->sendPeerBandwidth(5000, 2);
    ASSERT_TRUE(waitFor([&] { return p.server->peerWindow() == 5000; }));
    p.server->sendWindowAckSize(3000);
    Message big;
    big.typeId = MessageType::DataAmf0;
    big.streamId = 1;
    big.payload = QByteArray(10000, 'x');
    p.server->send(big);
    ASSERT_TRUE(waitFor([&] { return p.server->peerAcknowledged() > 3000; }));
    EXPECT_LE(p.server->peerAcknowledged(), p.client->bytesReceived());
    ASSERT_TRUE(waitFor([&] { return p.atClient.size() == 1; }));
    EXPECT_EQ(p.atClient[0].payload.size(), 10000);
}

// More than the kernel takes at once: whatever is written directly and whatever Qt buffers must
// arrive whole and in order.
TEST(Session, BulkSendArrivesInOrder) {
    Pair p;
    constexpr int Count = 60;
    for (int i = 0; i < Count; ++i) {
        Message m;
        m.typeId = MessageType::Video;
        m.streamId = 1;
        m.timestamp = quint32(i * 40);
        m.chunkStreamId = ChunkStream::Video;
        m.payload = QByteArray(200 * 1024 + i, char('a' + i % 26));
        p.server->send(m);
        if (i % 20 == 0)
            p.server->flush();
    }
    ASSERT_TRUE(waitFor([&] { return p.atClient.size() == Count; }, 20000));
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(p.atClient[i].timestamp, quint32(i * 40));
        EXPECT_EQ(p.atClient[i].payload, QByteArray(200 * 1024 + i, char('a' + i % 26)));
    }
}

// The same table after a TLS handshake: the decrypted bytes meet the same checks.
class SessionRules : public ::testing::TestWithParam<bool> {};

TEST_P(SessionRules, ServerDropsPeersThatBreakTheRules) {
    const bool tls = GetParam();
    ASSERT_TRUE(brivo::test::TestCertificates::get().ok);
    RtmpServer server;
    ASSERT_TRUE(tls ? server.listenTls(QHostAddress::LocalHost, 0, brivo::test::serverTls())
                    : server.listen());
    const quint16 port = tls ? server.tlsPort() : server.serverPort();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QList<Case> cases = {
        {"header continuing an unknown chunk stream", fromHex("43 000000 000004 14 00000000")},
        {"command larger than the bound", fromHex("03 000000 F00000 14 00000000") + QByteArray(64, 'a')},
        {"chunk size 0", fromHex("02 000000 000004 01 00000000 00000000")},
        {"undecodable command", fromHex("03 000000 000004 14 00000000 0A0B0C0D")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient raw(port, tls);
        ASSERT_TRUE(raw.shakeHands());
        raw.socket.write(c.bytes);
        EXPECT_TRUE(waitFor([&] { return raw.dropped; }));
    }
    // Unknown message types are skipped, not fatal: connect still works afterwards.
    RawClient raw(port, tls);
    ASSERT_TRUE(raw.shakeHands());
    raw.socket.write(fromHex("03 000000 000002 63 00000000 ABCD"));
    ChunkWriter w;
    Command connect;
    connect.name = QStringLiteral("connect");
    connect.transactionId = 1;
    connect.commandObject =
        brivo::amf::Value::object({{QStringLiteral("app"), brivo::amf::Value::string(QStringLiteral("x"))}});
    raw.socket.write(w.write(CommandCodec::encode(connect, brivo::amf::Encoding::Amf0)));
    ASSERT_TRUE(waitFor(
        [&] { return !server.connections().isEmpty() && server.connections().last()->isConnected(); }));
    EXPECT_FALSE(raw.dropped);
}

INSTANTIATE_TEST_SUITE_P(Transports, SessionRules, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Tls" : "Plain";
                         });

TEST(Session, HandshakeTimesOut) {
    ServerConfig cfg;
    cfg.session.handshakeTimeoutMs = 100;
    cfg.connectTimeoutMs = 300;
    RtmpServer server(nullptr, cfg);
    ASSERT_TRUE(server.listen());
    RawClient silent(server.serverPort());
    ASSERT_TRUE(waitFor([&] { return silent.socket.state() == QAbstractSocket::ConnectedState; }));
    silent.socket.write(fromHex("03")); // C0 only, never C1
    EXPECT_TRUE(waitFor([&] { return silent.dropped; }, 3000));
    // A peer that shakes hands but never sends connect is dropped as well.
    RawClient idle(server.serverPort());
    ASSERT_TRUE(idle.shakeHands());
    EXPECT_TRUE(waitFor([&] { return idle.dropped; }, 3000));
}

TEST(Session, ServerPingsAndDropsSilentPeers) {
    ServerConfig cfg;
    cfg.pingIntervalMs = 50;
    RtmpServer server(nullptr, cfg);
    ASSERT_TRUE(server.listen());
    RawClient raw(server.serverPort());
    ASSERT_TRUE(raw.shakeHands());
    ChunkWriter w;
    Command connect;
    connect.name = QStringLiteral("connect");
    connect.transactionId = 1;
    connect.commandObject =
        brivo::amf::Value::object({{QStringLiteral("app"), brivo::amf::Value::string(QStringLiteral("x"))}});
    raw.socket.write(w.write(CommandCodec::encode(connect, brivo::amf::Encoding::Amf0)));
    // The raw peer never answers the pings: it is dropped after two silent intervals.
    ASSERT_TRUE(waitFor([&] { return raw.dropped; }, 3000));
    EXPECT_GT(raw.handshake.takeRemainder().count(fromHex("0006")), 0); // it was pinged first

    // Our client answers pings and stays.
    NetConnection nc;
    nc.connectTo(QStringLiteral("rtmp://127.0.0.1:%1/x").arg(server.serverPort()));
    ASSERT_TRUE(waitFor([&] { return nc.isConnected(); }));
    ServerConnection* sc = server.connections().last();
    int seenTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] { ++seenTicks; });
    ticker.start(50);
    ASSERT_TRUE(waitFor([&] { return seenTicks >= 6; }));
    EXPECT_TRUE(nc.isConnected());
    EXPECT_TRUE(sc->isConnected());
}
