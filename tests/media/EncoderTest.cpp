/*
 * Runs generated pictures and tones through the encoders, wraps the output as FLV tag bodies and
 * decodes them again to check what survived. For video, encodeVideo drives one encoder from open
 * to flush, and the tests compare the run it returns with the settings they asked for. The audio
 * test follows the same route in 10 ms pieces. The last test needs no encoder: it compares packet
 * bytes directly with expected ones.
 */
#include "CodecCheck.h"
#include "media/AudioEncoder.h"
#include "media/AvcPacketizer.h"
#include "media/CodecTraits.h"
#include "media/FlvPayloadWriter.h"
#include "media/TestTone.h"
#include "media/VideoEncoder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

using namespace brivo::media;
using brivo::test::decodeAudioPayloads;
using brivo::test::decodeVideoPayloads;

namespace {

// A whole second, too large for 32 bits, so times built on it must stay in qint64.
constexpr qint64 kStartMs = 1798107456000;

// For H.264, payloads is one longer than frames because of the header. The byte count covers
// encoded picture data only, without that header or the tag bytes.
struct EncodedRun {
    QList<QByteArray> payloads; // sequence header first for H.264
    QList<EncodedVideo> frames;
    qint64 bytes = 0;
};

EncodedRun encodeVideo(const VideoEncoderSettings& s, int frames, QSize input = {320, 240}) {
    av_log_set_level(AV_LOG_ERROR);
    EncodedRun run;
    VideoEncoder enc(s);
    QString error;
    EXPECT_TRUE(enc.open(&error)) << error.toStdString();
    // H.264 starts with its configuration; Sorenson has none to send.
    EXPECT_EQ(enc.sequenceHeader().isEmpty(), s.codec == VideoCodec::SorensonH263);
    if (!enc.sequenceHeader().isEmpty())
        run.payloads.append(enc.sequenceHeader());
    // Shared by encode and flush, so pictures handed out late are counted and wrapped like the
    // others.
    auto take = [&](const QList<EncodedVideo>& out) {
        for (const EncodedVideo& v : out) {
            run.frames.append(v);
            run.bytes += v.data.size();
            run.payloads.append(FlvPayloadWriter::video(s.codec, v));
        }
    };
    for (int i = 0; i < frames; ++i) {
        // Multiplying before dividing keeps the rounding from adding up: the offsets run 0, 33,
        // 66, 100 ms.
        const qint64 ms = kStartMs + i * 1000 / 30;
        // The counter is drawn into the picture itself, so it can be read back after decoding.
        take(enc.encode(TestPattern::frame({quint32(i), ms}, input.width(), input.height()), ms));
    }
    // Must follow the last picture, or one still held by the encoder would be missing from the
    // run.
    take(enc.flush());
    return run;
}

} // namespace

// Every picture decodes at the encoder's size with its own stamp, key frames come every two seconds.
TEST(VideoEncoder, PicturesDecodeWithTheirStampsAndKeyFrameRhythm) {
    const struct {
        VideoCodec codec;
        int bandwidth, quality;
        QSize input;
    } cases[] = {
        {VideoCodec::SorensonH263, 0, 0, {320, 240}},      // both automatic
        {VideoCodec::SorensonH263, 12800, 0, {320, 240}},  // bandwidth only
        {VideoCodec::SorensonH263, 0, 80, {320, 240}},     // quality only
        {VideoCodec::SorensonH263, 20000, 90, {640, 480}}, // scaled down
        {VideoCodec::H264, 0, 0, {320, 240}},
        {VideoCodec::H264, 12800, 50, {320, 240}},
    };
    for (const auto& c : cases) {
        VideoEncoderSettings s;
        s.codec = c.codec;
        s.bandwidth = c.bandwidth;
        s.quality = c.quality;
        // At 30 pictures a second, 130 pictures reach the key frames at 0, 60 and 120, so the
        // two-second interval is seen twice.
        const EncodedRun run = encodeVideo(s, 130, c.input);
        const std::string what = (c.codec == VideoCodec::H264 ? "h264 " : "h263 ") +
                                 std::to_string(c.bandwidth) + "/" + std::to_string(c.quality);
        ASSERT_EQ(run.frames.size(), 130) << what;
        for (int i = 0; i < run.frames.size(); ++i) {
            EXPECT_EQ(run.frames[i].keyFrame, i % 60 == 0) << what << " frame " << i;
            EXPECT_EQ(run.frames[i].decodeMs, kStartMs + i * 1000 / 30) << what;
            // A zero offset means pictures are shown in the order they are decoded.
            EXPECT_EQ(run.frames[i].compositionMs, 0) << what;
        }
        const auto decoded = decodeVideoPayloads(run.payloads);
        EXPECT_EQ(decoded.errors, 0) << what;
        ASSERT_EQ(decoded.stamps.size(), 130u) << what;
        for (size_t i = 0; i < decoded.stamps.size(); ++i) {
            // The 640x480 input must come out at this size too, which shows that the encoder
            // scales.
            EXPECT_EQ(decoded.sizes[int(i)], QSize(320, 240)) << what;
            ASSERT_TRUE(decoded.stamps[i]) << what << " frame " << i;
            // Equality with the index rules out dropped, repeated and reordered pictures.
            EXPECT_EQ(decoded.stamps[i]->counter, i) << what;
        }
    }
}

