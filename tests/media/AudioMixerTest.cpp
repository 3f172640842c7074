/*
 * Checks how clips are summed, scaled, clipped and retired. Clips of one constant value make a
 * mixed sample predictable by plain addition. The Manual tests call mixInto themselves through
 * pull, so a voice advances by exactly the frames requested: play adds a voice, and pulling past
 * its end removes it. The last test asks for device output and has to pass with or without
 * hardware.
 */
#include "media/AudioMixer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace brivo::media;

namespace {

PcmBufferPtr constantClip(int16_t value, qint64 frames) {
    auto pcm = std::make_shared<PcmBuffer>();
    pcm->samples.fill(value, frames * kOutputChannels);
    return pcm;
}

std::vector<int16_t> pull(AudioMixer& mixer, qint64 frames) {
    // The 12345 filler exposes samples that mixInto leaves unwritten, since they would not read as
    // silence.
    std::vector<int16_t> out(size_t(frames * kOutputChannels), 12345);
    mixer.mixInto(out.data(), frames);
    return out;
}

} // namespace

TEST(AudioMixer, OverlappingSoundsAreSummedUntilEachEnds) {
    AudioMixer mixer(AudioMixer::Output::Manual);
    QSignalSpy started(&mixer, &AudioMixer::soundStarted);
    mixer.play(constantClip(1000, 100), "a.mp3");
    auto out = pull(mixer, 40); // only a plays
    EXPECT_EQ(out.front(), 1000);
    mixer.play(constantClip(300, 100), "b.mp3");
    mixer.play(constantClip(300, 100), "b.mp3"); // the same sound twice plays twice
    EXPECT_EQ(mixer.activeVoiceCount(), 3);
    // a has 60 of its 100 frames left while both b voices begin here, so frames 0 to 59 hold 1000
    // + 300 + 300 and the rest 300 + 300.
    out = pull(mixer, 80);
    EXPECT_EQ(out[0], 1600);
    EXPECT_EQ(out[59 * 2 + 1], 1600); // frame 59: a's last frame
    EXPECT_EQ(out[60 * 2], 600);      // a has ended
    EXPECT_EQ(mixer.activeVoiceCount(), 2);
    out = pull(mixer, 40);
    EXPECT_EQ(out[19 * 2], 600);
    EXPECT_EQ(out[20 * 2], 0); // silence after the end
    EXPECT_EQ(mixer.activeVoiceCount(), 0);
    ASSERT_EQ(started.count(), 3);
    EXPECT_EQ(mixer.startedLog(), QStringList({"a.mp3", "b.mp3", "b.mp3"}));
}

TEST(AudioMixer, VolumeScalesAndLoudSumsClip) {
    const struct {
        qreal volume;
        int16_t a, b;
        int16_t expected;
    } cases[] = {
        {1.0, 30000, 30000, 32767}, {1.0, -30000, -30000, -32768},
        {0.5, 1000, 1000, 1000},    {0.0, 1000, 1000, 0},
        {7.0, 100, 0, 100}, // volume is clamped to 1.0
    };
    for (const auto& c : cases) {
        AudioMixer mixer(AudioMixer::Output::Manual);
        mixer.setVolume(c.volume);
        mixer.play(constantClip(c.a, 10), "a");
        mixer.play(constantClip(c.b, 10), "b");
        // Index 3 is the right sample of frame 1. At volume 0.5 the sum is 500 + 500 = 1000; at
        // 1.0, 30000 + 30000 is held at 32767 instead of wrapping.
        EXPECT_EQ(pull(mixer, 10)[3], c.expected) << "volume " << c.volume;
    }
}

TEST(AudioMixer, EmptyClipIsNotStartedAndIdleMixIsSilent) {
    AudioMixer mixer(AudioMixer::Output::Manual);
    EXPECT_EQ(mixer.play(nullptr, "x"), 0);
    EXPECT_EQ(mixer.play(std::make_shared<PcmBuffer>(), "x"), 0);
    EXPECT_TRUE(mixer.startedLog().isEmpty());
    for (int16_t s : pull(mixer, 16))
        EXPECT_EQ(s, 0);
}

// On a machine without a sound device a sound is silent, not an error.
TEST(AudioMixer, DeviceOutputWithoutDeviceStaysQuiet) {
    AudioMixer mixer(AudioMixer::Output::Device);
    QSignalSpy started(&mixer, &AudioMixer::soundStarted);
    EXPECT_NE(mixer.play(constantClip(500, 441), "publicmsg.mp3"), 0);
    EXPECT_EQ(started.count(), 1);
    if (!mixer.hasDevice()) {
        EXPECT_EQ(mixer.activeVoiceCount(), 0);
    }
}
