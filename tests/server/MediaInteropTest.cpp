// ffmpeg and ffprobe as independent peers of the media relay and the avatar recording.
#include "ChatServerFixture.h"
#include "protocol/RemoteMethods.h"
#include "rtmp/NetConnection.h"
#include "rtmp/NetStream.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace brivo::test;
using brivo::amf::Value;
namespace C = brivo::protocol::ChatClientService;

namespace {

// Each test here that uses this id announces it with TURN_ON_WEBCAM first and then publishes and
// plays "brivo-" plus the id, so the two uses must stay the same.
const QString kFarA = QStringLiteral("6f1c9d2e-3b4a-4c5d-9e8f-0a1b2c3d4e5f");

class MediaInteropTest : public ChatServerFixture {
protected:
    void SetUp() override {
        // Both tools are looked up before the base SetUp, so a machine without them skips the test
        // before the fixture is set up.
        m_ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        m_ffprobe = QStandardPaths::findExecutable("ffprobe");
        if (m_ffmpeg.isEmpty() || m_ffprobe.isEmpty())
            GTEST_SKIP() << "ffmpeg/ffprobe not installed";
        ChatServerFixture::SetUp();
    }
    /// Runs a tool to its end while the server keeps serving.
    int run(QProcess& p, const QString& program, const QStringList& args, int ms = 30000) {
        p.start(program, args);
        // Polls through waitFor because QProcess::waitForFinished would block this thread for the
        // tool's whole run.
        if (!waitFor([&] { return p.state() == QProcess::NotRunning; }, ms)) {
            // After a timeout the tool is killed and waited for, so the caller's QProcess is not
            // destroyed with a live child.
            p.kill();
            waitFor([&] { return p.state() == QProcess::NotRunning; });
            return -1;
        }
        // An exit code means something only after a normal exit; a crash gives -1, as a timeout
        // does, so a caller comparing with 0 rejects both.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // The list stops at the output format, without a destination: the caller appends the
    // connection options and the URL, in that order. With -re the source is read at its own pace,
    // so 3 seconds at 15 frames per second make 45 frames sent over about 3 seconds.
    QStringList testSource(int seconds) const {
        return {"-hide_banner", "-loglevel",
                "error",        "-re",
                "-f",           "lavfi",
                "-i",           "testsrc=size=160x120:rate=15",
                "-t",           QString::number(seconds),
                "-c:v",         "flv1",
                "-f",           "flv"};
    }
    QString m_ffmpeg, m_ffprobe;
};

/// Over plain RTMP and over RTMPS (Debian's ffmpeg speaks TLS through GnuTLS).
class FfmpegTransports : public MediaInteropTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // Stored ahead of the base SetUp, so that the fixture's own set-up already finds the
        // transport chosen.
        m_tls = GetParam();
        MediaInteropTest::SetUp();
    }
};

