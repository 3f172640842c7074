// Two users through brivo-server in process: A publishes the test pattern and tone, B plays his
// stream through the client's incoming stream and decoding pipeline.
#include "ChatServerFixture.h"
#include "SyntheticPublisher.h"

#include "media/AudioMixer.h"
#include "media/RemoteMediaPlayer.h"
#include "media/TestPattern.h"
#include "media/TestTone.h"
#include "mediastream/streams/RtmpIncomingStream.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace brivo;
using namespace brivo::test;

namespace {

const QString kFarA = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");

class TwoUsersMedia : public ChatServerFixture {
protected:
    /// The mixer's output, pulled in real time as a sound card would.
    void listen() {
        m_clock.start();
        QObject::connect(&m_output, &QTimer::timeout, &m_mixer, [this] {
            const qint64 due = m_clock.elapsed() * media::kOutputSampleRate / 1000 - m_pulled;
            if (due <= 0)
                return;
            std::vector<int16_t> out(size_t(due * media::kOutputChannels));
            m_mixer.mixInto(out.data(), due);
            m_pulled += due;
            for (size_t i = 0; i < out.size(); i += media::kOutputChannels)
                m_heard.append(out[i]);
        });
        m_output.setTimerType(Qt::PreciseTimer);
        m_output.start(10);
    }

    media::AudioMixer m_mixer{media::AudioMixer::Output::Manual};
    QTimer m_output;
    QElapsedTimer m_clock;
    qint64 m_pulled = 0;
    QVector<int16_t> m_heard; // left channel
};

} // namespace

TEST_F(TwoUsersMedia, BSeesAndHearsA) {
    TestChatClient* a = guestIn("ann", lobby());
    TestChatClient* b = guestIn("ben", lobby());
    ASSERT_TRUE(a && b);
    SyntheticPublisher publisher(a->connection(), "brivo-" + kFarA);
    QSignalSpy published(publisher.stream(), &rtmp::NetStream::netStatus);
    QString error;
    ASSERT_TRUE(publisher.start(&error)) << error.toStdString();
    ASSERT_TRUE(published.wait(5000));
    EXPECT_EQ(published.at(0).at(0).value<rtmp::NetStatus>().code, "NetStream.Publish.Start");

    RtmpIncomingStream played(b->connection(), nullptr, &m_mixer);
    QStringList codes;
    QObject::connect(&played, &IncomingStream::netStatus, &played,
                     [&codes](const QString& c) { codes << c; });
    QList<quint32> counters;
    QObject::connect(played.player(), &media::RemoteMediaPlayer::frameShown, &played,
                     [&counters](const media::DecodedVideoFrame& f) {
                         if (const auto s = media::TestPattern::readStamp(f.y(), f.width, f.height, f.width))
                             counters << s->counter;
                     });
    played.play("brivo-" + kFarA);
    listen();
    QTest::qWait(2500);

    // The pictures carry A's counter, rising; the sound is A's tone, with its clicks.
    ASSERT_GE(counters.size(), 30) << "pictures shown with a readable stamp";
    EXPECT_TRUE(std::is_sorted(counters.begin(), counters.end()));
    EXPECT_GT(counters.last(), counters.first() + 25);
    const auto& stats = played.player()->stats();
    EXPECT_EQ(stats.videoCodec, "flv1");
    EXPECT_EQ(stats.audioCodec, "speex");
    EXPECT_EQ(stats.width, 320);
    const QVector<int16_t> tail = m_heard.mid(m_heard.size() / 3);
    EXPECT_NEAR(media::TestTone::toneFrequency(tail.constData(), tail.size(), media::kOutputSampleRate),
                440.0, 10.0);
    EXPECT_GE(media::TestTone::findClicks(tail.constData(), tail.size(), media::kOutputSampleRate).size(), 1);

    // A stops sending: B's stream time stands still (what its stall check watches).
    publisher.pause(true);
    QTest::qWait(300);
    const double stalled = played.time();
    QTest::qWait(500);
    EXPECT_EQ(played.time(), stalled);
    publisher.pause(false);
    QTRY_VERIFY_WITH_TIMEOUT(played.time() > stalled, 3000);

    // A unpublishes: B is told.
    publisher.unpublish();
    QTRY_VERIFY_WITH_TIMEOUT(codes.contains("NetStream.Play.UnpublishNotify"), 5000);
}
