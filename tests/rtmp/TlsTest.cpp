// RTMP over TLS: what the client refuses and says, what the server survives.
#include "rtmp/NetConnection.h"
#include "rtmp/RtmpServer.h"
#include "rtmp/ServerConnection.h"
#include "rtmp/Session.h"

#include "TestSupport.h"
#include "TestTls.h"

#include <gtest/gtest.h>

#include <QSslSocket>

using namespace brivo::rtmp;
using brivo::test::clientTls;
using brivo::test::serverTls;
using brivo::test::TestCertificates;
using brivo::test::waitFor;

namespace {

/// The status a client ends up with after connecting to url, trusting the test authority.
NetStatus connectOnce(const QString& url, bool* connected = nullptr) {
    // The connection lives only inside this function, so the client side is destroyed on return. A
    // test that needs the connected flag has to pass the pointer, because there is nothing left to
    // ask afterwards.
    NetConnection nc;
    nc.setTlsConfiguration(clientTls());
    NetStatus last;
    // Each status overwrites the one before, so the caller gets the newest status seen when the
    // wait ends.
    QObject::connect(&nc, &NetConnection::netStatus, &nc, [&](const NetStatus& s) { last = s; });
    nc.connectTo(url);
    // A non-empty code marks the arrival of a status. If none comes within 10 seconds the returned
    // code is still empty, which matches neither Success nor Failed, so the caller's comparison
    // fails instead of the test hanging.
    waitFor([&] { return !last.code.isEmpty(); }, 10000);
    if (connected)
        *connected = nc.isConnected();
    return last;
}

// The literal address matters: it is the name the certificate is checked against, and it appears
// in the expected text of the wrong-host case.
QString rtmps(quint16 port) {
    return QStringLiteral("rtmps://127.0.0.1:%1/brivo").arg(port);
}

} // namespace

