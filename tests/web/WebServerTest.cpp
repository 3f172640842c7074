/*
 * Runs a real server on the loopback address and checks its answers to HTTP requests: which files
 * it serves, how it chooses between the data folder and the assets folder, and what it refuses
 * with which status. The tests start from the files and the running server that SetUp() prepares,
 * and some add files of their own. Well-formed requests go through get() and post(). Requests that
 * a client library might tidy up go through raw(), which sends the bytes as written, so those
 * paths spell out /server themselves.
 */
#include "WebTestFixture.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

using namespace brivo::test;

TEST_F(WebFixture, ServesEachFolderFromTheDataFolderThenTheAssets) {
    // Both files appear after SetUp() started the server, so they can be served only if the
    // folders are looked up at request time.
    writeFile(dataDir() + "/videoavatar/videoavatar7.flv", "FLV\x01 recorded");
    writeFile(dataDir() + "/images/banner.png", png(20, 5)); // overrides the asset
    struct Case {
        const char* path;
        int status;
        const char* type;
    };
    // Rows that expect 404 leave the type empty, as the loop compares it only for 200. The query
    // strings must not become part of the file name.
    const Case cases[] = {
        {"/images/banner.png", 200, "image/png"},
        {"/images-common/noimage.jpg", 200, "image/jpeg"},
        {"/images-avatar/a-cat.png", 200, "image/png"},
        {"/sounds/kick.mp3", 200, "audio/mpeg"},
        {"/static/swf/smile.gif", 200, "image/gif"},
        {"/static/videoavatar/videoavatar7.flv", 200, "video/x-flv"},
        {"/static/videoavatar/videoavatar7.flv?rand=0.123", 200, "video/x-flv"},
        {"/static/videoavatar/videoavatar7.flv?rnd=4711.5", 200, "video/x-flv"},
        {"/images/missing.png", 404, ""},
        {"/sounds/", 404, ""},
        {"/static/videoavatar/videoavatar9.flv", 404, ""}, // recordings come from the data folder only
        {"/static/other/x.png", 404, ""},
        {"/images/banner.png/extra", 404, ""},
        {"/nothing.php", 404, ""},
        {"", 404, ""},
    };
    for (const Case& c : cases) {
        const HttpReply r = get(c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(r.contentType, QByteArray(c.type)) << c.path;
        }
    }
    // Status and type can't tell the two banner.png files apart, as both are PNGs. The bytes can:
    // the data folder holds a 20x5 picture and the assets folder a 40x10 one.
    QFile override(dataDir() + "/images/banner.png");
    ASSERT_TRUE(override.open(QIODevice::ReadOnly));
    EXPECT_EQ(get("/images/banner.png").body, override.readAll());
    EXPECT_EQ(get("/static/videoavatar/videoavatar7.flv?rand=1").body, QByteArray("FLV\x01 recorded"));
}

TEST_F(WebFixture, PicturesInTheDataFolderGetTheirVariantsAtStart) {
    writeFile(dataDir() + "/images/dropped.png", png(300, 300));
    writeFile(dataDir() + "/images/broken.png", "not a picture");
    // The fixture's server was started before these pictures existed, so a second one on the same
    // folders is needed to see the work done at start.
    brivo::server::WebServer second(m_store, m_auth, assetsDir());
    ASSERT_TRUE(second.listen(QHostAddress::LocalHost, 0));
    // A missing or unreadable file gives a null QImage with size 0x0, so the size also proves that
    // the variant was written.
    EXPECT_EQ(QImage(dataDir() + "/images/dropped-small.png").size(), QSize(48, 48));
    EXPECT_EQ(QImage(dataDir() + "/images/dropped-med.png").size(), QSize(150, 150));
    EXPECT_FALSE(QFile::exists(dataDir() + "/images/dropped-small-small.png"));
    EXPECT_FALSE(QFile::exists(dataDir() + "/images/broken-small.png"));
    EXPECT_EQ(get("/images/dropped-med.png").status, 200);
}

