// The web server's connection caps, time-outs and "Connection: close".
#include "TestSupport.h"
#include "WebTestFixture.h"

#include <QTcpSocket>
#include <memory>
#include <vector>

using brivo::server::RequestGuard;
using brivo::test::waitFor;

namespace {

class WebLimits : public brivo::test::WebFixture {
protected:
    // The limits are set before listen(), so they hold from the first connection on. Port 0 lets
    // the system pick a free port, which is why open() asks the server for it. A failed ASSERT
    // here ends only this helper, not the calling test.
    void restartWith(const RequestGuard::Limits& limits) {
        m_web = std::make_unique<brivo::server::WebServer>(m_store, m_auth, assetsDir());
        m_web->setConnectionLimits(limits);
        ASSERT_TRUE(m_web->listen(QHostAddress::LocalHost, 0));
    }
    std::unique_ptr<QTcpSocket> open(const QByteArray& send = {}) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, m_web->port());
        // The system can complete the handshake before the server has looked at the connection, so
        // a refused client connects too; the refusal shows only in closedByServer().
        EXPECT_TRUE(s->waitForConnected(5000));
        if (!send.isEmpty())
            s->write(send);
        return s;
    }
    /// Reads until the server closes the connection (false when it does not within ms).
    static bool closedByServer(QTcpSocket& s, QByteArray* got = nullptr, int ms = 5000) {
        const bool closed = waitFor(
            [&] {
                if (got)
                    *got += s.readAll();
                return s.state() == QAbstractSocket::UnconnectedState;
            },
            ms);
        if (got)
            *got += s.readAll();
        return closed;
    }
};

TEST_F(WebLimits, ConnectionsPerAddressAndInTotalAreCapped) {
    RequestGuard::Limits limits;
    limits.perAddress = 2;
    restartWith(limits);
    // a and b take both slots of the address, so the third connection is the first one over the
    // limit.
    auto a = open(), b = open();
    auto third = open();
    QByteArray got;
    EXPECT_TRUE(closedByServer(*third, &got));
    EXPECT_TRUE(got.startsWith("HTTP/1.1 503")) << got.constData();
    a->abort();
    QByteArray fresh;
    // The server learns of the abort only when its event loop runs, so the first tries may still
    // meet the cap. closedByServer() pumps that loop on each try.
    for (int i = 0; i < 50 && !fresh.contains("200 OK"); ++i) {
        auto c = open("GET /server/images/banner.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        fresh.clear();
        closedByServer(*c, &fresh);
    }
    EXPECT_TRUE(fresh.contains("200 OK")) << "a slot frees when a connection goes";

    limits.perAddress = 0;
    limits.maxConnections = 1;
    restartWith(limits);
    auto only = open();
    auto over = open();
    got.clear();
    EXPECT_TRUE(closedByServer(*over, &got));
    EXPECT_TRUE(got.startsWith("HTTP/1.1 503"));
}

TEST_F(WebLimits, ConnectionCloseAndHttp10EndTheConnectionAfterTheResponse) {
    struct Case {
        const char* request;
        bool closes;
    };
    const Case cases[] = {
        {"GET /server/images/banner.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", true},
        {"GET /server/images/banner.png HTTP/1.0\r\n\r\n", true},
        {"GET /server/images/banner.png HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false},
        {"GET /server/images/banner.png HTTP/1.1\r\nHost: x\r\n\r\n", false},
    };
    for (const Case& k : cases) {
        auto s = open(k.request);
        QByteArray got;
        // Two cases must stay open and so use up the whole 1500 ms; got still collects their
        // response.
        EXPECT_EQ(closedByServer(*s, &got, 1500), k.closes) << k.request;
        EXPECT_TRUE(got.contains("200 OK")) << k.request;
    }
}

TEST_F(WebLimits, SlowHeadersAndIdleConnectionsAreClosed) {
    RequestGuard::Limits limits;
    limits.headerTimeoutMs = 200;
    limits.idleTimeoutMs = 300;
    restartWith(limits);
    // silent sends nothing and slow stops inside a header line, so neither completes its headers,
    // while idle sends a whole request and then goes quiet. The limits of 200 and 300 ms lie far
    // below the 5000 ms that closedByServer() waits.
    auto silent = open();
    auto slow = open("GET /server/images/banner.png HTTP/1.1\r\nHo");
    auto idle = open("GET /server/images/banner.png HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray got;
    EXPECT_TRUE(closedByServer(*silent));
    EXPECT_TRUE(closedByServer(*slow));
    EXPECT_TRUE(closedByServer(*idle, &got));
    EXPECT_TRUE(got.contains("200 OK")); // answered first, closed once idle
}

} // namespace
