#include "MediaSamples.h"

#include "media/AudioDecoder.h"
#include "media/VideoDecoder.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace brivo::media;
using brivo::flv::FlvTag;
using brivo::flv::TagType;

namespace {

struct Decoded {
    int frames = 0;
    int width = 0, height = 0;
    bool timestampsAdvance = true;
    QString videoCodec, audioCodec;
    int sourceRate = 0;
    QVector<int16_t> pcm;
};

Decoded decodeAll(const QList<FlvTag>& tags) {
    Decoded d;
    VideoDecoder video;
    AudioDecoder audio;
    qint64 lastTs = -1;
    for (const FlvTag& tag : tags) {
        if (tag.type == TagType::Video) {
            for (const DecodedVideoFrame& f : video.decode(tag.timestamp, tag.data)) {
                EXPECT_TRUE(f.isValid());
                ++d.frames;
                d.width = f.width;
                d.height = f.height;
                if (qint64(f.timestamp) <= lastTs)
                    d.timestampsAdvance = false;
                lastTs = f.timestamp;
            }
        } else if (tag.type == TagType::Audio) {
            d.pcm += audio.decode(tag.data).samples;
        }
    }
    d.videoCodec = video.codecName();
    d.audioCodec = audio.codecName();
    d.sourceRate = audio.sourceRate();
    return d;
}

} // namespace

// Every codec pair a publisher may send, encoded by ffmpeg: the pictures come out at their size
// with rising timestamps and the tone comes out at its pitch.
TEST(MediaDecode, DecodesEveryCodecPublishersSend) {
    struct Case {
        QStringList args;
        const char* video;
        const char* audio;
        int rate;
    };
    const QStringList flv1{"-c:v", "flv", "-q:v", "5"};
    const Case cases[] = {
        {flv1 + QStringList{"-c:a", "libspeex", "-ar", "16000", "-ac", "1"}, "flv1", "speex", 16000},
        {QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-profile:v", "baseline", "-tune",
                     "zerolatency", "-c:a", "aac"},
         "h264", "aac", 44100},
        {QStringList{"-c:v", "flashsv", "-c:a", "adpcm_swf", "-ar", "22050"}, "flashsv", "adpcm_swf", 22050},
        {QStringList{"-c:v", "flashsv2", "-c:a", "libmp3lame", "-ar", "44100"}, "flashsv2", "mp3", 44100},
        {flv1 + QStringList{"-c:a", "nellymoser", "-ar", "8000", "-ac", "1"}, "flv1", "nellymoser", 8000},
        {flv1 + QStringList{"-c:a", "nellymoser", "-ar", "11025", "-ac", "1"}, "flv1", "nellymoser", 11025},
        {flv1 + QStringList{"-c:a", "nellymoser", "-ar", "16000", "-ac", "1"}, "flv1", "nellymoser", 16000},
        {flv1 + QStringList{"-c:a", "nellymoser", "-ar", "22050", "-ac", "1"}, "flv1", "nellymoser", 22050},
        {flv1 + QStringList{"-c:a", "nellymoser", "-ar", "44100", "-ac", "1"}, "flv1", "nellymoser", 44100},
        {flv1 + QStringList{"-c:a", "pcm_s16le", "-ar", "22050"}, "flv1", "pcm_s16le", 22050},
        {flv1 + QStringList{"-c:a", "pcm_s16be", "-ar", "11025"}, "flv1", "pcm_s16be", 11025},
        {flv1 + QStringList{"-c:a", "pcm_alaw", "-ar", "8000", "-ac", "1"}, "flv1", "pcm_alaw", 8000},
        {flv1 + QStringList{"-c:a", "pcm_mulaw", "-ar", "8000", "-ac", "1"}, "flv1", "pcm_mulaw", 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString error;
        const auto tags = brivo::test::encodeSample(c.args, 1.0, &error);
        if (tags.isEmpty()) {
            ADD_FAILURE() << error.toStdString();
            continue;
        }
        const Decoded d = decodeAll(tags);
        EXPECT_GE(d.frames, 14);
        EXPECT_EQ(d.width, 320);
        EXPECT_EQ(d.height, 240);
        EXPECT_TRUE(d.timestampsAdvance);
        EXPECT_EQ(d.videoCodec, c.video);
        EXPECT_EQ(d.audioCodec, c.audio);
        EXPECT_EQ(d.sourceRate, c.rate);
        EXPECT_GT(d.pcm.size() / 2, kOutputSampleRate * 7 / 10); // most of the second
        EXPECT_NEAR(brivo::test::toneFrequency(d.pcm, kOutputSampleRate), 440.0, 8.0);
    }
}

