// The brivo-rtmp tool as a process against its own relay: publish, play and --record keep every
// tag, and failures end with the documented exit codes. Needs no outside peer.
#include "PeerProcess.h"
#include "RtmpTool.h"

#include "flv/FlvReader.h"
#include "flv/FlvWriter.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brivo::interop;
using brivo::flv::FlvReader;
using brivo::flv::FlvTag;
using brivo::flv::TagType;

namespace {

/// Three seconds of made-up Sorenson/Speex-shaped tags: key frame every 15 frames.
QList<FlvTag> syntheticTags() {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. The payloads
    // are random, which suits tests that compare tags without decoding them.
    QList<FlvTag> tags;
    QRandomGenerator rng(42);
    // Only the first byte has a meaning, since it carries the codec; n must be at least 1.
    auto bytes = [&](char first, int n) {
        QByteArray b(n, 0);
        b[0] = first;
        for (int i = 1; i < n; ++i)
            b[i] = char(rng.bounded(256));
        return b;
    };
    // Sound comes every 20 ms and a picture every 40 ms, which makes 150 audio and 75 video tags,
    // 225 in all. At a shared timestamp the picture comes first.
    for (int ms = 0; ms < 3000; ms += 20) {
        if (ms % 40 == 0) {
            // Frame 15, at 600 ms, is the second key frame. Sizes grow from 300 bytes for frame 0
            // to 818 for frame 74, so no two pictures have the same length.
            const int frame = ms / 40;
            tags.append(
                {TagType::Video, quint32(ms), 0, bytes(frame % 15 == 0 ? 0x12 : 0x22, 300 + frame * 7), 0});
        }
        tags.append({TagType::Audio, quint32(ms), 0, bytes(char(0xB2), 42), 0});
    }
    return tags;
}

// Writes one metadata tag ahead of the given ones, so the file holds one tag more than the list.
// After the first failed write nothing more is written.
bool writeFlv(const QString& path, const QList<FlvTag>& tags) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    brivo::flv::FlvWriter w(&f);
    bool ok = w.writeHeader(true, true) && w.writeMetaData({{"duration", 3.0}, {"width", 320.0}});
    for (const FlvTag& t : tags)
        ok = ok && w.writeTag(t);
    return ok;
}

/// The script tags of a file (their bodies).
QList<QByteArray> scriptBodies(const QString& path) {
    // A file that cannot be opened or parsed gives an empty list, so callers should check that the
    // list they expect is not empty itself.
    FlvReader::File file;
    QFile f(path);
    QList<QByteArray> bodies;
    if (f.open(QIODevice::ReadOnly) && FlvReader::readAll(&f, file)) {
        for (const FlvTag& t : file.tags) {
            if (t.type == TagType::ScriptData)
                bodies.append(t.data);
        }
    }
    return bodies;
}

// Leaves out the script tags, which the tests compare separately. A parse failure gives an empty
// list and a message in error.
QList<FlvTag> mediaTags(const QString& path, QString* error) {
    FlvReader::File file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !FlvReader::readAll(&f, file, error))
        return {};
    QList<FlvTag> media;
    for (const FlvTag& t : file.tags) {
        if (t.type != TagType::ScriptData)
            media.append(t);
    }
    return media;
}

// Stops at the first difference and prints its index. An ASSERT in a helper returns only from the
// helper, so the calling test goes on with its other checks.
void expectSameMedia(const QList<FlvTag>& got, const QList<FlvTag>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].type, want[i].type) << i;
        ASSERT_EQ(got[i].timestamp, want[i].timestamp) << i;
        ASSERT_EQ(got[i].data, want[i].data) << i;
    }
}

// Gives every test a fresh folder and its own relay process.
class ToolProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (rtmpToolPath().isEmpty())
            GTEST_SKIP() << "the brivo-rtmp tool is not built";
        ASSERT_TRUE(m_dir.isValid());
    }
    /// Starts `serve` on a free port; returns the app URL.
    QString startServer(const QStringList& extra = {}) {
        // A failed start is recorded here with the server's output and reported as an empty
        // string, so callers must assert that the URL is not empty.
        if (!m_server.start(rtmpToolPath(), QStringList{"serve", "--port", "0"} + extra) ||
            !m_server.waitForOutput("listening on", 10000)) {
            ADD_FAILURE() << m_server.describe();
            return {};
        }
        const auto m = QRegularExpression(QStringLiteral("listening on [0-9.]+:(\\d+)"))
                           .match(QString::fromUtf8(m_server.standardOutput()));
        return QStringLiteral("rtmp://127.0.0.1:%1/live").arg(m.captured(1));
    }
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    // Declared before the server so that it outlives it: the relay has ended before the folder it
    // may record into is removed.
    QTemporaryDir m_dir;
    PeerProcess m_server{QStringLiteral("brivo-rtmp serve")};
};

} // namespace

