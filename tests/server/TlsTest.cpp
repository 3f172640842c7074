// brivo-server with RTMPS and HTTPS beside the plain listeners: logins only over TLS when asked,
// and a renewed certificate taken without dropping anybody.
#include "ChatServerFixture.h"
#include "HttpExchange.h"
#include "protocol/RemoteMethods.h"
#include "rtmp/NetConnection.h"

#include <QFile>
#include <QSslSocket>

using namespace brivo::test;
using brivo::amf::Value;
namespace C = brivo::protocol::ChatClientService;
namespace R = brivo::protocol::ChatRoomService;

namespace {

class TlsServerTest : public ChatServerFixture {
protected:
    void SetUp() override {
        m_tls = true;
        ChatServerFixture::SetUp();
    }
    /// A client on the plain RTMP listener.
    TestChatClient* plainClient() {
        m_clients.push_back(std::make_unique<TestChatClient>(m_server.rtmpUrl()));
        TestChatClient* c = m_clients.back().get();
        EXPECT_TRUE(c->open());
        return c;
    }
    /// The serial number of the certificate a new TLS connection to port is shown.
    static QByteArray servedSerial(quint16 port) {
        QSslSocket s;
        s.setSslConfiguration(clientTls());
        s.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        if (!waitFor([&] { return s.isEncrypted(); }))
            return {};
        return s.peerCertificate().serialNumber();
    }
};

} // namespace

// A client on each listener: one room, one relay, the same events.
TEST_F(TlsServerTest, SecureAndPlainClientsShareTheRooms) {
    TestChatClient* secure = memberIn("alice", lobby());
    TestChatClient* plain = plainClient();
    ASSERT_TRUE(plain->loginGuest("plainGuest"));
    ASSERT_TRUE(plain->enter(lobby()).isValid());
    ASSERT_TRUE(
        secure->call(R::SEND_MESSAGE, {secure->tokenValue(), Value::number(lobby()), Value::string("hi")})
            .ok);
    EXPECT_TRUE(plain->waitEvent("message.room"));
    EXPECT_TRUE(m_server.webBase().startsWith("https://127.0.0.1:"));
}

TEST_F(TlsServerTest, SecureLoginsOnlyRefusesPlainLoginsAndTokens) {
    m_clients.clear();
    m_server.stop();
    m_options.secureLoginsOnly = true;
    m_options.demo = false;
    QString error;
    ASSERT_TRUE(m_server.start(m_options, &error)) << error.toStdString();

    TestChatClient* plain = plainClient();
    const QString said = brivo::server::ChatCore::SECURE_LOGINS_ONLY;
    const CallOutcome guest =
        plain->call(C::LOGIN_GUEST, {Value::string("plainGuest"), Value::number(0), Value::string("false")});
    EXPECT_EQ(guest.map().value("message").toString(), said);
    const CallOutcome memberLogin =
        plain->call(C::LOGIN_BRIVO, {Value::string("alice"), Value::string(QString(64, 'a')),
                                     Value::number(0), Value::string("false")});
    EXPECT_EQ(memberLogin.map().value("message").toString(), said);
    const CallOutcome registration = plain->call(
        C::REGISTER, {Value::string("newbie"), Value::string(QString(64, 'a')), Value::string("n@x.y")});
    EXPECT_EQ(registration.map().value("message").toString(), said);
    EXPECT_TRUE(plain->isConnected()) << "refused, not dropped";

    // Over RTMPS the same login works; its token does not open a plain media connection.
    TestChatClient* secure = member("alice");
    ASSERT_FALSE(secure->token().isEmpty());
    brivo::rtmp::NetConnection media;
    brivo::rtmp::NetStatus last;
    QObject::connect(&media, &brivo::rtmp::NetConnection::netStatus, &media,
                     [&](const brivo::rtmp::NetStatus& s) {
                         if (last.code.isEmpty())
                             last = s; // the rejection, before the close that follows it
                     });
    media.connectTo(m_server.rtmpUrl(), {Value::string(secure->token())});
    ASSERT_TRUE(waitFor([&] { return !last.code.isEmpty(); }));
    EXPECT_EQ(last.code, QStringLiteral("NetConnection.Connect.Rejected"));
    EXPECT_EQ(last.description, said);
}

TEST_F(TlsServerTest, ReloadedCertificateServesNewConnectionsAndKeepsOpenOnes) {
    const TestCertificates& certs = TestCertificates::get();
    // The server reads the files named at start: copy them where the test may change them.
    const QString cert = m_dir.filePath("cert.pem"), key = m_dir.filePath("key.pem");
    ASSERT_TRUE(QFile::copy(certs.certFile, cert) && QFile::copy(certs.keyFile, key));
    m_clients.clear();
    m_server.stop();
    m_options.certFile = cert;
    m_options.keyFile = key;
    m_options.demo = false;
    QString error;
    ASSERT_TRUE(m_server.start(m_options, &error)) << error.toStdString();
    TestChatClient* before = memberIn("alice", lobby());
    const QByteArray first = servedSerial(m_server.rtmpsPort());
    ASSERT_FALSE(first.isEmpty());

    // A broken file is refused and the certificate in use stays.
    QFile::remove(cert);
    ASSERT_TRUE(QFile(cert).open(QIODevice::WriteOnly));
    EXPECT_FALSE(m_server.reloadCertificate(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(servedSerial(m_server.rtmpsPort()), first);

    QFile::remove(cert);
    ASSERT_TRUE(QFile::copy(certs.renewedFile, cert));
    ASSERT_TRUE(m_server.reloadCertificate(&error)) << error.toStdString();
    const QByteArray renewed = servedSerial(m_server.rtmpsPort());
    EXPECT_FALSE(renewed.isEmpty());
    EXPECT_NE(renewed, first);
    EXPECT_EQ(servedSerial(m_server.httpsPort()), renewed);
    // The session that was open goes on.
    EXPECT_TRUE(before->isConnected());
    EXPECT_TRUE(
        before->call(R::SEND_MESSAGE, {before->tokenValue(), Value::number(lobby()), Value::string("still")})
            .ok);
}

TEST_F(TlsServerTest, PlainRequestsToTheHttpsPortFailAndItGoesOnServing) {
    // Plain HTTP on the TLS port: the handshake fails, nothing is served in the clear.
    QTcpSocket plain;
    plain.connectToHost(QHostAddress::LocalHost, m_server.httpsPort());
    ASSERT_TRUE(plain.waitForConnected(5000));
    plain.write("GET /server/images-common/noimage.jpg HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(waitFor([&] { return plain.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(plain.readAll().contains("200 OK"));

    brivo::test::HttpExchange http("GET", QUrl(m_server.webBase() + "/predefined_avatars.php"));
    ASSERT_TRUE(http.wait());
    EXPECT_EQ(http.status(), 200);
    EXPECT_TRUE(http.body().startsWith('['));
}