namespace {

QList<FlvTag> videoTags(const QStringList& args, QString* error) {
    QList<FlvTag> tags = brivo::test::encodeSample(args + QStringList{"-an"}, 1.0, error);
    tags.removeIf([](const FlvTag& t) { return t.type != TagType::Video; });
    return tags;
}

struct Shown {
    int frames = 0;
    int firstFrameIndex = -1; ///< index of the body that gave the first picture
    QSet<QString> sizes;
};

Shown feed(VideoDecoder& decoder, const QList<FlvTag>& tags) {
    Shown s;
    for (int i = 0; i < tags.size(); ++i) {
        for (const DecodedVideoFrame& f : decoder.decode(tags[i].timestamp, tags[i].data)) {
            if (s.firstFrameIndex < 0)
                s.firstFrameIndex = i;
            ++s.frames;
            s.sizes.insert(QStringLiteral("%1x%2").arg(f.width).arg(f.height));
        }
    }
    return s;
}

} // namespace

// Garbage, a missing AVC sequence header, a codec switch and a size change mid-stream: nothing
// breaks and the picture comes back at the next key frame.
TEST(MediaDecode, RecoversFromBadInputAtTheNextKeyFrame) {
    QString error;
    const QStringList h264{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "5", "-bf", "0"};
    const auto avc = videoTags(h264, &error);
    const auto sorenson = videoTags({"-c:v", "flv", "-g", "5"}, &error);
    const auto small = videoTags({"-c:v", "flv", "-g", "5", "-s", "176x144"}, &error);
    ASSERT_GT(avc.size(), 10) << error.toStdString();
    ASSERT_GT(sorenson.size(), 10);
    ASSERT_GT(small.size(), 10);
    ASSERT_EQ(avc.front().data.at(1), 0); // the sequence header comes first

    VideoDecoder decoder;
    // Garbage of every codec id, and empty bodies.
    QList<FlvTag> garbage;
    for (int i = 0; i < 64; ++i) {
        FlvTag t;
        t.type = TagType::Video;
        t.timestamp = quint32(i);
        t.data = QByteArray(i % 7 == 0 ? 0 : 40 + i, char(0x5A ^ i));
        if (!t.data.isEmpty())
            t.data[0] = char(((i % 5) + 1) << 4 | (i % 9));
        garbage.append(t);
    }
    feed(decoder, garbage);
    EXPECT_GT(decoder.errorCount(), 0);

    // AVC without its sequence header: nothing shows, and a later header brings the picture back.
    const Shown headless = feed(decoder, avc.mid(1));
    EXPECT_EQ(headless.frames, 0);
    const Shown withHeader = feed(decoder, avc);
    EXPECT_GE(withHeader.frames, avc.size() - 2);

    // Switch to Sorenson mid-stream, starting on an inter frame: skipped up to the key frame.
    const Shown switched = feed(decoder, sorenson.mid(1));
    EXPECT_EQ(decoder.codecName(), "flv1");
    EXPECT_EQ(switched.firstFrameIndex, 4); // body 5 of the file is its second key frame
    // The picture shrinks without a reopen.
    const Shown resized = feed(decoder, small);
    EXPECT_EQ(resized.sizes, QSet<QString>{"176x144"});
    EXPECT_EQ(resized.frames, small.size());
}

// Bodies the header reader refuses, and what it reads from good ones.
TEST(MediaDecode, ReadsTagHeaders) {
    struct Case {
        QByteArray body;
        bool video;
        bool ok;
    };
    const Case cases[] = {
        {QByteArray(), true, false},
        {QByteArray::fromHex("17"), true, false},         // AVC without its packet header
        {QByteArray::fromHex("1700000000"), true, true},  // AVC sequence header, empty
        {QByteArray::fromHex("1703000000"), true, false}, // AVC packet type 3
        {QByteArray::fromHex("18"), true, false},         // codec 8 does not exist
        {QByteArray::fromHex("0702"), true, false},       // frame type 0
        {QByteArray::fromHex("54"), true, true},          // VP6 command frame
        {QByteArray::fromHex("44"), true, false},         // VP6 without its adjustment byte
        {QByteArray(), false, false},
        {QByteArray::fromHex("af"), false, false}, // AAC without its packet type
        {QByteArray::fromHex("af02"), false, false},
        {QByteArray::fromHex("9f00"), false, false}, // format 9 is reserved
        {QByteArray::fromHex("b6aa"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toHex().toStdString());
        if (c.video)
            EXPECT_EQ(FlvPayloadReader::readVideo(c.body).has_value(), c.ok);
        else
            EXPECT_EQ(FlvPayloadReader::readAudio(c.body).has_value(), c.ok);
    }
    const auto avc = FlvPayloadReader::readVideo(QByteArray::fromHex("2701fffff6abcd"));
    ASSERT_TRUE(avc);
    EXPECT_EQ(avc->compositionTime, -10);
    EXPECT_FALSE(avc->isKeyFrame());
    EXPECT_EQ(avc->data, QByteArray::fromHex("abcd"));
    const auto speex = FlvPayloadReader::readAudio(QByteArray::fromHex("b2aa")); // rate bits say 5.5 kHz
    ASSERT_TRUE(speex);
    EXPECT_EQ(speex->sampleRate, 16000);
    EXPECT_EQ(speex->channels, 1);
}
