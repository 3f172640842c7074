#include "media/JitterBuffer.h"
#include "media/VideoFrameScheduler.h"

#include <gtest/gtest.h>

using namespace brivo::media;

namespace {

constexpr qint64 kFramesPer20Ms = kOutputSampleRate / 50; // 882

PcmBuffer chunk(int16_t value, qint64 frames = kFramesPer20Ms) {
    PcmBuffer pcm;
    pcm.samples.fill(value, frames * kOutputChannels);
    return pcm;
}

struct Pulled {
    qint64 real = 0;
    std::vector<int16_t> samples;
    int16_t at(qint64 frame) const { return samples[size_t(frame * kOutputChannels)]; }
};

Pulled pull(JitterBuffer& b, qint64 frames = kFramesPer20Ms) {
    Pulled p;
    p.samples.assign(size_t(frames * kOutputChannels), 12345);
    p.real = b.pull(p.samples.data(), frames);
    return p;
}

} // namespace

// Playback starts once the target delay is queued; running dry conceals at once with silence,
// grows the target and waits for the buffer to fill up to it again.
TEST(JitterBuffer, PrefillsThenConcealsAndGrowsOnLatePackets) {
    JitterBuffer b;
    EXPECT_FALSE(b.playbackTimeMs());
    EXPECT_EQ(b.targetDelayMs(), 40);
    b.push(1000, chunk(1));
    EXPECT_EQ(pull(b).real, 0); // 20 ms queued: still filling
    b.push(1020, chunk(2));
    b.push(1040, chunk(3));
    Pulled p = pull(b);
    EXPECT_EQ(p.real, kFramesPer20Ms);
    EXPECT_EQ(p.at(0), 1);
    EXPECT_EQ(*b.playbackTimeMs(), 1020);
    pull(b);
    p = pull(b);
    EXPECT_EQ(p.at(0), 3);
    // Nothing arrived in time: silence now, never a wait.
    p = pull(b);
    EXPECT_EQ(p.real, 0);
    EXPECT_EQ(p.at(0), 0);
    EXPECT_EQ(b.underruns(), 1);
    EXPECT_EQ(b.targetDelayMs(), 60);
    for (int i = 0; i < 2; ++i)
        b.push(quint32(1060 + 20 * i), chunk(int16_t(4 + i)));
    EXPECT_EQ(pull(b).real, 0); // 40 of the 60 ms now wanted
    b.push(1100, chunk(6));
    EXPECT_EQ(pull(b).at(0), 4);
}

// A packet lost upstream leaves its time as silence; a duplicate or stale one is dropped.
TEST(JitterBuffer, FillsTimestampGapsAndDropsStalePackets) {
    JitterBuffer b;
    b.push(0, chunk(1));
    b.push(20, chunk(2));
    b.push(80, chunk(3)); // 40 ms lost
    b.push(20, chunk(9)); // already queued
    EXPECT_EQ(b.concealedFrames(), 2 * kFramesPer20Ms);
    EXPECT_EQ(b.droppedFrames(), kFramesPer20Ms);
    const int16_t expected[] = {1, 2, 0, 0, 3};
    for (int16_t e : expected)
        EXPECT_EQ(pull(b).at(0), e);
    // A far jump (a restarted publisher) is followed, not filled.
    const qint64 concealed = b.concealedFrames();
    for (int i = 0; i < 5; ++i)
        b.push(quint32(90000 + 20 * i), chunk(int16_t(5 + i)));
    EXPECT_LT(b.concealedFrames() - concealed, kFramesPer20Ms); // at most what the last pull ran short
    EXPECT_EQ(*b.playbackTimeMs(), 90000);
}

// Steady delivery shrinks the target step by step down to its floor; a buffer nobody pulls stays
// bounded.
TEST(JitterBuffer, ShrinksWhenSteadyAndStaysBounded) {
    JitterBuffer b;
    quint32 ts = 0;
    for (int i = 0; i < 4; ++i, ts += 20)
        b.push(ts, chunk(1));
    for (int i = 0; i < 50 * 20; ++i, ts += 20) { // 20 s of packets exactly on time
        b.push(ts, chunk(1));
        pull(b);
    }
    EXPECT_EQ(b.underruns(), 0);
    EXPECT_EQ(b.targetDelayMs(), 40);
    EXPECT_LE(b.bufferedMs(), 80);

    JitterBuffer unpulled;
    for (quint32 t = 0; t < 10000; t += 20)
        unpulled.push(t, chunk(1));
    EXPECT_LE(unpulled.bufferedMs(), 600);
}

// Due pictures: the newest is shown, older ones are late and dropped; a standing clock cannot
// grow the queue.
TEST(VideoFrameScheduler, ShowsTheNewestDuePictureAndDropsLateOnes) {
    VideoFrameScheduler s;
    for (quint32 ts : {0u, 33u, 66u, 100u}) {
        DecodedVideoFrame f;
        f.timestamp = ts;
        s.push(f);
    }
    EXPECT_FALSE(s.take(-1));
    EXPECT_EQ(s.take(0)->timestamp, 0u);
    EXPECT_EQ(s.take(70)->timestamp, 66u); // 33 came too late to be seen
    EXPECT_EQ(s.droppedFrames(), 1);
    EXPECT_FALSE(s.take(99));
    EXPECT_EQ(*s.nextTimestamp(), 100);
    for (quint32 ts = 200; ts < 200 + 100 * 33; ts += 33) {
        DecodedVideoFrame f;
        f.timestamp = ts;
        s.push(f);
    }
    EXPECT_FALSE(s.take(150));
    EXPECT_EQ(*s.nextTimestamp(), 200 + 70 * 33); // only the last kMaxQueued stay
}

// The clock follows the sound while it plays, else runs on the wall clock from the pictures.
TEST(VideoFrameScheduler, ClockFollowsAudioOrTheWallClock) {
    VideoClock c;
    EXPECT_EQ(c.now(std::nullopt, 5000, 100), 5000); // anchored at the first picture
    EXPECT_EQ(c.now(std::nullopt, 5100, 150), 5050);
    EXPECT_EQ(c.now(5060, 5100, 160), 5060);
    EXPECT_TRUE(c.followsAudio());
    EXPECT_EQ(c.now(std::nullopt, 5100, 200), 5100);   // sound stopped: the wall clock goes on from it
    EXPECT_EQ(c.now(std::nullopt, 90000, 210), 90000); // a jump re-anchors
    EXPECT_EQ(c.now(1000, 90000, 220), 90010);         // sound far off the pictures is ignored
}