TEST(VideoEncoder, BandwidthAndQualityShapeTheStream) {
    // 150 pictures at 30 a second last 5 seconds, hence the division.
    auto bytesPerSecond = [](VideoCodec codec, int bandwidth, int quality) {
        VideoEncoderSettings s;
        s.codec = codec;
        s.bandwidth = bandwidth;
        s.quality = quality;
        return encodeVideo(s, 150, {320, 240}).bytes / 5.0;
    };
    for (VideoCodec codec : {VideoCodec::SorensonH263, VideoCodec::H264}) {
        // The moving bars need about 12 kB/s even at the coarsest quantiser.
        const double low = bytesPerSecond(codec, 16000, 0);
        const double high = bytesPerSecond(codec, 48000, 0);
        // A quarter over the budget is tolerated, here 20000 bytes a second. The ratio check below
        // fails an encoder that stays under both limits by ignoring the setting.
        EXPECT_LT(low, 16000 * 1.25);
        EXPECT_LT(high, 48000 * 1.25);
        EXPECT_GT(high, low * 1.5);
        // x264 spends little on this picture even at its finest rate factor.
        const double finer = codec == VideoCodec::H264 ? 1.3 : 2.0;
        EXPECT_GT(bytesPerSecond(codec, 0, 100), bytesPerSecond(codec, 0, 10) * finer);
    }
    // The scale is inverted: a higher quality gives a smaller, finer quantiser. Values above 100
    // are clamped, so 500 gives the same 2 as 100.
    EXPECT_EQ(VideoEncoder::h263Quantiser(100), 2);
    EXPECT_EQ(VideoEncoder::h263Quantiser(1), 31);
    EXPECT_EQ(VideoEncoder::h263Quantiser(500), 2);
    EXPECT_EQ(VideoEncoder::h264RateFactor(1), 51);
    EXPECT_EQ(VideoEncoder::h264RateFactor(100), 18);
}

TEST(VideoEncoder, RequestedKeyFrameComesNext) {
    VideoEncoder enc(VideoEncoderSettings{});
    ASSERT_TRUE(enc.open());
    for (int i = 0; i < 10; ++i) {
        // Asked for before picture 7 is encoded, so that picture itself must be the key frame,
        // well ahead of the regular one at 60.
        if (i == 7)
            enc.requestKeyFrame();
        const auto out = enc.encode(TestPattern::frame({quint32(i), 0}), i * 33);
        // One picture in, one out: the encoder may not hold any back. Stopping here also protects
        // the out[0] below.
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].keyFrame, i == 0 || i == 7) << i;
    }
    // A picture of no size is refused, not encoded.
    EXPECT_TRUE(enc.encode(CaptureFrame{}, 400).isEmpty());
}