TEST_F(ToolProcess, PublishPlayAndRecordKeepEveryTag) {
    const QList<FlvTag> tags = syntheticTags();
    ASSERT_TRUE(writeFlv(path("in.flv"), tags));
    const QString app = startServer({"--record", path("rec")});
    ASSERT_FALSE(app.isEmpty());

    PeerProcess player(QStringLiteral("brivo-rtmp play"));
    ASSERT_TRUE(
        player.start(rtmpToolPath(), {"play", app, "cam", path("out.flv"), "--seconds", "20", "--stats"}));
    // The relay must know the player before anything is published. With --fast the tags are sent
    // without pacing, and a later player would miss some.
    ASSERT_TRUE(m_server.waitForOutput("plays \"cam\"", 10000)) << m_server.describe() << player.describe();

    PeerProcess publisher(QStringLiteral("brivo-rtmp publish"));
    ASSERT_TRUE(publisher.start(rtmpToolPath(), {"publish", app, "cam", path("in.flv"), "--fast"}));
    ASSERT_TRUE(publisher.waitFinished(15000)) << publisher.describe();
    EXPECT_EQ(publisher.exitCode(), 0) << publisher.describe();
    // The one extra tag is the metadata that writeFlv() puts first: 225 media tags are reported as
    // 226.
    EXPECT_TRUE(publisher.standardOutput().contains(
        QStringLiteral("published %1 tags").arg(tags.size() + 1).toUtf8()))
        << publisher.describe();

    ASSERT_TRUE(player.waitFinished(10000)) << player.describe() << m_server.describe();
    EXPECT_EQ(player.exitCode(), 0) << player.describe();
    EXPECT_TRUE(player.standardOutput().contains("publisher left")) << player.describe();
    EXPECT_TRUE(player.standardError().contains("\"firstKeyFrameMs\":")) << player.describe();

    QString error;
    // The player was there from the start, so nothing may be missing, not even at the beginning.
    expectSameMedia(mediaTags(path("out.flv"), &error), tags);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The server keeps running, so its own message is the sign that the recording is finished and
    // can be read.
    ASSERT_TRUE(m_server.waitForOutput("recorded cam", 5000)) << m_server.describe();
    expectSameMedia(mediaTags(path("rec/cam.flv"), &error), tags);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // The metadata reaches the player and the recording as the file had it.
    const QList<QByteArray> metadata = scriptBodies(path("in.flv"));
    // Makes sure that there is metadata to compare, since empty lists would also be equal.
    ASSERT_EQ(metadata.size(), 1);
    EXPECT_EQ(scriptBodies(path("out.flv")), metadata);
    EXPECT_EQ(scriptBodies(path("rec/cam.flv")), metadata);
}

TEST_F(ToolProcess, InterruptedPlayToStdoutKeepsWhatArrived) {
    const QList<FlvTag> tags = syntheticTags();
    ASSERT_TRUE(writeFlv(path("in.flv"), tags));
    const QString app = startServer();
    ASSERT_FALSE(app.isEmpty());
    PeerProcess player(QStringLiteral("brivo-rtmp play -"));
    ASSERT_TRUE(player.start(rtmpToolPath(), {"play", app, "live1", "-", "--seconds", "30"}));
    ASSERT_TRUE(m_server.waitForOutput("plays \"live1\"", 10000)) << m_server.describe();
    PeerProcess publisher(QStringLiteral("brivo-rtmp publish (real time)"));
    // Without --fast the three seconds of tags are sent in real time, which leaves time to
    // interrupt the player in the middle.
    ASSERT_TRUE(publisher.start(rtmpToolPath(), {"publish", app, "live1", path("in.flv")}));

    // Stop the player part-way: what it wrote so far is a well-formed FLV.
    ASSERT_TRUE(
        waitUntil([&] { return player.standardOutput().size() > 4000 || !player.isRunning(); }, 10000))
        << player.describe();
    // SIGINT asks for an orderly end; stop() would send SIGTERM and could go on to SIGKILL.
    player.interrupt();
    ASSERT_TRUE(player.waitFinished(10000)) << player.describe();
    EXPECT_EQ(player.exitCode(), 0) << player.describe();
    EXPECT_TRUE(player.standardError().contains("interrupted")) << player.describe();

    FlvReader::File file;
    QString error;
    // The whole output is parsed as one file, so any stray text the tool printed to stdout would
    // spoil it.
    ASSERT_TRUE(FlvReader::readAll(player.standardOutput(), file, &error)) << error.toStdString();
    QList<FlvTag> media;
    for (const FlvTag& t : file.tags) {
        if (t.type != TagType::ScriptData)
            media.append(t);
    }
    ASSERT_FALSE(media.isEmpty());
    EXPECT_LT(media.size(), tags.size()) << "the publisher paces by timestamps, so it cannot be done yet";
    // What arrived must be the beginning of the stream without gaps, because the player was
    // connected before the publisher started.
    expectSameMedia(media, tags.mid(0, media.size()));

    publisher.stop();
    m_server.stop();
    // exitCode() gives -1 for a killed process, so this also shows that the server ended within
    // the grace time.
    EXPECT_EQ(m_server.exitCode(), 0) << "serve ends cleanly on SIGTERM: " << m_server.describe();
}

