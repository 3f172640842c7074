// The client's own capture and encoders published through brivo-server and nginx-rtmp, played back by
// the ffmpeg command line: what ffmpeg decodes must be the test pattern and the test tone.
#include "ChatServerFixture.h"
#include "NginxRtmp.h"
#include "PeerProcess.h"
#include "amf/Amf0.h"
#include "media/Camera.h"
#include "media/MediaDevices.h"
#include "media/MediaPublisher.h"
#include "media/Microphone.h"
#include "media/TestPattern.h"
#include "media/TestTone.h"
#include "rtmp/NetConnection.h"
#include "rtmp/NetStream.h"

#include <QDir>
#include <QFile>
#include <QUuid>

using namespace brivo;
using namespace brivo::test;
using media::AudioCodec;
using media::VideoCodec;

namespace {

// One codec pairing to publish and check. The rate configures the microphone, is the rate ffmpeg
// resamples to and is the unit of the click checks, so all three agree. The name also becomes the
// output file name and, on nginx, the stream name.
struct Case {
    const char* name;
    VideoCodec video;
    AudioCodec audio;
    int rate;
};

// Other tests pick entries by index: the nginx test uses 0 and 3, the lost connection test uses 0.
// Inserting or reordering entries changes what they cover.
const Case kCases[] = {
    {"sorenson+speex", VideoCodec::SorensonH263, AudioCodec::Speex, 16000},
    {"sorenson+nellymoser8k", VideoCodec::SorensonH263, AudioCodec::Nellymoser, 8000},
    {"sorenson+nellymoser22k", VideoCodec::SorensonH263, AudioCodec::Nellymoser, 22050},
    {"h264+speex", VideoCodec::H264, AudioCodec::Speex, 16000},
};

/// The synthetic devices and a publisher, sending once the stream is allowed to publish.
class SyntheticPublisher {
public:
    SyntheticPublisher(const Case& c)
        : m_camera(m_devices.createCamera(0))
        , m_microphone(m_devices.createMicrophone(0)) {
        m_microphone->setCodec(c.audio, c.rate, 8);
        m_publisher.setVideoCodec(c.video);
        m_publisher.attachCamera(m_camera.get());
        m_publisher.attachMicrophone(m_microphone.get());
    }
    // The publisher is told to let go of the stream first, because m_stream is declared last and
    // so is destroyed before m_publisher.
    ~SyntheticPublisher() { m_publisher.setStream(nullptr); }

