#include "MediaSamples.h"

#include "media/AudioMixer.h"
#include "media/RemoteMediaPlayer.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace brivo::media;
using brivo::flv::FlvTag;
using brivo::flv::TagType;

namespace {

QVector<int16_t> pullMixer(AudioMixer& mixer, int ms) {
    QVector<int16_t> all;
    std::vector<int16_t> out(size_t(kOutputSampleRate / 100 * kOutputChannels));
    for (int i = 0; i < ms / 10; ++i) {
        mixer.mixInto(out.data(), kOutputSampleRate / 100);
        all.append(QVector<int16_t>(out.begin(), out.end()));
    }
    return all;
}

} // namespace

// Bodies in, decoded on the player's thread: the tone reaches the mixer at the stream's volume
// and pictures are shown.
TEST(RemoteMediaPlayer, DecodesOffThreadIntoMixerAndPictures) {
    QString error;
    const auto tags = brivo::test::encodeSample(
        {"-c:v", "flv", "-c:a", "libspeex", "-ar", "16000", "-ac", "1"}, 1.0, &error);
    ASSERT_FALSE(tags.isEmpty()) << error.toStdString();
    AudioMixer mixer(AudioMixer::Output::Manual);
    RemoteMediaPlayer player(&mixer);
    EXPECT_EQ(mixer.sourceCount(), 1);
    QSignalSpy decoded(&player, &RemoteMediaPlayer::videoDecoded);
    QSignalSpy shown(&player, &RemoteMediaPlayer::frameShown);
    QSignalSpy audio(&player, &RemoteMediaPlayer::audioDecoded);
    // Paced as they would arrive: each 20 ms of stream time, what is due, then 20 ms of output.
    player.setVolume(0.5);
    QVector<int16_t> heard;
    int videoTags = 0, audioTags = 0;
    qsizetype next = 0;
    for (quint32 now = 0; now < 1000; now += 20) {
        for (; next < tags.size() && tags[next].timestamp <= now; ++next) {
            const FlvTag& t = tags[next];
            if (t.type == TagType::Video) {
                player.pushVideo(t.timestamp, t.data);
                ++videoTags;
            } else if (t.type == TagType::Audio) {
                player.pushAudio(t.timestamp, t.data);
                ++audioTags;
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(audio.count(), audioTags, 5000);
        heard += pullMixer(mixer, 20);
    }
    QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), videoTags, 5000);
    EXPECT_EQ(player.stats().videoCodec, "flv1");
    EXPECT_EQ(player.stats().audioCodec, "speex");
    EXPECT_EQ(player.stats().width, 320);
    // Pictures follow the sound's clock: the one on screen is the one due now, not an old one
    // (how many were shown depends on how often this loop let the player wake up).
    QTRY_VERIFY(shown.count() >= 1);
    const qint64 clock = *player.jitterBuffer().playbackTimeMs();
    QTRY_VERIFY(qint64(player.currentFrame().timestamp) >= clock - 100);
    EXPECT_LE(qint64(player.currentFrame().timestamp), clock + RemoteMediaPlayer::kVideoLeadMs);
    EXPECT_EQ(player.jitterBuffer().underruns(), 0);

    const QVector<int16_t> half = heard.mid(heard.size() / 2);
    EXPECT_NEAR(brivo::test::toneFrequency(half, kOutputSampleRate), 440.0, 8.0);
    int16_t peak = 0;
    for (int16_t s : half)
        peak = std::max<int16_t>(peak, s);
    player.setVolume(0);
    for (int16_t s : pullMixer(mixer, 20))
        ASSERT_EQ(s, 0);
    player.setVolume(2.0);
    int16_t loud = 0;
    for (int16_t s : pullMixer(mixer, 20))
        loud = std::max<int16_t>(loud, s);
    EXPECT_NEAR(double(loud) / peak, 4.0, 0.4); // 200 % against 50 %
}

TEST(RemoteMediaPlayer, LeavesTheMixerWhenDestroyed) {
    AudioMixer mixer(AudioMixer::Output::Manual);
    {
        RemoteMediaPlayer player(&mixer);
        player.pushAudio(0, QByteArray::fromHex("ffffff")); // unknown format: ignored
    }
    EXPECT_EQ(mixer.sourceCount(), 0);
}
