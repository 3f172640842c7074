/*
 * Gives each test a fresh data folder, assets folder and store, a running WebServer, and helpers
 * to talk to it. SetUp() fills the assets before it starts the server on a free port, which url()
 * and raw() then ask the server for. get() and post() make one exchange each through HttpExchange;
 * raw() uses a plain socket and has completeResponses() tell it when enough answers have arrived.
 */
#include "WebTestFixture.h"

#include "TestSupport.h"
#include "server/storage/PasswordHash.h"

#include "HttpExchange.h"
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTcpSocket>

namespace brivo::test {

void WebFixture::SetUp() {
    ASSERT_TRUE(m_store.open(m_data.path()));
    const auto members = m_store.groups().create("Members", "339933", {}, 0, 0, 3);
    ASSERT_TRUE(members);
    m_alice = *m_store.users().create("alice", server::PasswordHash::clientDigest("old"), "alice@example.org",
                                      *members);
    m_auth.tokens.insert("tok-alice", m_alice);

    writeFile(assetsDir() + "/images/banner.png", png(40, 10));
    writeFile(assetsDir() + "/images-avatar/b-owl.png", png(8, 8));
    writeFile(assetsDir() + "/images-avatar/a-cat.png", png(8, 8));
    writeFile(assetsDir() + "/images-avatar/notes.txt", "not an avatar");
    writeFile(assetsDir() + "/images-common/noimage.jpg", "\xff\xd8\xff jpeg");
    writeFile(assetsDir() + "/sounds/kick.mp3", "ID3 sound");
    writeFile(assetsDir() + "/swf/smile.gif", "GIF89a smile");
    writeFile(assetsDir() + "/videoavatar/videoavatar9.flv", "FLV\x01 not served from assets");

    m_web = std::make_unique<server::WebServer>(m_store, m_auth, assetsDir());
    // Port 0 lets the system choose a free port, so test processes can run side by side.
    ASSERT_TRUE(m_web->listen(QHostAddress::LocalHost, 0));
    ASSERT_NE(m_web->port(), 0);
}

// Ends the server while the store, the tokens and both folders still exist. If SetUp() failed
// early, m_web is still null and reset() does nothing.
void WebFixture::TearDown() {
    m_web.reset();
}

QString WebFixture::url(const QString& path) const {
    return m_web->baseUrl() + path;
}

namespace {
HttpReply finish(HttpExchange& exchange) {
    EXPECT_TRUE(exchange.wait());
    return HttpReply{exchange.status(), exchange.body(), exchange.header("Content-Type")};
}
} // namespace

HttpReply WebFixture::get(const QString& path) {
    HttpExchange exchange("GET", QUrl(url(path)));
    return finish(exchange);
}

HttpReply WebFixture::post(const QString& path, const QByteArray& body, const QByteArray& contentType,
                           const QList<QPair<QByteArray, QByteArray>>& headers) {
    HttpExchange exchange("POST", QUrl(url(path)), body,
                          QList{qMakePair(QByteArray("Content-Type"), contentType)} + headers);
    return finish(exchange);
}

namespace {
// Number of complete responses (by Content-Length) at the start of bytes.
int completeResponses(const QByteArray& bytes) {
    int count = 0;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf("\r\n\r\n", pos);
        if (end < 0)
            return count;
        // Header names are case-insensitive, hence the lower-casing. Without a Content-Length the
        // body counts as empty.
        const QByteArray head = bytes.mid(pos, end - pos).toLower();
        qint64 length = 0;
        const qsizetype cl = head.indexOf("content-length:");
        if (cl >= 0)
            length = head.mid(cl + 15, head.indexOf('\r', cl) - cl - 15).trimmed().toLongLong();
        // With a head that ends at 50 and a length of 20, the response is complete at 50 + 4 + 20
        // = 74 bytes; at 73 it isn't counted yet.
        if (bytes.size() < end + 4 + length)
            return count;
        ++count;
        pos = end + 4 + length;
    }
}
} // namespace

QByteArray WebFixture::raw(const QByteArray& request, int responses) {
    QTcpSocket socket;
    QByteArray got;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { got += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, m_web->port());
    EXPECT_TRUE(waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    socket.write(request);
    // A timeout is no failure here: the bytes received so far are returned, and the caller's own
    // checks decide.
    waitFor(
        [&] {
            return completeResponses(got) >= responses || socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    got += socket.readAll();
    return got;
}

int WebFixture::rawStatus(const QByteArray& response) {
    if (!response.startsWith("HTTP/1.1 "))
        return 0;
    // The prefix is 9 characters long, so a line starting with HTTP/1.1 404 yields 404.
    return response.mid(9, 3).toInt();
}

QString WebFixture::writeFile(const QString& path, const QByteArray& bytes) {
    // mkpath() creates missing parents and also succeeds when the folder is already there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray WebFixture::png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace brivo::test