    bool publish(rtmp::NetConnection* connection, const QString& name) {
        m_stream = std::make_unique<rtmp::NetStream>(connection);
        bool started = false;
        QObject::connect(m_stream.get(), &rtmp::NetStream::netStatus, m_stream.get(),
                         [&](const rtmp::NetStatus& s) { started |= s.code == "NetStream.Publish.Start"; });
        m_stream->publish(name, "live");
        // On a timeout the publisher has never been given the stream, so a refused publish sends
        // no media.
        if (!waitFor([&] { return started; }, 10000))
            return false;
        m_publisher.setStream(m_stream.get());
        return true;
    }
    media::MediaPublisher& publisher() { return m_publisher; }

private:
    // Declared ahead of the camera and microphone: the constructor creates both from it, and
    // members are initialised in declaration order.
    media::MediaDevices m_devices{false};
    std::unique_ptr<media::Camera> m_camera;
    std::unique_ptr<media::Microphone> m_microphone;
    media::MediaPublisher m_publisher;
    std::unique_ptr<rtmp::NetStream> m_stream;
};

/// Plays url with ffmpeg for 90 pictures and three seconds of sound and checks the pictures and the
/// sound. A relay may start the pictures at the last key frame and the sound at the join: the
/// pictures outnumber three seconds' worth.
void expectFfmpegSeesThePatternAndTone(const QString& url, const QStringList& connArgs, const Case& c,
                                       const QString& dir) {
    const QString video = QDir(dir).filePath(QString(c.name) + ".gray");
    const QString audio = QDir(dir).filePath(QString(c.name) + ".pcm");
    interop::PeerProcess ffmpeg("ffmpeg");
    // At log level error a clean run prints nothing, which lets the check below demand an empty
    // standard error.
    QStringList args{"-hide_banner", "-nostdin", "-loglevel", "error"};
    // Pictures keep their own times (-fps_mode passthrough, millisecond time base): none duplicated or
    // merged.
    const QStringList videoOut{"-map",        "0:v:0",          "-frames:v", "90", "-fps_mode",
                               "passthrough", "-enc_time_base", "-1",        "-f", "rawvideo",
                               "-pix_fmt",    "gray",           "-y",        video};
    // One channel at the case's own rate, so that a sample's index divided by the rate is its time
    // in seconds.
    const QStringList audioOut{"-map", "0:a:0", "-t", "3",  "-ac", "1", "-ar", QString::number(c.rate),
                               "-f",   "s16le", "-y", audio};
    // ffmpeg applies options to the next file named, so the connection arguments must come before
    // -i; the two output groups follow, each ending in its file.
    args << connArgs << "-i" << url << videoOut << audioOut;
    // A failed ASSERT returns from this function only; the caller's loop goes on with its next
    // case.
    ASSERT_TRUE(ffmpeg.start(interop::findProgram("ffmpeg"), args));
    // The live stream has no end of its own; the limits of 90 pictures and 3 seconds are what let
    // ffmpeg exit within the 30 seconds.
    ASSERT_TRUE(ffmpeg.waitFinished(30000)) << ffmpeg.describe();
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.describe();
    EXPECT_EQ(ffmpeg.standardError().trimmed().toStdString(), std::string())
        << c.name; // decoded without errors

    QFile v(video);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    const QByteArray pictures = v.readAll();
    // Gray raw video has one byte per pixel and no headers, so a picture is 76800 bytes and
    // picture i starts at i * 76800.
    const int size = 320 * 240;
    const int count = int(pictures.size() / size);
    EXPECT_EQ(pictures.size() % size, 0) << "not 320 x 240";
    EXPECT_GE(count, 60) << c.name << ffmpeg.describe();
    // Starts below zero so that a first picture with counter 0 passes the strictly greater check.
    qint64 last = -1;
    int read = 0;
    for (int i = 0; i < count; ++i) {
        const auto stamp = media::TestPattern::readStamp(
            reinterpret_cast<const uchar*>(pictures.constData()) + qsizetype(i) * size, 320, 240, 320);
        if (!stamp)
            continue;
        ++read;
        // A repeated or reordered picture fails here; a gap in the counters does not.
        EXPECT_GT(qint64(stamp->counter), last) << c.name << " picture " << i;
        last = stamp->counter;
    }
    // Unreadable pictures are skipped in the loop and counted here, giving one failure with the
    // total.
    EXPECT_EQ(read, count) << c.name << ": pictures whose counter could not be read";

    QFile a(audio);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QByteArray pcm = a.readAll();
    const auto* samples = reinterpret_cast<const int16_t*>(pcm.constData());
    // Two bytes per sample; the cast above reads the s16le file directly, which needs a
    // little-endian host.
    const qint64 n = pcm.size() / 2;
    // At least 2.5 of the 3 seconds requested: 40000 samples at 16000 Hz.
    EXPECT_GE(n, qint64(c.rate) * 5 / 2) << c.name;
    EXPECT_NEAR(media::TestTone::toneFrequency(samples, n, c.rate), 440.0, 10.0) << c.name;
    const auto clicks = media::TestTone::findClicks(samples, n, c.rate);
    // Two clicks are the minimum for one interval; with fewer, the loop below would check nothing.
    ASSERT_GE(clicks.size(), 2) << c.name;
    // Clicks are one second apart, within 2 percent: at 16000 Hz the gap must be 16000 samples,
    // give or take 320.
    for (int i = 1; i < clicks.size(); ++i)
        EXPECT_NEAR(clicks[i] - clicks[i - 1], c.rate, c.rate / 50) << c.name;
}

class ServerPublishTest : public ChatServerFixture {
protected:
    // The skip returns before the base SetUp runs and keeps the test body from running. It applies
    // to every test of this fixture, including those that do not start ffmpeg.
    void SetUp() override {
        if (interop::findProgram("ffmpeg").isEmpty())
            GTEST_SKIP() << "ffmpeg not installed";
        ChatServerFixture::SetUp();
    }
};

} // namespace

TEST_F(ServerPublishTest, FfmpegDecodesThePatternAndToneFromTheServer) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The loop variable refers into kCases, so the pointer difference is the case's index:
        // Cam0, View0, Cam1 and so on, distinct guests per case.
        TestChatClient* cam = guestIn(QString("Cam") + QString::number(&c - kCases), lobby());
        TestChatClient* viewer = guestIn(QString("View") + QString::number(&c - kCases), lobby());
        const QString name = "brivo-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        SyntheticPublisher pub(c);
        ASSERT_TRUE(pub.publish(cam->connection(), name));
        // The S: prefix makes ffmpeg add the viewer's token to its connect command as an AMF
        // string.
        expectFfmpegSeesThePatternAndTone(server().rtmpUrl() + "/" + name,
                                          {"-rtmp_conn", "S:" + viewer->token()}, c, m_dir.path());
        EXPECT_EQ(pub.publisher().stats().queue.droppedVideo, 0);
    }
}

