// ffmpeg publishes each codec pair a publisher of the service may send to nginx-rtmp; the
// client's own pipeline (through `brivo-rtmp play --decode`) decodes pictures and sound from it.
#include "NginxRtmp.h"
#include "PeerProcess.h"
#include "RtmpTool.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brivo::interop;

namespace {

// One codec combination: what ffmpeg is told to encode, and what the tool must then report after
// decoding it.
struct Pair {
    const char* name;
    QStringList codecArgs;
    const char* video; ///< codec name the tool prints
    const char* audio;
    // In Hz. It must agree with -ar in codecArgs, as the test compares it with the printed rate
    // and derives the least sample count from it.
    int rate;
};

const Pair kPairs[] = {
    {"SorensonSpeex",
     {"-c:v", "flv", "-c:a", "libspeex", "-ar", "16000", "-ac", "1"},
     "flv1",
     "speex",
     16000},
    {"H264Aac",
     {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-tune", "zerolatency", "-g", "15", "-c:a", "aac", "-ar",
      "44100"},
     "h264",
     "aac",
     44100},
    {"ScreenVideoAdpcm",
     {"-c:v", "flashsv", "-g", "15", "-c:a", "adpcm_swf", "-ar", "22050"},
     "flashsv",
     "adpcm_swf",
     22050},
    {"SorensonNellymoser",
     {"-c:v", "flv", "-c:a", "nellymoser", "-ar", "11025", "-ac", "1"},
     "flv1",
     "nellymoser",
     11025},
};

// GoogleTest finds this by argument type and prints the name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const Pair& p, std::ostream* os) {
    *os << p.name;
}

class PlayDecode : public ::testing::TestWithParam<Pair> {};

} // namespace

TEST_P(PlayDecode, FromNginx) {
    if (rtmpToolPath().isEmpty())
        GTEST_SKIP() << "the brivo-rtmp tool is not built";
    if (findProgram("ffmpeg").isEmpty() || !NginxRtmp::isAvailable())
        GTEST_SKIP() << "ffmpeg or nginx with the RTMP module is not installed";
    const Pair& pair = GetParam();
    QTemporaryDir dir;
    NginxRtmp nginx;
    QString error;
    ASSERT_TRUE(nginx.start(dir.path(), &error)) << error.toStdString();

    PeerProcess publisher(QStringLiteral("ffmpeg (publish)"));
    // -re sends the generated picture and tone at their natural speed. Together with -t 12 this
    // keeps the stream live well beyond the 4 seconds that the player asks for.
    QStringList args{"-nostdin", "-v",    "error", "-re",
                     "-f",       "lavfi", "-i",    "testsrc=size=320x240:rate=15",
                     "-f",       "lavfi", "-i",    "sine=frequency=440:sample_rate=44100"};
    args << pair.codecArgs << "-t"
         << "12"
         << "-f"
         << "flv" << nginx.appUrl() + "/cam";
    ASSERT_TRUE(publisher.start(findProgram("ffmpeg"), args));
    // The player starts only after nginx has logged the publish request, so it joins a stream that
    // already exists.
    ASSERT_TRUE(nginx.waitForPublisher("cam", 10000)) << publisher.describe();

    PeerProcess player(QStringLiteral("brivo-rtmp play --decode"));
    ASSERT_TRUE(player.start(rtmpToolPath(), {"play", nginx.appUrl(), "cam", "--decode", "--seconds", "4"}));
    ASSERT_TRUE(player.waitFinished(20000)) << player.describe();
    EXPECT_EQ(player.exitCode(), 0) << player.describe();
    const QString out = QString::fromUtf8(player.standardOutput());

    // A full second of media: most of the frames at their size and codec, the sound at its rate.
    static const QRegularExpression line(
        R"((\d+)s video (\d+) frames (\d+x\d+) (\S+), audio (\d+) samples (\d+) Hz (\S+))");
    int fullSeconds = 0;
    // Each match is one second's report, such as "2s video 15 frames 320x240 h264, audio 44100
    // samples 44100 Hz aac". Captures 2 and 5 are the amounts; 3, 4, 6 and 7 must be right in
    // every report, even a partial one.
    for (auto it = line.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        EXPECT_EQ(m.captured(3), "320x240");
        EXPECT_EQ(m.captured(4), pair.video);
        EXPECT_EQ(m.captured(6).toInt(), pair.rate);
        EXPECT_EQ(m.captured(7), pair.audio);
        // 12 of the 15 frames sent per second is 80 percent, and the sound has the same margin: at
        // 16000 Hz at least 12800 samples.
        if (m.captured(2).toInt() >= 12 && m.captured(5).toInt() >= pair.rate * 8 / 10)
            ++fullSeconds;
    }
    // Two full seconds out of the four requested leave room for a partial start and end.
    EXPECT_GE(fullSeconds, 2) << out.toStdString();
    publisher.stop();
}

// The names become the last part of the test names, as in Codecs/PlayDecode.FromNginx/H264Aac, so
// they must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Codecs, PlayDecode, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             return std::string(info.param.name);
                         });
