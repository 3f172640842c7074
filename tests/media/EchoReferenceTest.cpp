// The far end as the echo canceller reads it: the samples that were reaching the speaker when
// each microphone frame was captured, continuous across the capture clock's jitter.
#include "media/EchoReference.h"
#include "media/AudioMixer.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace brivo::media;

namespace {

constexpr int kRate = 16000;
constexpr qint64 kT0 = 1'000'000;
constexpr int kBlock = kOutputSampleRate / 100; // 10 ms of output

// Blocks of output silence with one loud sample at output frame `clickAt` (counted from kT0).
void playWithClick(EchoReference& ref, qint64 clickAt, int blocks, qint64 firstMs = kT0) {
    std::vector<int16_t> stereo(size_t(kBlock) * 2);
    for (int b = 0; b < blocks; ++b) {
        std::fill(stereo.begin(), stereo.end(), int16_t(0));
        const qint64 at = clickAt - qint64(b) * kBlock;
        if (at >= 0 && at < kBlock)
            stereo[size_t(at) * 2] = stereo[size_t(at) * 2 + 1] = 20000;
        ref.played(stereo.data(), kBlock, firstMs + b * 10);
    }
}

int loudest(const std::vector<int16_t>& x) {
    int best = 0;
    for (int i = 1; i < int(x.size()); ++i)
        if (std::abs(x[size_t(i)]) > std::abs(x[size_t(best)]))
            best = i;
    return best;
}

TEST(EchoReference, ReadsWhatWasPlayingAtCaptureTime) {
    EchoReference ref;
    ref.setSampleRate(kRate);
    std::vector<int16_t> out(800);
    EXPECT_FALSE(ref.read(out.data(), 160, kT0)) << "nothing played yet";

    playWithClick(ref, /*clickAt=*/kBlock * 3 + 100, 8);
    // A microphone frame captured 20 ms after kT0 holds the sound played from then on.
    ASSERT_TRUE(ref.read(out.data(), 800, kT0 + 20));
    const int expected = int((kBlock * 3 + 100 - 2 * kBlock) * qint64(kRate) / kOutputSampleRate);
    EXPECT_NEAR(loudest(out), expected, 2);
}

TEST(EchoReference, ReadsRunOnThroughClockJitterAndJumpWhenTheClocksPart) {
    EchoReference ref;
    ref.setSampleRate(kRate);
    playWithClick(ref, kBlock * 15, 40); // 400 ms played, a click at 150 ms
    std::vector<int16_t> a(1600), b(1600), c(1600);
    ref.read(a.data(), 1600, kT0);      // 0..100 ms
    ref.read(b.data(), 1600, kT0 + 97); // stamped 3 ms early: still read from 100 ms on
    EXPECT_NEAR(loudest(b), 800, 2) << "the second read continues the first";

    EchoReference fresh;
    fresh.setSampleRate(kRate);
    playWithClick(fresh, kBlock * 20, 40); // the click at 200 ms
    fresh.read(a.data(), 1600, kT0);
    fresh.read(c.data(), 1600, kT0 + 150); // 50 ms off: further than the filter takes
    EXPECT_NEAR(loudest(c), 800, 2) << "the reader starts again where the clocks say";
}

TEST(EchoReference, MixerHandsOverItsOutputWithThePlayoutDelay) {
    AudioMixer mixer(AudioMixer::Output::Manual);
    mixer.echoReference()->setSampleRate(kRate);
    auto clip = std::make_shared<PcmBuffer>();
    clip->samples.fill(0, qsizetype(kBlock) * 2 * 4);
    clip->samples[qsizetype(kBlock) * 2 * 2] = clip->samples[qsizetype(kBlock) * 2 * 2 + 1] =
        20000; // 20 ms in
    mixer.play(clip, QStringLiteral("click"));
    std::vector<int16_t> out(size_t(kBlock) * 2 * 4);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    mixer.mixInto(out.data(), kBlock * 4, /*playoutDelayMs=*/100);
    // The click reaches the speaker 120 ms after the pull: that is where the reference has it.
    std::vector<int16_t> far(1600);
    ASSERT_TRUE(mixer.echoReference()->read(far.data(), 1600, before + 100));
    EXPECT_NEAR(loudest(far), 20 * kRate / 1000,
                2 + (QDateTime::currentMSecsSinceEpoch() - before) * kRate / 1000);
}

} // namespace