TEST_F(WebFixture, NoRequestReadsOutsideTheServedFolders) {
    writeFile(dataDir() + "/images/.hidden", "hidden");
    writeFile(dataDir() + "/secret.txt", "top secret");
    // The link has an ordinary picture name inside a served folder; only its target lies outside.
    // The link named up leads to the whole data folder, so up/secret.txt names a real file.
    ASSERT_TRUE(QFile::link(dataDir() + "/secret.txt", dataDir() + "/images/link.png"));
    ASSERT_TRUE(QFile::link(dataDir(), dataDir() + "/images/up"));
    const char* paths[] = {
        "/server/images/../brivo.sqlite",
        "/server/images/../../etc/passwd",
        "/server/images/%2e%2e/brivo.sqlite",
        "/server/images/..%2fbrivo.sqlite",
        "/server/images/..%2f..%2fsecret.txt",
        "/server/images/%2fetc%2fpasswd",
        "/server/images//etc/passwd",
        "/server/images/%2e%2e%5csecret.txt",
        "/server/sounds/..\\..\\secret.txt",
        "/server/images/.hidden",
        "/server/images/link.png",
        "/server/images/up/secret.txt",
        "/server/images/up%2fsecret.txt",
        "/server/images/secret.txt%00.png",
        "/etc/passwd",
        "/server/../secret.txt",
        "/server/%2e%2e/secret.txt",
        "/server/static/swf/../../secret.txt",
        "http://127.0.0.1/etc/passwd",
        "/server/images/"
        "\xc0\xae\xc0\xae"
        "/secret.txt",
    };
    for (const char* path : paths) {
        const QByteArray response = raw(QByteArray("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
        const int status = rawStatus(response);
        // Status 0 means that no HTTP/1.1 status line came back, for example because the server
        // just closed the connection. The content checks below apply to that case too.
        EXPECT_TRUE(status == 404 || status == 400 || status == 0) << path << " -> " << status;
        EXPECT_FALSE(response.contains("top secret")) << path;
        EXPECT_FALSE(response.contains("SQLite format")) << path;
        EXPECT_FALSE(response.contains("hidden")) << path;
    }
}

TEST_F(WebFixture, WrongMethodsGetAPlainStatus) {
    EXPECT_EQ(post("/images/banner.png", "x", "text/plain").status, 405);
    EXPECT_EQ(post("/predefined_avatars.php", "x", "text/plain").status, 405);
    EXPECT_EQ(post("/send_recovery_mail.php?email=a", "x", "text/plain").status, 405);
    EXPECT_EQ(get("/upload_image.php").status, 405);
    EXPECT_EQ(get("/upload_swf.php").status, 405);
    const QByteArray other = raw("GET /elsewhere/images/banner.png HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(rawStatus(other), 404);
}

TEST_F(WebFixture, PredefinedAvatarsListsThePicturesOfBothRoots) {
    writeFile(dataDir() + "/images-avatar/c-new.jpg", "\xff\xd8\xff");
    const HttpReply r = get("/predefined_avatars.php");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "application/json");
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    ASSERT_TRUE(doc.isArray());
    QStringList names;
    for (const auto& v : doc.array())
        names << v.toString();
    // The comparison includes the order: the data folder's c-new.jpg comes after the two asset
    // names, and notes.txt from the assets is left out.
    EXPECT_EQ(names, (QStringList{"a-cat.png", "b-owl.png", "c-new.jpg"}));
    for (const QString& name : names)
        EXPECT_EQ(get("/images-avatar/" + name).status, 200) << name.toStdString();
}

TEST_F(WebFixture, OversizedAndUnframedRequestsAreCutOffBeforeBuffering) {
    // A declared body far beyond the upload limit is refused from its headers alone.
    const QByteArray huge =
        raw("POST /server/upload_image.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
            "multipart/form-data; boundary=b\r\nContent-Length: 104857600\r\n\r\n--b\r\n");
    EXPECT_EQ(rawStatus(huge), 413);
    const QByteArray chunked = raw("POST /server/upload_image.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
                                   "chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    EXPECT_EQ(rawStatus(chunked), 411);
    const QByteArray twoLengths =
        raw("POST /server/upload_image.php HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n"
            "Content-Length: 900\r\n\r\nabc");
    EXPECT_EQ(rawStatus(twoLengths), 400);
    // A length folded onto another field (obs-fold) would make the guard and the parser disagree
    // on where the next request starts.
    const QByteArray folded = raw("POST /server/upload_image.php HTTP/1.1\r\nHost: x\r\nX-A: b\r\n"
                                  " Content-Length: 900\r\n\r\nabc");
    EXPECT_EQ(rawStatus(folded), 400);
    const QByteArray foldedTab = raw("GET /server/sounds/kick.mp3 HTTP/1.1\r\nHost: x\r\n\tmore\r\n\r\n");
    EXPECT_EQ(rawStatus(foldedTab), 400);
    // The header never ends, since no line break follows the 40000 bytes; the refusal has to come
    // while the header is still incomplete.
    const QByteArray longHeader =
        raw("GET /server/images/banner.png HTTP/1.1\r\nX-Pad: " + QByteArray(40000, 'a'));
    EXPECT_EQ(rawStatus(longHeader), 431);
    // The server is still there, and pipelined requests within the limits pass the guard whole.
    const QByteArray two =
        raw("GET /server/sounds/kick.mp3 HTTP/1.1\r\nHost: x\r\n\r\n"
            "POST /server/predefined_avatars.php HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
            "GET /server/sounds/kick.mp3 HTTP/1.1\r\nHost: x\r\n\r\n",
            3);
    EXPECT_EQ(two.count("HTTP/1.1 200"), 2) << two.toStdString();
    EXPECT_EQ(two.count("HTTP/1.1 405"), 1);
}