/// ffmpeg as an independent publisher and player, with access tokens as connection arguments.
TEST_P(FfmpegTransports, FfmpegPublishesUnderAFarIdAndPlaysItBack) {
    const QString& ffmpeg = m_ffmpeg;
    TestChatClient* a = guestIn("Publisher", lobby());
    TestChatClient* b = guestIn("Player", lobby());
    ASSERT_TRUE(a->call(C::TURN_ON_WEBCAM,
                        {a->tokenValue(), Value::number(lobby()), a->idValue(), Value::string(kFarA)})
                    .ok);
    const QString url = clientUrl() + "/brivo-" + kFarA;

    QProcess pub;
    // Twenty seconds of source at real-time pace keep the name in use while the player and then
    // the third tool try it. The "S:" prefix passes the token as a string argument of the connect
    // command.
    pub.start(ffmpeg, {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                       "testsrc=size=160x120:rate=15", "-t", "20", "-c:v", "flv1", "-f", "flv", "-rtmp_conn",
                       "S:" + a->token(), url});
    ASSERT_TRUE(waitFor([&] { return pub.state() == QProcess::Running; }));

    QProcess play;
    const QString out = QDir(m_dir.path()).filePath("played.flv");
    // Ten frames, about 0.7 seconds at 15 per second, make the player end by itself. Copying
    // instead of re-encoding leaves the relayed video data in the file.
    play.start(ffmpeg, {"-hide_banner", "-loglevel", "error", "-rtmp_conn", "S:" + b->token(), "-i", url,
                        "-frames:v", "10", "-c", "copy", "-y", out});
    ASSERT_TRUE(waitFor([&] { return play.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();
    // The FLV header takes only a few bytes, so this size needs real frames behind it.
    EXPECT_GT(QFileInfo(out).size(), 1000);

    // A third user's tool cannot take the name over.
    TestChatClient* c = guestIn("Hijacker", lobby());
    QProcess hijack;
    // This tool gives a token of its own user, so its failure is about the name in use, not about
    // a missing login. Its source is only 2 seconds long, so it would also end by itself if it
    // were let in.
    hijack.start(ffmpeg,
                 {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=15",
                  "-t", "2", "-c:v", "flv1", "-f", "flv", "-rtmp_conn", "S:" + c->token(), url});
    ASSERT_TRUE(waitFor([&] { return hijack.state() == QProcess::NotRunning; }, 30000));
    EXPECT_NE(hijack.exitCode(), 0);
    pub.kill();
    waitFor([&] { return pub.state() == QProcess::NotRunning; });
}

INSTANTIATE_TEST_SUITE_P(Transports, FfmpegTransports, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The parameter becomes the end of the test name: false gives "Rtmp",
                             // true gives "Rtmps".
                             return info.param ? "Rtmps" : "Rtmp";
                         });

TEST_F(MediaInteropTest, RecordedVideoAvatarIsAnFlvOfTheExpectedLength) {
    TestChatClient* u = guest("Avatar");
    const QString name = "videoavatar" + QString::number(u->id());
    QProcess pub;
    ASSERT_EQ(run(pub, m_ffmpeg,
                  testSource(3) << "-rtmp_conn"
                                << "S:" + u->token() << server().rtmpUrl() + "/" + name),
              0)
        << pub.readAllStandardError().toStdString();
    const QString path = QDir(m_dir.path()).filePath("videoavatar/" + name + ".flv");
    // The recording is waited for, since ffmpeg's exit alone does not say that the server has the
    // file in place.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(path); }));
    QProcess probe;
    ASSERT_EQ(
        run(probe, m_ffprobe, {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path}), 0)
        << probe.readAllStandardError().toStdString();
    const double duration = QString::fromLatin1(probe.readAllStandardOutput()).trimmed().toDouble();
    // The last of 45 frames starts at 44/15, about 2.93 seconds, so a length without that frame's
    // own duration still fits. Output that is no number turns into 0 and fails.
    EXPECT_NEAR(duration, 3.0, 0.5);
}

// rtmpdump (librtmp) acknowledges what it received with headers that do not start with fmt 0 on
// their chunk stream; past the server's acknowledgement window (2.5 MB) it must keep playing.
TEST_F(MediaInteropTest, LibrtmpPlayerKeepsItsConnectionPastItsAcknowledgements) {
    // Looked up here and not in SetUp, so its absence skips this test alone.
    const QString rtmpdump = QStandardPaths::findExecutable("rtmpdump");
    if (rtmpdump.isEmpty())
        GTEST_SKIP() << "rtmpdump not installed";
    TestChatClient* a = guestIn("Sender", lobby());
    TestChatClient* b = guestIn("Dumper", lobby());
    ASSERT_TRUE(a->call(C::TURN_ON_WEBCAM,
                        {a->tokenValue(), Value::number(lobby()), a->idValue(), Value::string(kFarA)})
                    .ok);
    auto* out = new brivo::rtmp::NetStream(a->connection(), a);
    bool publishing = false;
    QObject::connect(out, &brivo::rtmp::NetStream::netStatus, out, [&](const brivo::rtmp::NetStatus& st) {
        // Or-ed in, so a later status with another code cannot clear the flag.
        publishing |= st.code == QLatin1String("NetStream.Publish.Start");
    });
    out->publish("brivo-" + kFarA);
    ASSERT_TRUE(waitFor([&] { return publishing; }));

    const QString file = QDir(m_dir.path()).filePath("dumped.flv");
    QProcess dump;
    dump.start(rtmpdump, {"-q", "-r", server().rtmpUrl(), "-y", "brivo-" + kFarA, "-v", "-C",
                          "S:" + b->token(), "-o", file});
    ASSERT_TRUE(waitFor([&] { return dump.state() == QProcess::Running; }));
    // Frames of 64 KiB until it has 15 MB, six times the window after which it acknowledges.
    QByteArray frame(64 << 10, 'D');
    // 229 frames of 65,536 bytes pass 15 MB; the limit of 1000 ends the loop if the file stops
    // growing, and an exit of rtmpdump ends it at once.
    for (int i = 0; i < 1000 && dump.state() == QProcess::Running && QFileInfo(file).size() < 15'000'000;
         ++i) {
        // The high half of the byte is the frame type, 1 for key and 2 for inter; the low half, 2,
        // is Sorenson H.263. At 40 ms a frame, a key frame comes once per second of stream time.
        frame[0] = static_cast<char>(i % 25 == 0 ? 0x12 : 0x22);
        out->sendVideo(static_cast<quint32>(i * 40), frame);
        a->sync();
    }
    // Either outcome ends the wait, so a dropped player does not cost the whole timeout; the two
    // checks below tell which one it was.
    EXPECT_TRUE(
        waitFor([&] { return QFileInfo(file).size() > 15'000'000 || dump.state() != QProcess::Running; }));
    EXPECT_EQ(dump.state(), QProcess::Running) << dump.readAllStandardError().toStdString();
    EXPECT_GT(QFileInfo(file).size(), 15'000'000);
    dump.kill();
    dump.waitForFinished();
}

} // namespace
