/*
 * Posts hand-built multipart forms to the upload pages and checks the status, the JSON answer and
 * the files in the data folder. A body is made of field() and filePart() pieces joined together
 * and closed by form(); json() reads the reply. The first tests cover accepted uploads and refused
 * input. The later ones make the write itself fail or stall, by replacing the server's file writer
 * or by lowering the process's file size limit.
 */
#include "WebTestFixture.h"

#include "TestSupport.h"

#include "HttpExchange.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <atomic>
#include <csignal>
#include <sys/resource.h>

using namespace brivo::test;

namespace {

const QByteArray kBoundary = "----brivoTestBoundary7MA4YWxk";
// Built from kBoundary, so it must stay below it: constants of one file are initialized in the
// order they are written.
const QByteArray kMultipart = "multipart/form-data; boundary=" + kBoundary;

QByteArray field(const QByteArray& name, const QByteArray& value) {
    // The delimiter is the boundary with two dashes before it, so its four leading dashes become
    // six in the body. The empty line ends the part's headers, and the last line break lets the
    // next delimiter start on a line of its own.
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
           "\r\n";
}
QByteArray filePart(const QByteArray& fileName, const QByteArray& data) {
    // The declared type is the same for whatever data is passed, so it tells the server nothing
    // about the real format.
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"Filedata\"; filename=\"" +
           fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n";
}
QByteArray form(const QByteArray& parts) {
    // The two dashes after the boundary mark the end of the form; the "unterminated" case below
    // leaves this out.
    return parts + "--" + kBoundary + "--\r\n";
}

QJsonObject json(const HttpReply& r) {
    // A body that is not a JSON object gives an empty object, so a check of "status" then fails on
    // an empty string instead of crashing.
    return QJsonDocument::fromJson(r.body).object();
}

} // namespace

TEST_F(WebFixture, PictureUploadIsStoredUnderANewNameWithVariants) {
    const HttpReply r =
        post("/upload_image.php",
             form(field("token", "tok-alice") + filePart("../../evil.png", png(400, 200))), kMultipart);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.contentType, "application/json");
    const QJsonObject answer = json(r);
    EXPECT_EQ(answer.value("status").toString(), "ok");
    const QString name = answer.value("filename").toString();
    EXPECT_TRUE(name.endsWith(".png"));
    EXPECT_FALSE(name.contains("evil"));
    EXPECT_FALSE(name.contains('/'));
    EXPECT_FALSE(QFile::exists(dataDir() + "/evil.png"));

    // Cuts off the 4 characters of ".png"; the variants put their suffix between the base name and
    // the extension.
    const QString base = name.left(name.size() - 4);
    const QImage small(dataDir() + "/images/" + base + "-small.png");
    const QImage medium(dataDir() + "/images/" + base + "-med.png");
    // The 2:1 shape of the 400x200 picture is kept: 48 wide gives 24 high, and 150 wide gives 75.
    EXPECT_EQ(small.size(), QSize(48, 24));
    EXPECT_EQ(medium.size(), QSize(150, 75));
    EXPECT_EQ(get("/images/" + name).status, 200);
    EXPECT_EQ(get("/images/" + base + "-med.png").status, 200);

    // A second upload of the same file gets a name of its own.
    const HttpReply again =
        post("/upload_image.php", form(field("token", "tok-alice") + filePart("evil.png", png(10, 10))),
             kMultipart);
    EXPECT_NE(json(again).value("filename").toString(), name);
}

