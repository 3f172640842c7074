/*
 * Checks that the stamp drawn into a test picture can be read back, and that the test tone keeps
 * its pitch and click times. Stamps are read from fresh pictures, from damaged or padded ones, and
 * from pictures that went through a real encoder and decoder by way of `throughCodec`. The tone
 * tests generate samples at known wall-clock positions and compare what the detectors find with
 * positions worked out by hand.
 */
#include "media/TestPattern.h"
#include "media/TestTone.h"

#include <QSize>
#include <gtest/gtest.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

using namespace brivo::media;

namespace {

using Stamp = TestPattern::Stamp;
// The tone test relies on this ending in 789 ms when it works back to a whole second.
constexpr qint64 kSomeMs = 1798107456789; // a December 2026 wall clock

// Encodes the pattern's frames with a libavcodec encoder and returns the stamps read from the decoded
// pictures.
std::vector<std::optional<Stamp>> throughCodec(const char* encoderName, AVCodecID decoderId, int frames,
                                               int64_t bitRate) {
    // Stays empty when the encoder is missing or a codec will not open, which the caller's check
    // on the count then reports.
    std::vector<std::optional<Stamp>> out;
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec)
        return out;
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = 320;
    enc->height = 240;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = {1, 30};
    enc->framerate = {30, 1};
    // Longer than the 45 pictures the test sends, so most stamps have to survive being predicted
    // from earlier pictures rather than coded afresh.
    enc->gop_size = 60;
    enc->bit_rate = bitRate;
    // These are options private to x264. The zerolatency tune turns off lookahead and B-frames, so
    // pictures come out without delay and in order.
    if (decoderId == AV_CODEC_ID_H264) {
        av_opt_set(enc->priv_data, "preset", "veryfast", 0);
        av_opt_set(enc->priv_data, "tune", "zerolatency", 0);
    }
    AVCodecContext* dec = avcodec_alloc_context3(avcodec_find_decoder(decoderId));
    if (avcodec_open2(enc, codec, nullptr) < 0 || avcodec_open2(dec, dec->codec, nullptr) < 0)
        return out;
    AVFrame* in = av_frame_alloc();
    AVFrame* pic = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    // Moves all that is ready from the encoder through the decoder and reads each stamp from the
    // luma plane. One packet may yield no picture or several, hence the inner loop. The decoder's
    // own line size is passed because its rows are usually padded.
    auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            avcodec_send_packet(dec, pkt);
            av_packet_unref(pkt);
            while (avcodec_receive_frame(dec, pic) == 0)
                out.push_back(
                    TestPattern::readStamp(pic->data[0], pic->width, pic->height, pic->linesize[0]));
        }
    };
    for (int i = 0; i < frames; ++i) {
        CaptureFrame f = TestPattern::frame({quint32(1000 + i), kSomeMs + i * 33});
        in->format = AV_PIX_FMT_YUV420P;
        in->width = f.width;
        in->height = f.height;
        // The planes are borrowed from `f`, which dies at the end of this pass. That works because
        // `in` has no reference-counted buffer, so the encoder copies the data if it needs it for
        // longer, and freeing `in` leaves the planes alone.
        in->data[0] = f.y();
        in->data[1] = f.u();
        in->data[2] = f.v();
        in->linesize[0] = f.width;
        in->linesize[1] = in->linesize[2] = f.chromaWidth();
        in->pts = i;
        avcodec_send_frame(enc, in);
        drain();
    }
    // A null frame tells the encoder that no more input comes, so the last drain gets whatever it
    // still holds.
    avcodec_send_frame(enc, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&pic);
    av_frame_free(&in);
    avcodec_free_context(&dec);
    avcodec_free_context(&enc);
    return out;
}

} // namespace

TEST(TestPattern, StampRoundTripsAtAnySizeWithTheAspect) {
    // Covers all bits clear, a realistic time, and every bit set in a 32-bit counter and a 48-bit
    // time.
    const Stamp stamps[] = {{0, 0}, {1, kSomeMs}, {0xFFFFFFFFu, 0xFFFFFFFFFFFFll}, {123456, 1}};
    // 176x144 is the odd one out: 11:9, where the others are 4:3.
    const QSize sizes[] = {{320, 240}, {160, 120}, {640, 480}, {176, 144}};
    for (const QSize& size : sizes)
        for (const Stamp& s : stamps) {
            CaptureFrame f = TestPattern::frame(s, size.width(), size.height());
            ASSERT_TRUE(f.isValid());
            EXPECT_EQ(f.captureMs, s.captureMs);
            auto read = TestPattern::readStamp(f.y(), f.width, f.height, f.width);
            ASSERT_TRUE(read) << size.width() << "x" << size.height() << " counter " << s.counter;
            EXPECT_EQ(*read, s);
        }
}

