// The peers on their own: nginx relays what ffmpeg publishes frame for frame, and our FLV
// reader/writer keep ffmpeg's files intact. These are the controls for the proofs.
#include "MediaTools.h"
#include "NginxRtmp.h"
#include "PeerProcess.h"

#include "flv/FlvReader.h"
#include "flv/FlvWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brivo::interop;

namespace {

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in and
// must leave the test itself. The name has to be a string literal, as it is joined to the message
// at compile time. The do-while makes the expansion a single statement.
#define REQUIRE_PROGRAM(name)                                                                                \
    do {                                                                                                     \
        if (findProgram(QStringLiteral(name)).isEmpty())                                                     \
            GTEST_SKIP() << name " is not installed";                                                        \
    } while (false)

// Failures are recorded with EXPECT and the frames read so far are still returned, because a
// function with a result cannot use ASSERT. Text on standard error counts as a failure even with
// exit code 0, since ffmpeg can report damaged frames and still finish normally.
QMap<QString, QStringList> decodeFile(const QString& path) {
    PeerProcess p(QStringLiteral("ffmpeg (decode)"));
    EXPECT_TRUE(p.start(findProgram(QStringLiteral("ffmpeg")), decodeArgs(path)));
    EXPECT_TRUE(p.waitFinished(30000)) << p.describe();
    EXPECT_EQ(p.exitCode(), 0) << p.describe();
    EXPECT_TRUE(p.standardError().isEmpty()) << p.describe();
    return decodedFrames(p.standardOutput());
}

} // namespace

TEST(Harness, NginxRelaysFfmpegFrameExact) {
    REQUIRE_PROGRAM("ffmpeg");
    if (!NginxRtmp::isAvailable())
        GTEST_SKIP() << "nginx with the RTMP module is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("source.flv"));
    QString error;
    ASSERT_TRUE(makeMediaFile(file, MediaKind::SorensonSpeex, 2, &error)) << error.toStdString();

    NginxRtmp nginx;
    ASSERT_TRUE(nginx.start(dir.path(), &error)) << error.toStdString();
    const QString url = nginx.appUrl() + QStringLiteral("/control");

    PeerProcess reader(QStringLiteral("ffmpeg (read)"));
    ASSERT_TRUE(reader.start(findProgram(QStringLiteral("ffmpeg")), decodeArgs(url)));
    // The player waits for the stream; let it reach nginx before publishing so it sees every frame.
    ASSERT_TRUE(nginx.waitForPlayers("control", 1, 10000)) << nginx.describe();
    PeerProcess publisher(QStringLiteral("ffmpeg (publish)"));
    // Stream copy sends the encoded frames unchanged, so a difference cannot come from a second
    // encoding. With -re the two-second file is sent at playback speed instead of all at once.
    ASSERT_TRUE(
        publisher.start(findProgram(QStringLiteral("ffmpeg")),
                        {"-nostdin", "-v", "error", "-re", "-i", file, "-c", "copy", "-f", "flv", url}));
    ASSERT_TRUE(publisher.waitFinished(20000)) << publisher.describe();
    EXPECT_EQ(publisher.exitCode(), 0) << publisher.describe();
    // The reader is not stopped by the test; it has to end by itself after the publisher has left,
    // and only then is its output complete.
    ASSERT_TRUE(reader.waitFinished(10000)) << reader.describe() << nginx.describe();

    const auto want = decodeFile(file);
    const auto got = decodedFrames(reader.standardOutput());
    // Two empty lists would compare equal, so the reference must contain frames of both types
    // before the comparison means anything.
    ASSERT_FALSE(want.value("video").isEmpty());
    ASSERT_FALSE(want.value("audio").isEmpty());
    EXPECT_EQ(got.value("video"), want.value("video"));
    EXPECT_EQ(got.value("audio"), want.value("audio"));
}

// Adds nothing to the gtest base; it exists to carry the codec pair into the parameterized test.
class FlvFiles : public ::testing::TestWithParam<MediaKind> {};

TEST_P(FlvFiles, ReadAndRewriteKeepEveryFrame) {
    REQUIRE_PROGRAM("ffmpeg");
    REQUIRE_PROGRAM("ffprobe");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source.flv"));
    QString error;
    ASSERT_TRUE(makeMediaFile(source, GetParam(), 2, &error)) << error.toStdString();

    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    brivo::flv::FlvReader::File parsed;
    ASSERT_TRUE(brivo::flv::FlvReader::readAll(&in, parsed, &error)) << error.toStdString();
    EXPECT_TRUE(parsed.header.hasAudio);
    EXPECT_TRUE(parsed.header.hasVideo);
    int audio = 0, video = 0;
    for (const auto& t : parsed.tags) {
        audio += t.type == brivo::flv::TagType::Audio;
        // AVC configuration and end-of-sequence tags carry no picture.
        const bool avcNonPicture = t.data.size() > 1 && (t.data[0] & 0x0F) == 7 && t.data[1] != 1;
        // For H.264 the low four bits of the first byte are 7 and the second byte is 1 for picture
        // data. A tag starting 17 00 is therefore left out, while 27 01 counts. Sorenson tags have
        // another codec number and are all counted.
        video += t.type == brivo::flv::TagType::Video && !avcNonPicture;
    }

    // Rewrite with our own metadata and without ffmpeg's script tag.
    const QString copy = dir.filePath(QStringLiteral("copy.flv"));
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    brivo::flv::FlvWriter writer(&out);
    ASSERT_TRUE(writer.writeHeader(true, true));
    ASSERT_TRUE(writer.writeMetaData({{"duration", 2.0}, {"encoder", QStringLiteral("brivo")}}));
    // Script tags are dropped so that the copy holds only the metadata written above. Codec
    // configuration tags are kept although they were not counted as pictures, because the decoder
    // needs them.
    for (const auto& t : parsed.tags) {
        if (t.type != brivo::flv::TagType::ScriptData) {
            ASSERT_TRUE(writer.writeTag(t)) << writer.errorString().toStdString();
        }
    }
    // Closing flushes what QFile still buffers; ffprobe opens the copy by path and could otherwise
    // see a truncated file.
    out.close();

    ProbeInfo probe;
    ASSERT_TRUE(probeFile(copy, probe, &error)) << error.toStdString();
    // These stop the test on null, since the pointers are dereferenced right after.
    ASSERT_NE(probe.find("video"), nullptr);
    ASSERT_NE(probe.find("audio"), nullptr);
    EXPECT_EQ(probe.find("video")->codec, videoCodecName(GetParam()));
    EXPECT_EQ(probe.find("audio")->codec, audioCodecName(GetParam()));
    // Compares frames that ffprobe decoded with picture tags counted in the source, which works
    // because each such tag holds one frame.
    EXPECT_EQ(probe.find("video")->frames, video);
    const auto want = decodeFile(source);
    const auto got = decodeFile(copy);
    EXPECT_EQ(got.value("video"), want.value("video"));
    EXPECT_EQ(got.value("audio"), want.value("audio"));
    // Guards the audio comparison above, which would also pass if neither file had sound.
    EXPECT_GT(audio, 0);
}

// The generator gives readable test names, which gtest requires to be unique and free of spaces or
// punctuation. A third codec pair needs its own branch, or it would share the name H264Aac.
INSTANTIATE_TEST_SUITE_P(Codecs, FlvFiles, ::testing::Values(MediaKind::SorensonSpeex, MediaKind::H264Aac),
                         [](const auto& info) {
                             return info.param == MediaKind::SorensonSpeex ? std::string("SorensonSpeex")
                                                                           : std::string("H264Aac");
                         });