// Runs one connection against one fresh server for each certificate. The three refusals share a
// status code, so the description is what tells a wrong host, an expired date and an unknown
// authority apart.
TEST(Tls, CertificatesThatDoNotVerifyAreRefusedInWords) {
    const TestCertificates& certs = TestCertificates::get();
    ASSERT_TRUE(certs.ok) << certs.error.toStdString();
    struct Case {
        const char* name;
        QString certFile;
        QString description; ///< empty: the connection succeeds
    };
    const QList<Case> cases = {
        {"for another host", certs.otherHostFile,
         QStringLiteral("The server's certificate is not valid for 127.0.0.1.")},
        {"expired", certs.expiredFile, QStringLiteral("The server's certificate has expired.")},
        {"from an unknown authority", certs.unknownCaFile,
         QStringLiteral("The server's certificate is not signed by an authority this client trusts.")},
        {"through an intermediate authority", certs.chainFile, {}},
        {"good", certs.certFile, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtmpServer server(nullptr, ServerConfig{});
        // Port 0 lets the system pick a free port, which tlsPort() then reports. A fixed number
        // could collide with another process.
        ASSERT_TRUE(server.listenTls(QHostAddress::LocalHost, 0, serverTls(c.certFile)));
        bool connected = false;
        const NetStatus s = connectOnce(rtmps(server.tlsPort()), &connected);
        if (c.description.isEmpty()) {
            EXPECT_EQ(s.code, QStringLiteral("NetConnection.Connect.Success")) << s.description.toStdString();
            EXPECT_TRUE(connected);
        } else {
            EXPECT_EQ(s.code, QStringLiteral("NetConnection.Connect.Failed"));
            EXPECT_EQ(s.description, c.description);
            // The flag must agree with the status: a refused certificate may not leave a
            // connection that still counts as connected.
            EXPECT_FALSE(connected);
            // The server was never reached by the RTMP handshake.
            EXPECT_TRUE(waitFor([&] { return server.connections().isEmpty(); }));
        }
    }
}

// A client on the wrong kind of port fails at once, and the server goes on serving both.
TEST(Tls, WrongTransportOnEitherPortFailsCleanly) {
    ASSERT_TRUE(TestCertificates::get().ok);
    // The whole scenario runs with ioThreads at 0 and again at 2, so the expectations must hold
    // for both settings.
    for (int ioThreads : {0, 2}) {
        SCOPED_TRACE(ioThreads);
        ServerConfig config;
        config.ioThreads = ioThreads;
        RtmpServer server(nullptr, config);
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(server.listenTls(QHostAddress::LocalHost, 0, serverTls()));

        // The plain client speaks first to a port that expects TLS. Just the code is checked here,
        // since no particular wording is expected.
        const NetStatus plainToTls =
            connectOnce(QStringLiteral("rtmp://127.0.0.1:%1/brivo").arg(server.tlsPort()));
        EXPECT_EQ(plainToTls.code, QStringLiteral("NetConnection.Connect.Failed"));
        const NetStatus tlsToPlain = connectOnce(rtmps(server.serverPort()));
        EXPECT_EQ(tlsToPlain.code, QStringLiteral("NetConnection.Connect.Failed"));
        // The prefix names the address and port. What follows it is left open, so the comparison
        // stops there and the full text is printed on failure.
        EXPECT_TRUE(tlsToPlain.description.startsWith(
            QStringLiteral("The server at 127.0.0.1:%1 did not set up a secure connection")
                .arg(server.serverPort())))
            << tlsToPlain.description.toStdString();
        // The server may notice the lost clients a little later than they do, so the empty list is
        // waited for rather than read once.
        EXPECT_TRUE(waitFor([&] { return server.connections().isEmpty(); }));

        bool connected = false;
        EXPECT_EQ(connectOnce(rtmps(server.tlsPort()), &connected).code,
                  QStringLiteral("NetConnection.Connect.Success"));
        EXPECT_TRUE(connected);
        // The same flag is passed again and connectOnce overwrites it, so the check below speaks
        // for the plain connection and not for the TLS one above.
        EXPECT_EQ(
            connectOnce(QStringLiteral("rtmp://127.0.0.1:%1/brivo").arg(server.serverPort()), &connected)
                .code,
            QStringLiteral("NetConnection.Connect.Success"));
        EXPECT_TRUE(connected);
    }
}

// TLS holds what it has encrypted and not yet written apart from the bytes it was given: a peer
// that stops reading must still be dropped at the bound, not fill the server's memory.
TEST(Tls, PeerThatStopsReadingIsDroppedAtTheQueueBound) {
    ASSERT_TRUE(TestCertificates::get().ok);
    for (int ioThreads : {0, 2}) {
        SCOPED_TRACE(ioThreads);
        ServerConfig config;
        config.ioThreads = ioThreads;
        // The bound is 1 MiB and each message below carries 256 KiB, so four payloads that cannot
        // leave already fill it.
        config.session.maxQueuedBytes = 1024 * 1024;
        RtmpServer server(nullptr, config);
        ASSERT_TRUE(server.listenTls(QHostAddress::LocalHost, 0, serverTls()));
        // A QPointer turns null when the connection object is deleted. The sending loop and the
        // final wait rely on that to notice that the server has let go of the peer.
        QPointer<ServerConnection> peer;
        QObject::connect(&server, &RtmpServer::newConnection, &server,
                         [&](ServerConnection* c) { peer = c; });

        auto* socket = new QSslSocket;
        socket->setSslConfiguration(clientTls());
        Session client(Role::Client, socket);
        // The RTMP session starts once the TLS handshake is done. The handler is connected before
        // connectToHostEncrypted, so the signal cannot be missed.
        QObject::connect(socket, &QSslSocket::encrypted, &client, [&] { client.start(); });
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.tlsPort());
        // Both ends have to be ready: the client established, and the server's object captured for
        // sending.
        ASSERT_TRUE(waitFor([&] { return client.isEstablished() && peer; }));
        client.pause();
        // Pausing the session is not enough, because the socket would go on reading into its own
        // buffer. A limit of 1 byte stops that, whereas 0 would mean no limit in Qt. Unread data
        // then backs up through the kernel to the server.
        socket->setReadBufferSize(1);

        Message m;
        m.typeId = MessageType::Video;
        m.streamId = 1;
        m.chunkStreamId = ChunkStream::Video;
        m.payload = QByteArray(256 * 1024, 'v');
        // Far more than the kernel's buffers on both ends take.
        for (int i = 0; i < 128 && peer; ++i) {
            // 128 messages of 256 KiB make 32 MiB, against a bound of 1 MiB. The 2 ms wait after
            // each one leaves time for the drop to happen, and the loop ends early once peer is
            // null.
            peer->sendMessage(m);
            waitFor([] { return false; }, 2);
        }
        // Either outcome counts as dropped: the object is gone, or it still exists in the Closed
        // state.
        EXPECT_TRUE(
            waitFor([&] { return !peer || peer->state() == ServerConnection::State::Closed; }, 10000));
    }
}
