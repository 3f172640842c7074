/*
 * Runs two MP3 fixtures through decodeMp3 and measures the PCM that comes back, then feeds it
 * broken input. The results are judged by length, loudness and left/right agreement, not against
 * stored samples. The tests share no state. An unreadable fixture comes back as an empty array, so
 * both tests assert on that before they decode anything.
 */
#include "media/AudioFileDecoder.h"

#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using brivo::media::AudioFileDecoder;
using brivo::media::PcmBuffer;

namespace {

QByteArray fixture(const char* name) {
    QFile f(brivo::test::sourceDir() + "/tests/media/data/" + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

double rms(const PcmBuffer& pcm) {
    // Squares are summed in double because two full-scale 16-bit squares already reach 2^31. An
    // empty buffer gives 0 instead of a division by zero.
    double sum = 0;
    for (int16_t s : pcm.samples)
        sum += double(s) * s;
    return pcm.samples.isEmpty() ? 0 : std::sqrt(sum / pcm.samples.size());
}

} // namespace

// Both fixtures come out in the one output format whatever their rate and channel count.
TEST(AudioFileDecoder, DecodesMp3ToOutputFormat) {
    struct Case {
        const char* file;
        qint64 expectedMs;
    };
    for (const Case& c : {Case{"tone440_mono22k.mp3", 400}, Case{"tone880_stereo44k.mp3", 250}}) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = fixture(c.file);
        ASSERT_FALSE(bytes.isEmpty());
        QString error;
        const auto pcm = AudioFileDecoder::decodeMp3(bytes, &error);
        ASSERT_TRUE(pcm.has_value()) << error.toStdString();
        EXPECT_EQ(pcm->samples.size() % 2, 0);
        // mp3 adds encoder delay and padding of a frame or two.
        EXPECT_GE(pcm->durationMs(), c.expectedMs - 10);
        EXPECT_LE(pcm->durationMs(), c.expectedMs + 120);
        EXPECT_GT(rms(*pcm), 1000.0) << "the tone decoded as silence";
        // Mono input is spread to both channels.
        qint64 differing = 0;
        for (qint64 i = 0; i + 1 < pcm->samples.size(); i += 2)
            differing += std::abs(pcm->samples[i] - pcm->samples[i + 1]) > 2;
        // Samples are interleaved, so the loop compares left with right; under 1% of the frames
        // may differ by more than 2.
        EXPECT_LT(differing, pcm->frameCount() / 100);
    }
}

TEST(AudioFileDecoder, RefusesOrBoundsBadInput) {
    const QByteArray good = fixture("tone440_mono22k.mp3");
    ASSERT_FALSE(good.isEmpty());
    QByteArray noise(64 * 1024, '\0');
    // The values stay within 0 to 250, so the byte 0xFF that opens an MPEG audio frame header
    // never appears.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QByteArray id3Only = good.left(10 + 0x23);
    // The length is passed because the literal holds zero bytes. Its size field, four 7-bit groups
    // of 0x7f, claims 268435455 bytes where only three follow.
    QByteArray lyingId3 = QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10) + "abc";
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"empty", {}},
        {"noise", noise},
        {"id3 tag only", id3Only},
        {"id3 size beyond the file", lyingId3},
        {"over the size limit", QByteArray(AudioFileDecoder::kMaxInputBytes + 1, '\xff')},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(AudioFileDecoder::decodeMp3(c.bytes, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
    // A file cut in the middle keeps what decodes.
    const auto half = AudioFileDecoder::decodeMp3(good.left(good.size() / 2));
    ASSERT_TRUE(half.has_value());
    const auto whole = AudioFileDecoder::decodeMp3(good);
    ASSERT_TRUE(whole.has_value());
    EXPECT_LT(half->frameCount(), whole->frameCount());
    EXPECT_GT(half->frameCount(), 0);
}
