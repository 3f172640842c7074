// The brivo-rtmp tool against peers nobody here wrote:
//  1. our publisher to nginx-rtmp, ffmpeg decodes the stream back frame for frame;
//  2. ffmpeg publishes to nginx-rtmp, our player records it, ffprobe checks the file;
//  3. ffmpeg publishes to our relay server, ffmpeg and rtmpdump play from it.
#include "MediaTools.h"
#include "NginxRtmp.h"
#include "PeerProcess.h"
#include "RtmpTool.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brivo::interop;

namespace {

QString ffmpeg() {
    return findProgram(QStringLiteral("ffmpeg"));
}

// Every kind but SorensonSpeex gets the second name. A further kind needs a branch of its own,
// since test names within a suite must differ.
std::string kindName(MediaKind k) {
    return k == MediaKind::SorensonSpeex ? "SorensonSpeex" : "H264Aac";
}

// Decodes a file with the same arguments that the live readers use, so the frame lists can be
// compared entry by entry. Failures are recorded without ending the test, and the caller gets
// whatever was decoded.
QMap<QString, QStringList> decodeFile(const QString& path) {
    PeerProcess p(QStringLiteral("ffmpeg (decode file)"));
    EXPECT_TRUE(p.start(ffmpeg(), decodeArgs(path)));
    EXPECT_TRUE(p.waitFinished(30000)) << p.describe();
    EXPECT_EQ(p.exitCode(), 0) << p.describe();
    return decodedFrames(p.standardOutput());
}

/// got must be a non-empty run of want's frames that reaches want's end: a player that joined
/// late may miss the start, but nothing after it may be lost, changed or added.
::testing::AssertionResult isTailOf(const QStringList& got, const QStringList& want, double minShare) {
    // Checked first because an empty list would otherwise match the empty tail of any stream.
    if (got.isEmpty() || want.isEmpty())
        return ::testing::AssertionFailure()
               << "no frames (got " << got.size() << ", want " << want.size() << ")";
    // The size test comes first so that the start given to mid() is not negative. With 45 wanted
    // and 43 received, the received frames must equal the wanted ones from index 2 on.
    if (got.size() > want.size() || want.mid(want.size() - got.size()) != got)
        return ::testing::AssertionFailure() << "frames differ: got " << got.size() << ", want "
                                             << want.size() << "; first got " << got.first().toStdString();
    // With 45 wanted and a share of 0.9 the limit is 40.5, so 41 frames pass and 40 do not.
    if (got.size() < want.size() * minShare)
        return ::testing::AssertionFailure() << "only " << got.size() << " of " << want.size() << " frames";
    return ::testing::AssertionSuccess();
}

// Gives every test its own folder and its own nginx object, which stays idle until startNginx() is
// called.
class Interop : public ::testing::TestWithParam<MediaKind> {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the bodies can take
    // the tool, ffmpeg and the folder as given.
    void SetUp() override {
        if (rtmpToolPath().isEmpty())
            GTEST_SKIP() << "the brivo-rtmp tool is not built";
        if (ffmpeg().isEmpty() || findProgram(QStringLiteral("ffprobe")).isEmpty())
            GTEST_SKIP() << "ffmpeg/ffprobe are not installed";
        ASSERT_TRUE(m_dir.isValid());
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The callers
    // stop the test by asserting on the result.
    bool startNginx() {
        QString error;
        const bool ok = m_nginx.start(m_dir.path(), &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    // Declared before m_nginx, so it is destroyed after it: nginx has stopped before its folder
    // with the config and log is removed.
    QTemporaryDir m_dir;
    NginxRtmp m_nginx;
};

// Separate fixture types make three test suites, each with its own instantiation at the end of the
// file.
class PublishToNginx : public Interop {};
class PlayFromNginx : public Interop {};
class ServeToPeers : public Interop {};

} // namespace

TEST_P(PublishToNginx, FfmpegDecodesEveryFrame) {
    if (!NginxRtmp::isAvailable())
        GTEST_SKIP() << "nginx with the RTMP module is not installed";
    QString error;
    const QString source = path("source.flv");
    ASSERT_TRUE(makeMediaFile(source, GetParam(), 2, &error)) << error.toStdString();
    ASSERT_TRUE(startNginx());

    PeerProcess reader(QStringLiteral("ffmpeg (read from nginx)"));
    ASSERT_TRUE(reader.start(ffmpeg(), decodeArgs(m_nginx.appUrl() + QStringLiteral("/cam"))));
    // The reader must be in place before the first frame is sent. Only then can the test demand
    // the complete frame list and not just its tail.
    ASSERT_TRUE(m_nginx.waitForPlayers("cam", 1, 10000)) << m_nginx.describe();

    PeerProcess publisher(QStringLiteral("brivo-rtmp publish"));
    // The file is sent in real time, so this takes about as long as the two seconds of media.
    ASSERT_TRUE(publisher.start(rtmpToolPath(), {"publish", m_nginx.appUrl(), "cam", source}));
    ASSERT_TRUE(publisher.waitFinished(20000)) << publisher.describe();
    EXPECT_EQ(publisher.exitCode(), 0) << publisher.describe();
    // Paced by the tags' timestamps: the last one is near 2 s.
    const auto took = QRegularExpression(QStringLiteral("published .* in ([0-9.]+) s"))
                          .match(QString::fromUtf8(publisher.standardOutput()));
    ASSERT_TRUE(took.hasMatch()) << publisher.describe();
    // Only a lower bound: a much smaller value would mean that the tool sent the file without
    // pacing, while a slow machine may take longer.
    EXPECT_GE(took.captured(1).toDouble(), 1.8);

    ASSERT_TRUE(reader.waitFinished(10000)) << reader.describe() << m_nginx.describe();
    EXPECT_EQ(reader.exitCode(), 0) << reader.describe();
    // The exit code alone is not enough, as ffmpeg can report a damaged frame and carry on.
    EXPECT_TRUE(reader.standardError().isEmpty()) << "decode errors: " << reader.describe();
    const auto want = decodeFile(source);
    const auto got = decodedFrames(reader.standardOutput());
    // Without this, two empty lists would count as equal and the test would pass with no picture
    // at all.
    ASSERT_FALSE(want.value("video").isEmpty());
    // Order, number and content must all match, since the decoded frames are compared as whole
    // lists.
    EXPECT_EQ(got.value("video"), want.value("video"));
    EXPECT_EQ(got.value("audio"), want.value("audio"));
}

TEST_P(PlayFromNginx, RecordingHasBothStreams) {
    if (!NginxRtmp::isAvailable())
        GTEST_SKIP() << "nginx with the RTMP module is not installed";
    ASSERT_TRUE(startNginx());
    const double seconds = 3;
    const QString out = path("recorded.flv");

    PeerProcess player(QStringLiteral("brivo-rtmp play"));
    // The 25 seconds are only an upper limit. The player is expected to end earlier, when the
    // publisher leaves.
    ASSERT_TRUE(player.start(rtmpToolPath(), {"play", m_nginx.appUrl(), "pattern", out, "--seconds", "25"}));
    // The exact frame count further down depends on this wait: a player that joined later would
    // miss the start.
    ASSERT_TRUE(m_nginx.waitForPlayers("pattern", 1, 10000)) << player.describe() << m_nginx.describe();

    PeerProcess publisher(QStringLiteral("ffmpeg (publish test pattern)"));
    QStringList args = sourceArgs(GetParam(), seconds, true);
    args << "-f"
         << "flv" << m_nginx.appUrl() + QStringLiteral("/pattern");
    ASSERT_TRUE(publisher.start(ffmpeg(), args));
    ASSERT_TRUE(publisher.waitFinished(20000)) << publisher.describe();
    EXPECT_EQ(publisher.exitCode(), 0) << publisher.describe();

    // The player ends when nginx tells it the publisher left.
    ASSERT_TRUE(player.waitFinished(10000)) << player.describe();
    EXPECT_EQ(player.exitCode(), 0) << player.describe();
    // Tells an end caused by the publisher's departure from one caused by the time limit.
    EXPECT_TRUE(player.standardOutput().contains("publisher left")) << player.describe();

    ProbeInfo probe;
    QString error;
    ASSERT_TRUE(probeFile(out, probe, &error)) << error.toStdString();
    const StreamInfo* video = probe.find("video");
    const StreamInfo* audio = probe.find("audio");
    // These are assertions because both pointers are dereferenced next.
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->codec, videoCodecName(GetParam()));
    EXPECT_EQ(audio->codec, audioCodecName(GetParam()));
    // With 3 seconds published, anything from 2.6 to 3.4 passes.
    EXPECT_NEAR(probe.duration, seconds, 0.4);
    // 15 frames per second; the player was there before the first frame.
    EXPECT_EQ(video->frames, int(seconds * 15));
    // And every frame decodes.
    PeerProcess decode(QStringLiteral("ffmpeg (decode recording)"));
    ASSERT_TRUE(decode.start(ffmpeg(), decodeArgs(out)));
    ASSERT_TRUE(decode.waitFinished(30000));
    EXPECT_EQ(decode.exitCode(), 0) << decode.describe();
    EXPECT_TRUE(decode.standardError().isEmpty()) << decode.describe();
    // The container's own count could be right while frames are broken, so the decoded pictures
    // are counted as well: 3 times 15 gives 45.
    EXPECT_EQ(decodedFrames(decode.standardOutput()).value("video").size(), int(seconds * 15));
}

// Both players connect before there is a publisher, so the relay has to hold them until the stream
// starts and end them when it stops.
TEST_P(ServeToPeers, FfmpegAndRtmpdumpPlay) {
    const QString rtmpdump = findProgram(QStringLiteral("rtmpdump"));
    if (rtmpdump.isEmpty())
        GTEST_SKIP() << "rtmpdump is not installed";
    QString error;
    const QString source = path("source.flv");
    ASSERT_TRUE(makeMediaFile(source, GetParam(), 3, &error)) << error.toStdString();

    PeerProcess server(QStringLiteral("brivo-rtmp serve"));
    // Port 0 leaves the choice to the system. The real port is then read from the line that the
    // server prints, which avoids a race for a port picked beforehand.
    ASSERT_TRUE(server.start(rtmpToolPath(), {"serve", "--port", "0"}));
    ASSERT_TRUE(server.waitForOutput("listening on", 10000)) << server.describe();
    const auto match = QRegularExpression(QStringLiteral("listening on [0-9.]+:(\\d+)"))
                           .match(QString::fromUtf8(server.standardOutput()));
    ASSERT_TRUE(match.hasMatch()) << server.describe();
    const QString app = QStringLiteral("rtmp://127.0.0.1:%1/live").arg(match.captured(1));

    PeerProcess reader(QStringLiteral("ffmpeg (read from brivo-rtmp serve)"));
    ASSERT_TRUE(reader.start(ffmpeg(), decodeArgs(app + QStringLiteral("/show"))));
    const QString dump = path("dump.flv");
    PeerProcess dumper(QStringLiteral("rtmpdump"));
    // -m 20 is the time in seconds that rtmpdump tolerates without data. It has to cover the wait
    // until ffmpeg begins to publish.
    ASSERT_TRUE(
        dumper.start(rtmpdump, {"-r", app + QStringLiteral("/show"), "--live", "-m", "20", "-o", dump}));
    // Counts over all the output so far, so it holds once the ffmpeg reader and rtmpdump have both
    // been accepted, in either order.
    ASSERT_TRUE(waitUntil([&] { return server.standardOutput().count("plays \"show\"") >= 2; }, 10000))
        << server.describe() << reader.describe() << dumper.describe();

    PeerProcess publisher(QStringLiteral("ffmpeg (publish to brivo-rtmp serve)"));
    // -c copy passes the encoded data on unchanged. Encoding again would change the pictures, and
    // the comparison with the source file would fail.
    ASSERT_TRUE(publisher.start(ffmpeg(), {"-nostdin", "-v", "error", "-re", "-i", source, "-c", "copy", "-f",
                                           "flv", app + QStringLiteral("/show")}));
    ASSERT_TRUE(publisher.waitFinished(20000)) << publisher.describe();
    EXPECT_EQ(publisher.exitCode(), 0) << publisher.describe();
    // Checked before waiting for the players, so a relay that missed the publisher's departure is
    // reported as such.
    ASSERT_TRUE(server.waitForOutput("unpublished \"show\"", 5000)) << server.describe();

    // Both players end when the relay reports the publisher gone.
    ASSERT_TRUE(reader.waitFinished(10000)) << reader.describe() << server.describe();
    ASSERT_TRUE(dumper.waitFinished(10000)) << dumper.describe() << server.describe();
    EXPECT_EQ(reader.exitCode(), 0) << reader.describe();
    EXPECT_TRUE(reader.standardError().isEmpty()) << reader.describe();
    EXPECT_EQ(dumper.exitCode(), 0) << dumper.describe();

    const auto want = decodeFile(source);
    const auto live = decodedFrames(reader.standardOutput());
    // A missing start of up to a tenth is accepted here, but no gap and no changed frame after it.
    EXPECT_TRUE(isTailOf(live.value("video"), want.value("video"), 0.9));
    EXPECT_TRUE(isTailOf(live.value("audio"), want.value("audio"), 0.9));

    ProbeInfo probe;
    ASSERT_TRUE(probeFile(dump, probe, &error)) << error.toStdString();
    ASSERT_NE(probe.find("video"), nullptr);
    ASSERT_NE(probe.find("audio"), nullptr);
    EXPECT_EQ(probe.find("video")->codec, videoCodecName(GetParam()));
    EXPECT_EQ(probe.find("audio")->codec, audioCodecName(GetParam()));
    // The dump is decoded like the source, so rtmpdump's file is held to the same frames as the
    // live reader.
    const auto dumped = decodeFile(dump);
    EXPECT_TRUE(isTailOf(dumped.value("video"), want.value("video"), 0.9));
    EXPECT_TRUE(isTailOf(dumped.value("audio"), want.value("audio"), 0.9));
}

// Shared by the three suites, so each test runs once per kind, for example as
// Codecs/PlayFromNginx.RecordingHasBothStreams/H264Aac.
const auto kKinds = ::testing::Values(MediaKind::SorensonSpeex, MediaKind::H264Aac);
const auto kKindName = [](const auto& info) {
    return kindName(info.param);
};
INSTANTIATE_TEST_SUITE_P(Codecs, PublishToNginx, kKinds, kKindName);
INSTANTIATE_TEST_SUITE_P(Codecs, PlayFromNginx, kKinds, kKindName);
INSTANTIATE_TEST_SUITE_P(Codecs, ServeToPeers, kKinds, kKindName);