TEST_F(ToolProcess, UnsafeStreamNamesAreNotRecorded) {
    // Twenty tags are enough here, as only the creation of files matters.
    ASSERT_TRUE(writeFlv(path("in.flv"), syntheticTags().mid(0, 20)));
    const QString app = startServer({"--record", path("rec")});
    ASSERT_FALSE(app.isEmpty());
    PeerProcess publisher(QStringLiteral("brivo-rtmp publish"));
    ASSERT_TRUE(publisher.start(rtmpToolPath(), {"publish", app, "../escape", path("in.flv"), "--fast"}));
    ASSERT_TRUE(publisher.waitFinished(15000)) << publisher.describe();
    // Waiting for the end of the stream matters: the checks for absent files would mean little
    // while it was still running.
    ASSERT_TRUE(m_server.waitForOutput("unpublished", 5000)) << m_server.describe();
    EXPECT_TRUE(m_server.standardError().contains("not recording")) << m_server.describe();
    // Joined to the recording folder, "../escape" would end up here, one level up.
    EXPECT_FALSE(QFile::exists(path("escape.flv")));
    EXPECT_TRUE(QDir(path("rec")).entryList(QDir::Files).isEmpty());
}

TEST_F(ToolProcess, CallPrintsTheResultAsJson) {
    // With --echo the relay sends the arguments back, so each result has passed through the
    // encoding twice.
    const QString app = startServer({"--echo"});
    ASSERT_FALSE(app.isEmpty());
    struct Case {
        const char* encoding;
        const char* args;
        const char* result;
    };
    // One argument comes back as itself and two come back as an array. AMF3 integers have 29 bits
    // with sign, from -268435456 to 268435455, so -268435456 stays an integer while 268435456
    // turns into a floating-point number and prints with ".0".
    const Case cases[] = {
        // AMF0 has only doubles; AMF3 keeps integers. Member order survives both ways.
        {"--amf0", R"([{"z":[1,2.5,"x"],"b":null,"c":{"d":true}}])",
         R"({"z":[1.0,2.5,"x"],"b":null,"c":{"d":true}})"},
        {"--amf3", R"([{"z":[1,2.5,"x"],"b":null,"c":{"d":true}}])",
         R"({"z":[1,2.5,"x"],"b":null,"c":{"d":true}})"},
        {"--amf0", R"([1,"two"])", R"([1.0,"two"])"},
        {"--amf3", R"("bare")", R"("bare")"},
        {"--amf3", R"([-268435456, 268435456, 1e300])", R"([-268435456,268435456.0,1e+300])"},
        {"--amf3", R"([{"$date": 1000.0, "tz": 0}])", R"({"$date":1000.0,"tz":0})"},
    };
    for (const Case& c : cases) {
        PeerProcess p(QStringLiteral("brivo-rtmp call"));
        ASSERT_TRUE(p.start(rtmpToolPath(), {"call", app, "echo", c.args, c.encoding}));
        ASSERT_TRUE(p.waitFinished(15000)) << p.describe();
        EXPECT_EQ(p.exitCode(), 0) << p.describe();
        // trimmed() removes the line end after the result; the rest must match exactly, including
        // the order of members.
        EXPECT_EQ(p.standardOutput().trimmed().toStdString(), c.result) << c.encoding << " " << c.args;
    }
}