// Each codec and rate: the decoded sound is the 440 Hz tone with its clicks a second apart.
TEST(AudioEncoder, ToneSurvivesEachCodecAndRate) {
    av_log_set_level(AV_LOG_ERROR);
    // The expected tag byte depends on the rate as well as the codec: FLV has separate format
    // codes for Nellymoser at 8000 and 16000, while the other three rates share one code and
    // differ in their rate bits.
    const struct {
        AudioCodec codec;
        int rate;
        quint8 header;
    } cases[] = {
        {AudioCodec::Speex, 16000, 0xB2},      {AudioCodec::Nellymoser, 8000, 0x52},
        {AudioCodec::Nellymoser, 16000, 0x42}, {AudioCodec::Nellymoser, 11025, 0x66},
        {AudioCodec::Nellymoser, 22050, 0x6A}, {AudioCodec::Nellymoser, 44100, 0x6E},
    };
    for (const auto& c : cases) {
        AudioEncoder enc({c.codec, c.rate, 8});
        ASSERT_TRUE(enc.open()) << c.rate;
        EXPECT_EQ(enc.sampleRate(), c.rate);
        TestTone tone(c.rate);
        QList<QByteArray> payloads;
        QList<qint64> times;
        // 4 s in 10 ms pieces, as a device hands them over.
        const int piece = c.rate / 100;
        std::vector<int16_t> buf(static_cast<size_t>(piece), 0);
        // The tone starts at the same moment as the first capture time, so sample index and clock
        // agree from the start.
        qint64 index = tone.indexAt(kStartMs + 250);
        for (int i = 0; i < 400; ++i, index += piece) {
            tone.generate(index, buf.data(), piece);
            // A piece need not match a codec frame, so the result is a list. At 11025 a piece is
            // 110 samples, about 9.98 ms, while the stamps step by 10 ms; by the last piece they
            // are some 9 ms ahead of the samples.
            for (const EncodedAudio& a : enc.encode(buf.data(), piece, kStartMs + 250 + i * 10)) {
                payloads.append(FlvPayloadWriter::audio(c.codec, enc.sampleRate(), a.data));
                times.append(a.captureMs);
            }
        }
        ASSERT_GT(payloads.size(), 10) << c.rate;
        EXPECT_EQ(quint8(payloads[0][0]), c.header) << c.rate;
        // Frame times are measured against the number of samples encoded, to within 1 ms, so the
        // drift of the rounded pieces must not show in them.
        const double frameMs = enc.frameSize() * 1000.0 / c.rate;
        for (int i = 1; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - times[0], i * frameMs, 1.0) << c.rate;
        int rate = 0, errors = 0;
        const auto pcm = decodeAudioPayloads(payloads, &rate, &errors);
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(rate, c.rate);
        EXPECT_NEAR(TestTone::toneFrequency(pcm.data(), qint64(pcm.size()), rate), 440.0, 8.0) << c.rate;
        const auto clicks = TestTone::findClicks(pcm.data(), qint64(pcm.size()), rate);
        // Four seconds hold four clicks; requiring three leaves room for one lost at an end and
        // still gives two gaps to measure. Each gap may be off by 5 ms, or 40 samples at 8000.
        ASSERT_GE(clicks.size(), 3) << c.rate;
        for (int i = 1; i < clicks.size(); ++i)
            EXPECT_NEAR(clicks[i] - clicks[i - 1], rate, rate / 200) << c.rate;
    }
    // The argument is a short code in kHz, and 5 stands for 8000 rather than for 5000.
    EXPECT_EQ(nellymoserRate(5), 8000);
    EXPECT_EQ(nellymoserRate(11), 11025);
    EXPECT_EQ(nellymoserRate(44), 44100);
}

TEST(FlvPayloadWriter, VideoHeadersAndAvcRecord) {
    EXPECT_EQ(FlvPayloadWriter::sorenson(true, "x"), QByteArray("\x12x"));
    EXPECT_EQ(FlvPayloadWriter::sorenson(false, "x"), QByteArray("\x22x"));
    // The composition offset is a signed 24-bit big-endian number, so -2 becomes ff ff fe.
    EXPECT_EQ(FlvPayloadWriter::avcNalUnits(false, -2, "n"), QByteArray("\x27\x01\xff\xff\xfen", 6));
    // The length is given because the zero bytes would otherwise end the string. The "c" is a
    // literal of its own since it is a hex digit and would be absorbed into the \x00 escape.
    EXPECT_EQ(FlvPayloadWriter::avcSequenceHeader("c"), QByteArray("\x17\x00\x00\x00\x00"
                                                                   "c",
                                                                   6));
    EXPECT_TRUE(FlvPayloadWriter::isKeyFrame("\x17"));
    EXPECT_FALSE(FlvPayloadWriter::isKeyFrame("\x22"));
    EXPECT_FALSE(FlvPayloadWriter::isKeyFrame({}));

    // Three- and four-byte start codes; parameter sets go to the record, not the frames.
    const QByteArray annexB("\x00\x00\x00\x01\x67\x42\xc0\x0d\xaa"
                            "\x00\x00\x01\x68\xce"
                            "\x00\x00\x01\x09\xf0"
                            "\x00\x00\x01\x65\x88\x00",
                            25);
    // The three bytes after the leading 01 repeat 42 c0 0d from the sequence parameter set. Then
    // each set follows behind its count and a two-byte length: 00 05 for the first, 00 02 for the
    // second.
    EXPECT_EQ(AvcPacketizer::configurationRecord(annexB),
              QByteArray("\x01\x42\xc0\x0d\xff\xe1\x00\x05\x67\x42\xc0\x0d\xaa\x01\x00\x02\x68\xce", 18));
    // Only the 65 88 unit remains, behind a four-byte length. The parameter sets and the 09
    // delimiter are left out, and the trailing zero is not counted as part of the unit.
    EXPECT_EQ(AvcPacketizer::lengthPrefixed(annexB), QByteArray("\x00\x00\x00\x02\x65\x88", 6));
    // Without parameter sets there is no record to build, and without a start code there are no
    // units; both give an empty result.
    EXPECT_TRUE(AvcPacketizer::configurationRecord(QByteArray("\x00\x00\x01\x65\x88", 5)).isEmpty());
    EXPECT_TRUE(AvcPacketizer::nalUnits("garbage").isEmpty());
}