TEST(TestPattern, DamagedOrMissingStampReadsAsNothing) {
    CaptureFrame f = TestPattern::frame({77, kSomeMs});
    // One payload cell flipped: the check value catches it.
    CaptureFrame flipped = f;
    // Cells are 16 pixels square at 320x240, so this one starts at x 144, y 16.
    uchar* cell = flipped.y() + 16 * 1 * 320 + 16 * 9; // row 1, column 9
    // Looks at the middle of the cell and picks the opposite end of the video luma range, 16 for
    // black or 235 for white, so the bit is truly inverted and not just blurred.
    const uchar v = cell[8 * 320 + 8] > 128 ? 16 : 235;
    for (int y = 0; y < 16; ++y)
        memset(cell + y * 320, v, 16);
    EXPECT_FALSE(TestPattern::readStamp(flipped.y(), 320, 240, 320));

    // Even grey has neither dark nor light cells. The two calls after it cover a null picture and
    // one too small to hold the stamp.
    std::vector<uchar> grey(320 * 240, 128);
    EXPECT_FALSE(TestPattern::readStamp(grey.data(), 320, 240, 320));
    EXPECT_FALSE(TestPattern::readStamp(nullptr, 320, 240, 320));
    EXPECT_FALSE(TestPattern::readStamp(f.y(), 8, 8, 8));
    // A padded stride reads the same as a packed one.
    std::vector<uchar> padded(400 * 240, 0);
    // Each row gets 80 bytes of padding, so a reader that took the width for the stride would
    // drift further off with each row.
    for (int y = 0; y < 240; ++y)
        memcpy(&padded[size_t(y) * 400], f.y() + y * 320, 320);
    EXPECT_EQ(TestPattern::readStamp(padded.data(), 320, 240, 400), (Stamp{77, kSomeMs}));
}

TEST(TestPattern, FramesDifferAsTheBarsMove) {
    // Both times are 0, so the counter alone must cause the differences.
    CaptureFrame a = TestPattern::frame({10, 0});
    CaptureFrame b = TestPattern::frame({11, 0});
    const int barRow = 200 * 320;
    EXPECT_NE(memcmp(a.y() + barRow, b.y() + barRow, 320), 0);
    // What remains after the 320 * 240 luma bytes is both chroma planes, compared in one go from
    // the start of U.
    EXPECT_NE(memcmp(a.u(), b.u() + 0, size_t(a.data.size()) - 320 * 240), 0);
}

// Every decoded picture must give back its stamp, at a low bit rate and from the first frame on.
TEST(TestPattern, StampSurvivesTheVideoCodecs) {
    const struct {
        const char* encoder;
        AVCodecID decoder;
        int64_t bitRate;
    } cases[] = {
        {"flv", AV_CODEC_ID_FLV1, 100000},
        {"flv", AV_CODEC_ID_FLV1, 400000},
        {"libx264", AV_CODEC_ID_H264, 100000},
    };
    for (const auto& c : cases) {
        const auto stamps = throughCodec(c.encoder, c.decoder, 45, c.bitRate);
        // A picture lost or held back by either codec fails here, before indexes are matched to
        // stamps.
        ASSERT_EQ(stamps.size(), 45u) << c.encoder;
        for (size_t i = 0; i < stamps.size(); ++i) {
            ASSERT_TRUE(stamps[i]) << c.encoder << " " << c.bitRate << " frame " << i;
            EXPECT_EQ(*stamps[i], (Stamp{quint32(1000 + i), kSomeMs + qint64(i) * 33})) << c.encoder;
        }
    }
}

TEST(TestTone, ClicksFallOnWholeSecondsOfTheWallClock) {
    for (int rate : {8000, 11025, 16000, 22050, 44100}) {
        TestTone tone(rate);
        // With 3 s of samples starting 300 ms past a second, clicks are due 700, 1700 and 2700 ms
        // in. At 8000 Hz those are samples 5600, 13600 and 21600.
        const qint64 startMs = kSomeMs - 789 + 300; // 300 ms past a whole second
        const qint64 first = tone.indexAt(startMs);
        std::vector<int16_t> s(size_t(rate) * 3);
        tone.generate(first, s.data(), int(s.size()));
        const auto clicks = TestTone::findClicks(s.data(), qint64(s.size()), rate);
        ASSERT_EQ(clicks.size(), 3) << rate;
        for (int k = 0; k < 3; ++k) {
            // Integer division drops the 300 ms, and adding 1 gives the next whole second.
            const qint64 atMs = (startMs / 1000 + 1 + k) * 1000;
            EXPECT_NEAR(clicks[k], tone.indexAt(atMs) - first, 2) << rate;
        }
        EXPECT_NEAR(TestTone::toneFrequency(s.data(), qint64(s.size()), rate), 440.0, 5.0) << rate;
    }
    // Gaps of silence (lost packets concealed) do not lower the pitch, whatever phase the tone resumes at.
    {
        const TestTone tone(16000);
        std::vector<int16_t> s(48000);
        tone.generate(0, s.data(), int(s.size()));
        // Gaps grow from 1200 to 2755 samples, about 75 to 172 ms, so the tone resumes at a
        // different point of its wave each time. The last fade ends at 42915, inside the 48000
        // samples.
        for (int gap = 0; gap < 6; ++gap) {
            // Faded out and in over 10 ms each, as a decoder's concealment does.
            const int from = 5000 + gap * 7000, to = from + 1200 + gap * 311, fade = 160;
            for (int i = from - fade; i < to + fade; ++i) {
                // Falls from 1 towards 0 before `from`, is 0 inside the gap, and climbs again from
                // `to`.
                const double gain = i < from  ? double(from - i) / fade
                                    : i >= to ? double(i - to) / fade
                                              : 0.0;
                s[size_t(i)] = int16_t(std::lround(s[size_t(i)] * gain));
            }
        }
        EXPECT_NEAR(TestTone::toneFrequency(s.data(), qint64(s.size()), 16000), 440.0, 5.0);
    }
    std::vector<int16_t> silence(16000, 0);
    EXPECT_TRUE(TestTone::findClicks(silence.data(), 16000, 16000).isEmpty());
    // Silence must give exactly 0, not a frequency guessed from nothing.
    EXPECT_EQ(TestTone::toneFrequency(silence.data(), 16000, 16000), 0.0);
}