// Live capture through the client's own encoders: the recording holds a Sorenson key frame first, about
// 30 pictures and 50 Speex frames a second.
TEST_F(ToolProcess, CapturePublishSendsThePatternAndTone) {
    const QString app = startServer({"--record", path("rec")});
    ASSERT_FALSE(app.isEmpty());
    PeerProcess publisher(QStringLiteral("brivo-rtmp publish --test-pattern"));
    ASSERT_TRUE(publisher.start(rtmpToolPath(),
                                {"publish", app, "live", "--test-pattern", "--test-tone", "--seconds", "3"}));
    ASSERT_TRUE(publisher.waitFinished(20000)) << publisher.describe();
    EXPECT_EQ(publisher.exitCode(), 0) << publisher.describe();
    // The file is read only after the server has reported the recording as complete.
    ASSERT_TRUE(m_server.waitForOutput("recorded live", 5000)) << m_server.describe();
    QString error;
    const QList<FlvTag> tags = mediaTags(path("rec/live.flv"), &error);
    int video = 0, audio = 0;
    for (const FlvTag& t : tags) {
        // The type is tested first, so the counter moves only for video tags, and its old value of
        // 0 picks out the first one.
        if (t.type == TagType::Video && video++ == 0) {
            EXPECT_EQ(quint8(t.data.at(0)), 0x12);
        }
        if (t.type == TagType::Audio) {
            ++audio;
            EXPECT_EQ(quint8(t.data.at(0)), 0xB2);
        }
    }
    // Three seconds should give about 90 pictures and 150 sound frames. The limits of 75 and 125
    // leave about a sixth for a slow start.
    EXPECT_GE(video, 75);
    EXPECT_GE(audio, 125);
}

TEST_F(ToolProcess, ExitCodes) {
    const QString app = startServer();
    ASSERT_FALSE(app.isEmpty());
    QFile notFlv(path("not.flv"));
    ASSERT_TRUE(notFlv.open(QIODevice::WriteOnly));
    notFlv.write("this is not a video");
    notFlv.close();
    // Picked while the relay is already listening, so it is a different port, and one that nothing
    // was using a moment ago.
    const QString refused = QStringLiteral("rtmp://127.0.0.1:%1/live").arg(freePort());

    struct Case {
        QStringList args;
        int exitCode;
        const char* output; ///< expected in stdout or stderr
    };
    // The codes form groups: 3 for a wrong command line, 1 for a failed connection, 2 for a failed
    // call, 4 for a file that cannot be read or written and 5 for a stream without media. The
    // expected text makes sure that the code came from the intended cause.
    const Case cases[] = {
        {{}, 3, "no command"},
        {{"fly"}, 3, "unknown command"},
        {{"connect", "http://x/y"}, 3, "not an rtmp:// address"},
        {{"connect", app, "--bogus"}, 3, "unknown option"},
        {{"play", app, "x", path("o.flv"), "--seconds", "-1"}, 3, "--seconds"},
        {{"connect", app}, 0, "NetConnection.Connect.Success"},
        {{"connect", refused}, 1, "NetConnection.Connect.Failed"},
        {{"call", app, "nosuch", "[1]"}, 2, "NetConnection.Call.Failed"},
        {{"call", app, "m", "[1,"}, 3, "JSON_ARGS"},
        {{"publish", app, "x", path("missing.flv")}, 4, "cannot open"},
        {{"publish", app, "x", path("not.flv")}, 4, "not an FLV file"},
        {{"play", app, "x", path("no/such/dir/o.flv")}, 4, "cannot write"},
        {{"play", app, "nobody", path("o.flv"), "--seconds", "0.5"}, 5, "no media received"},
        {{"publish", app, "x"}, 3, "--test-pattern"},
        {{"publish", app, "x", "--test-pattern", "--video-codec", "vp8"}, 3, "--video-codec"},
        {{"publish", app, "x", "--test-tone", "--audio-codec", "mp3"}, 3, "--audio-codec"},
        {{"publish", app, "x", "--camera", "9"}, 3, "no camera 9"},
        {{"publish", app, "x", "--test-pattern", "--test-tone", "--seconds", "0.5"}, 0, "video and"},
    };
    // All cases share one relay, so each must leave it usable for the next. A failed assertion
    // ends the loop, while a wrong code or text lets the remaining cases run.
    for (const Case& c : cases) {
        PeerProcess p(QStringLiteral("brivo-rtmp ") + c.args.join(' '));
        ASSERT_TRUE(p.start(rtmpToolPath(), c.args));
        ASSERT_TRUE(p.waitFinished(20000)) << p.describe();
        EXPECT_EQ(p.exitCode(), c.exitCode) << p.describe();
        // Either stream will do, because results and error messages may be printed to different
        // ones.
        EXPECT_TRUE(p.standardOutput().contains(c.output) || p.standardError().contains(c.output))
            << c.output << "\n"
            << p.describe() << "\n--- stdout ---\n"
            << p.standardOutput().toStdString();
    }
}