TEST(NginxPublishTest, FfmpegDecodesThePatternAndToneFromNginx) {
    if (!interop::NginxRtmp::isAvailable() || interop::findProgram("ffmpeg").isEmpty())
        GTEST_SKIP() << "nginx with the RTMP module, or ffmpeg, not installed";
    // Declared before nginx, so the directory is removed only after the nginx object has been
    // destroyed.
    QTemporaryDir dir;
    interop::NginxRtmp nginx;
    QString error;
    ASSERT_TRUE(nginx.start(dir.path(), &error)) << error.toStdString();
    // The list holds copies of the entries, so an index cannot be derived from their addresses as
    // in the server test; the name identifies the case.
    for (const Case& c : {kCases[0], kCases[3]}) {
        SCOPED_TRACE(c.name);
        // Must outlive the publisher below, whose stream is built on it; reverse destruction order
        // takes care of that.
        rtmp::NetConnection connection;
        connection.connectTo(nginx.appUrl());
        ASSERT_TRUE(waitFor([&] { return connection.isConnected(); }, 10000));
        SyntheticPublisher pub(c);
        ASSERT_TRUE(pub.publish(&connection, c.name));
        expectFfmpegSeesThePatternAndTone(nginx.appUrl() + "/" + c.name, {}, c, dir.path());
    }
}

// A player learns from the publisher's metadata what it sends: picture size and rate, codecs,
// sound rate; a microphone attached later sends it again with the sound.
TEST_F(ServerPublishTest, PlayersGetThePublishersMetaData) {
    TestChatClient* cam = guestIn("Meta", lobby());
    TestChatClient* viewer = guestIn("MetaView", lobby());
    const QString name = "brivo-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    media::MediaDevices devices{false};
    auto camera = devices.createCamera(0);
    auto microphone = devices.createMicrophone(0);
    media::MediaPublisher publisher;
    publisher.attachCamera(camera.get());
    rtmp::NetStream stream(cam->connection());
    QObject::connect(&stream, &rtmp::NetStream::netStatus, &stream, [&](const rtmp::NetStatus& s) {
        if (s.code == "NetStream.Publish.Start")
            publisher.setStream(&stream);
    });
    stream.publish(name, "live");
    // More than three pictures are out before the player exists, so the metadata it receives first
    // cannot be explained by its having watched the start.
    ASSERT_TRUE(waitFor([&] { return publisher.stats().videoSent > 3; }, 5000));

    QList<QVariantMap> metadata;
    rtmp::NetStream player(viewer->connection());
    QObject::connect(&player, &rtmp::NetStream::dataReceived, &player, [&](quint32, const QByteArray& body) {
        // The body is a run of AMF0 values: the handler name, then its argument. Other data
        // messages are ignored.
        amf::Amf0Reader r(body);
        amf::Value first, values;
        if (r.read(first) && first.toString() == "onMetaData" && r.read(values))
            metadata << values.toVariant().toMap();
    });
    player.play(name);
    ASSERT_TRUE(waitFor([&] { return !metadata.isEmpty(); }, 5000)) << "the joiner gets the cached metadata";
    EXPECT_EQ(metadata.last().value("width").toInt(), 320);
    EXPECT_EQ(metadata.last().value("height").toInt(), 240);
    EXPECT_EQ(metadata.last().value("framerate").toInt(), 30);
    // 2 is the FLV id of Sorenson H.263, used here without any call to setVideoCodec.
    EXPECT_EQ(metadata.last().value("videocodecid").toInt(), 2);
    EXPECT_FALSE(metadata.last().contains("audiocodecid"));

    publisher.attachMicrophone(microphone.get());
    // Calling last() is fine because the earlier wait left at least one entry. The new metadata
    // must arrive without the player rejoining.
    ASSERT_TRUE(waitFor([&] { return metadata.last().contains("audiocodecid"); }, 5000));
    // 11 is the FLV id of Speex.
    EXPECT_EQ(metadata.last().value("audiocodecid").toInt(), 11);
    EXPECT_EQ(metadata.last().value("audiosamplerate").toInt(), 16000);
    // Detaches before the local stream, declared after the publisher, is destroyed.
    publisher.setStream(nullptr);
}

// The connection goes while media flows: sending stops quietly, nothing piles up.
TEST_F(ServerPublishTest, ConnectionLostWhilePublishingStopsSendingQuietly) {
    TestChatClient* cam = guestIn("Dropper", lobby());
    SyntheticPublisher pub(kCases[0]);
    ASSERT_TRUE(
        pub.publish(cam->connection(), "brivo-" + QUuid::createUuid().toString(QUuid::WithoutBraces)));
    ASSERT_TRUE(waitFor([&] { return pub.publisher().stats().videoSent > 10; }, 5000));
    cam->connection()->close();
    const auto before = pub.publisher().stats();
    // The condition is never true, so this lets the full 500 ms pass with capture still attached.
    waitFor([] { return false; }, 500);
    const auto after = pub.publisher().stats();
    // At 30 pictures a second about 15 would have been sent in that time; one is tolerated.
    EXPECT_LE(after.videoSent - before.videoSent, 1);
    EXPECT_LT(after.queue.queuedBytes, 64 * 1024);
}