TEST_F(WebFixture, TheTokenMayComeAsFieldHeaderOrQuery) {
    struct Case {
        const char* path;
        QByteArray fields;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    // Each case carries the token in one place and leaves it out of the other two, so a pass shows
    // that this place alone is enough.
    const Case cases[] = {
        {"/upload_image.php", field("token", "tok-alice"), {}},
        {"/upload_image.php", {}, {{"X-Access-Token", "tok-alice"}}},
        {"/upload_image.php?token=tok-alice", {}, {}},
    };
    for (const Case& c : cases) {
        const HttpReply r =
            post(c.path, form(c.fields + filePart("a.png", png(5, 5))), kMultipart, c.headers);
        EXPECT_EQ(r.status, 200) << c.path;
        EXPECT_EQ(json(r).value("status").toString(), "ok") << c.path;
    }
}

TEST_F(WebFixture, GifAndFlvUploadsAreServedUnchangedFromStaticSwf) {
    const QByteArray gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
    // The length 9 is spelled out because the header holds zero bytes, where a plain C string
    // would end. With the four zeros after it the file has 13 bytes.
    const QByteArray flv = QByteArray("FLV\x01\x05\x00\x00\x00\x09", 9) + QByteArray(4, '\0');
    for (const QByteArray& bytes : {gif, flv}) {
        const HttpReply r = post("/upload_swf.php",
                                 form(field("token", "tok-alice") + filePart("clip.flv", bytes)), kMultipart);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        const QString name = json(r).value("filename").toString();
        // Both files are sent as "clip.flv", so the .gif ending can come only from looking at the
        // content.
        EXPECT_TRUE(name.endsWith(bytes == gif ? ".gif" : ".flv")) << name.toStdString();
        const HttpReply served = get("/static/swf/" + name);
        EXPECT_EQ(served.status, 200);
        EXPECT_EQ(served.body, bytes);
    }
}

TEST_F(WebFixture, RefusedUploadsAnswerAnErrorAndStoreNothing) {
    ASSERT_TRUE(m_store.options().set("upload_max_bytes", 2000));
    const QByteArray okFile = png(4, 4);
    QByteArray tooBig = png(4, 4);
    // Padded behind a complete picture to 2001 bytes, one over the limit of 2000, so the size and
    // not the format is what gets it refused.
    tooBig.append(QByteArray(2001 - tooBig.size(), '\0'));
    struct Case {
        const char* what;
        QByteArray body;
        QByteArray contentType;
        int status;
    };
    // Each body has one thing wrong: the token cases carry a good picture, and the type cases a
    // good token. "broken png" begins with the real PNG signature, so recognizing the first bytes
    // is not enough to be accepted.
    const Case cases[] = {
        {"no token", form(filePart("a.png", okFile)), kMultipart, 401},
        {"unknown token", form(field("token", "forged") + filePart("a.png", okFile)), kMultipart, 401},
        {"empty token", form(field("token", "") + filePart("a.png", okFile)), kMultipart, 401},
        {"text file", form(field("token", "tok-alice") + filePart("a.png", "hello, world")), kMultipart, 415},
        {"script as picture", form(field("token", "tok-alice") + filePart("a.gif", "<?php system($x); ?>")),
         kMultipart, 415},
        {"broken png", form(field("token", "tok-alice") + filePart("a.png", "\x89PNG\r\n\x1a\n garbage")),
         kMultipart, 415},
        {"one byte too large", form(field("token", "tok-alice") + filePart("a.png", tooBig)), kMultipart,
         413},
        {"no file part", form(field("token", "tok-alice")), kMultipart, 400},
        {"not multipart", "token=tok-alice", "application/x-www-form-urlencoded", 400},
        {"no boundary", form(field("token", "tok-alice")), "multipart/form-data", 400},
        {"unterminated",
         field("token", "tok-alice") + "--" + kBoundary +
             "\r\nContent-Disposition: form-data; "
             "name=\"f\"; filename=\"a.png\"\r\n\r\nxx",
         kMultipart, 400},
    };
    for (const Case& c : cases) {
        const HttpReply r = post("/upload_image.php", c.body, c.contentType);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(json(r).value("status").toString(), "error") << c.what;
        EXPECT_FALSE(json(r).value("message").toString().isEmpty()) << c.what;
    }
    // Looked at once after the loop, since a file left by any of the cases would still be there.
    const QStringList stored =
        QDir(dataDir() + "/images").entryList(QDir::Files) + QDir(dataDir() + "/swf").entryList(QDir::Files);
    EXPECT_TRUE(stored.isEmpty()) << stored.join(", ").toStdString();
}

TEST_F(WebFixture, AnUploadTheDiskCannotTakeIsRefusedAsSuchAndLeavesNothing) {
    // The store fails at the nth file it writes, as a disk filling up in the middle would.
    int failAt = 0, writes = 0;
    m_web->setFileWriter([&](const QString& path, const QByteArray& bytes, QString* error) {
        // Counts from 1, so failAt 1 hits the first file and failAt 0 matches no write at all.
        if (++writes == failAt) {
            *error = "No space left on device";
            return false;
        }
        return brivo::server::UploadStore::writeWhole(path, bytes, error);
    });
    struct Case {
        const char* what;
        const char* path;
        QByteArray file;
        int failAt;
    };
    const QByteArray flv = QByteArray("FLV\x01\x05\x00\x00\x00\x09", 9) + QByteArray(4, '\0');
    // One picture upload writes three files. With failAt 3 the picture and the small variant are
    // already on disk when the medium one fails, so the empty folders checked below mean that both
    // were removed again.
    const Case cases[] = {
        {"picture", "/upload_image.php", png(300, 300), 1},
        {"small variant", "/upload_image.php", png(300, 300), 2},
        {"medium variant", "/upload_image.php", png(300, 300), 3},
        {"video", "/upload_swf.php", flv, 1},
    };
    for (const Case& c : cases) {
        // The count runs across requests, so without this reset the second case would start at 1
        // and fail at the wrong file.
        writes = 0;
        failAt = c.failAt;
        const HttpReply r =
            post(c.path, form(field("token", "tok-alice") + filePart("a.png", c.file)), kMultipart);
        EXPECT_EQ(r.status, 507) << c.what;
        EXPECT_EQ(json(r).value("status").toString(), "error") << c.what;
        // The user gets this fixed sentence, not the writer's own "No space left on device".
        EXPECT_EQ(json(r).value("message").toString(), "The server could not save the file. Try again later.")
            << c.what;
        const QStringList left = QDir(dataDir() + "/images").entryList(QDir::Files) +
                                 QDir(dataDir() + "/swf").entryList(QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << c.what << ": " << left.join(", ").toStdString();
    }
    failAt = 0; // the disk has room again
    EXPECT_EQ(post("/upload_image.php", form(field("token", "tok-alice") + filePart("a.png", png(300, 300))),
                   kMultipart)
                  .status,
              200);
}

// The real writer on a disk that takes a few bytes only: the refusal shows when the file is
// flushed, after every write was accepted, and still the upload is refused and nothing kept.
TEST_F(WebFixture, AnUploadWhoseFileFailsAtItsFlushIsRefusedAndLeavesNothing) {
    const QByteArray picture = png(300, 300);
    // The picture has to exceed the 200 bytes allowed below, or the write would simply succeed.
    ASSERT_GT(picture.size(), 200);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it leaves the write to fail with an error the server can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Just the soft limit goes down; with the hard limit untouched, the process may raise it again
    // afterwards.
    small.rlim_cur = 200;
    setrlimit(RLIMIT_FSIZE, &small);
    const HttpReply r =
        post("/upload_image.php", form(field("token", "tok-alice") + filePart("a.png", picture)), kMultipart);
    // The limit holds for the whole process, so it is lifted before the checks. The signal handler
    // comes back after that, while no write can hit the small limit any more.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r.status, 507);
    EXPECT_EQ(json(r).value("status").toString(), "error");
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also
    // show.
    const QStringList left = QDir(dataDir() + "/images").entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST_F(WebFixture, AnUploadBeingWrittenHoldsNoOtherRequestUp) {
    // A disk that takes its time: the write waits until the test lets it go (or 10 s pass).
    std::atomic<bool> release = false, writing = false;
    m_web->setFileWriter([&](const QString& path, const QByteArray& bytes, QString* error) {
        writing = true;
        // 1000 rounds of 10 ms make the 10 s limit, so a failing test cannot block the writer for
        // ever.
        for (int i = 0; i < 1000 && !release; ++i)
            QThread::msleep(10);
        return brivo::server::UploadStore::writeWhole(path, bytes, error);
    });
    brivo::test::HttpExchange upload("POST", QUrl(url("/upload_image.php")),
                                     form(field("token", "tok-alice") + filePart("a.png", png(64, 64))),
                                     {{"Content-Type", kMultipart}});
    // The other request must not go out before the write has begun, or its quick answer would
    // prove nothing.
    ASSERT_TRUE(waitFor([&] { return writing.load(); }));
    QElapsedTimer answered;
    answered.start();
    EXPECT_EQ(get("/predefined_avatars.php").status, 200);
    // If the request had to queue behind the held write, it would take about 10 s, well over this
    // bound.
    EXPECT_LT(answered.elapsed(), 5000); // not after the write
    // Shows that the upload was still held when the other answer came; letting it go earlier would
    // make the timing meaningless.
    EXPECT_FALSE(upload.isFinished());
    release = true;
    ASSERT_TRUE(upload.wait());
    EXPECT_EQ(upload.status(), 200);
    EXPECT_EQ(QJsonDocument::fromJson(upload.body()).object().value("status").toString(), "ok");
}
