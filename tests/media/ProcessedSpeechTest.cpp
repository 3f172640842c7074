// The whole path with the microphone's processing on: A speaks (espeak-ng's speech in a room's
// noise, through the client's Microphone, processing stage, encoder and publisher) through
// brivo-server in process; B decodes and plays it, and sees A speaking while A speaks only.
#include "ChatServerFixture.h"
#include "SpeechMaterial.h"

#include "media/AudioMixer.h"
#include "media/CaptureSources.h"
#include "media/MediaPublisher.h"
#include "media/Microphone.h"
#include "media/RemoteMediaPlayer.h"
#include "mediastream/streams/RtmpIncomingStream.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace brivo;
using namespace brivo::test;
using namespace brivo::test::speech;

namespace {

/// A microphone that hands over a recording-like clip in real time, 10 ms at a time, then silence.
class ClipSource : public media::MicrophoneSource {
public:
    explicit ClipSource(QVector<int16_t> clip)
        : m_clip(std::move(clip))
        , m_timer(this) { // moves to the capture thread with its source
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ClipSource::tick);
    }
    void start(int) override {
        m_startMs = QDateTime::currentMSecsSinceEpoch();
        m_sent = 0;
        m_timer.start(10);
    }
    void stop() override { m_timer.stop(); }

private:
    void tick() {
        const qint64 due = (QDateTime::currentMSecsSinceEpoch() - m_startMs) * kRate / 1000;
        if (due <= m_sent)
            return;
        QVector<int16_t> out(due - m_sent, 0);
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = m_clip.value(m_sent + i);
        emit samplesCaptured(out, m_startMs + m_sent * 1000 / kRate, kRate);
        m_sent = due;
    }

    QVector<int16_t> m_clip;
    QTimer m_timer;
    qint64 m_startMs = 0, m_sent = 0;
};

// 20 ms energy envelope in dB.
QVector<double> envelope(const QVector<int16_t>& x, int rate) {
    QVector<double> e;
    const qsizetype n = rate / 50;
    for (qsizetype at = 0; at + n <= x.size(); at += n)
        e.append(rmsDb(x, at, at + n));
    return e;
}

double correlation(const QVector<double>& a, const QVector<double>& b, qsizetype lag) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    qsizetype n = 0;
    for (qsizetype i = 0; i < a.size() && i + lag < b.size(); ++i, ++n) {
        const double x = a[i], y = b[i + lag];
        sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y;
    }
    if (n < 10)
        return 0;
    const double cov = sab / n - sa / n * sb / n;
    return cov / std::sqrt((saa / n - sa / n * sa / n) * (sbb / n - sb / n * sb / n) + 1e-12);
}

class ProcessedSpeech : public ChatServerFixture {};

TEST_F(ProcessedSpeech, BHearsASpeechUnharmedAndSeesHimSpeakOnlyWhileHeSpeaks) {
    if (!espeakAvailable())
        GTEST_SKIP() << "espeak-ng is not installed (scripts/deps.sh installs it)";
    Signal phrase = speak(QStringLiteral("Can everybody hear me now?"), kNearVoice);
    setActiveLevel(phrase, -30); // a quiet talker: the gain brings him up
    const Signal clean = concat({silence(ms(800)), phrase, silence(ms(1000)), phrase, silence(ms(1000))});
    const QVector<int16_t> clip = toPcm(add(clean, whiteNoise(clean.size(), -50))); // a fan

    TestChatClient* a = guestIn("ann", lobby());
    TestChatClient* b = guestIn("ben", lobby());
    ASSERT_TRUE(a && b);
    media::Microphone mic(0, QStringLiteral("speech"), {}, std::make_unique<ClipSource>(clip));
    mic.setCodec(media::AudioCodec::Speex, kRate, 8);
    mic.processing()->setSettings(media::AudioProcessingSettings{}); // all on, as hands-free starts
    QSignalSpy aSpeaking(mic.processing(), &media::MicrophoneProcessing::speakingChanged);
    media::MediaPublisher publisher;
    publisher.attachMicrophone(&mic);
    rtmp::NetStream stream(a->connection());
    const QString name = QStringLiteral("brivo-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    QObject::connect(&stream, &rtmp::NetStream::netStatus, &stream, [&](const rtmp::NetStatus& s) {
        if (s.code == "NetStream.Publish.Start")
            publisher.setStream(&stream);
    });

    media::AudioMixer mixer(media::AudioMixer::Output::Manual);
    RtmpIncomingStream played(b->connection(), nullptr, &mixer);
    QVector<int16_t> heard; // left channel, pulled in real time as a sound card would
    QElapsedTimer clock;
    qint64 pulled = 0;
    QTimer output;
    QObject::connect(&output, &QTimer::timeout, &mixer, [&] {
        const qint64 due = clock.elapsed() * media::kOutputSampleRate / 1000 - pulled;
        if (due <= 0)
            return;
        std::vector<int16_t> out(size_t(due * media::kOutputChannels));
        mixer.mixInto(out.data(), due);
        pulled += due;
        for (size_t i = 0; i < out.size(); i += media::kOutputChannels)
            heard.append(out[i]);
    });
    struct Turn {
        qint64 ms;
        bool on;
    };
    QList<Turn> bSees;
    QObject::connect(played.player(), &media::RemoteMediaPlayer::speakingChanged, &played, [&] {
        bSees.append({clock.elapsed(), played.player()->speaking()});
    });

    stream.publish(name, "live");
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.stream() != nullptr; }, 5000));
    played.play(name);
    clock.start();
    output.start(10);
    QTest::qWait(int(clean.size() * 1000 / kRate) + 1200);
    publisher.setStream(nullptr);

    // B sees A speak twice, each time for about the phrase (plus the hold), and not in the pauses.
    int ons = 0;
    for (const Turn& t : bSees)
        ons += t.on;
    EXPECT_EQ(ons, 2) << "one speaking spell per phrase, none in the pauses";
    ASSERT_FALSE(bSees.isEmpty());
    EXPECT_FALSE(bSees.last().on);
    EXPECT_GE(aSpeaking.count(), 2) << "A's own sign came on and went off";

    // What B heard follows A's speech (envelopes alike), at the gain's level, the fan far below.
    QVector<int16_t> heard16(heard.size() * kRate / media::kOutputSampleRate);
    for (qsizetype i = 0; i < heard16.size(); ++i)
        heard16[i] = heard[i * media::kOutputSampleRate / kRate];
    const QVector<double> source = envelope(toPcm(clean), kRate), got = envelope(heard16, kRate);
    double best = -1;
    qsizetype lag = 0;
    for (qsizetype l = 0; l < 100; ++l)
        if (const double c = correlation(source, got, l); c > best)
            best = c, lag = l;
    std::printf("envelope correlation %.2f at %lld ms\n", best, lag * 20);
    EXPECT_GE(best, 0.8);
    const QVector<bool> voiced = activeFrames(clean);
    double speech = 0, pause = 0;
    qsizetype ns = 0, np = 0;
    const qsizetype shift = lag * kRate / 50;
    for (qsizetype f = 0; f < voiced.size(); ++f) {
        const qsizetype at = f * kRate / 100 + shift;
        if (at + kRate / 100 > heard16.size())
            break;
        for (qsizetype i = at; i < at + kRate / 100; ++i)
            (voiced[f] ? speech : pause) += double(heard16[i]) * heard16[i];
        (voiced[f] ? ns : np) += kRate / 100;
    }
    const double speechDb =
        10 * std::log10(speech / double(std::max<qsizetype>(ns, 1)) / (32768.0 * 32768.0) + 1e-12);
    const double pauseDb =
        10 * std::log10(pause / double(std::max<qsizetype>(np, 1)) / (32768.0 * 32768.0) + 1e-12);
    std::printf("B hears the speech at %.1f dBFS, the pauses at %.1f dBFS\n", speechDb, pauseDb);
    EXPECT_GT(speechDb, -30.0) << "brought up from -30 towards the gain's target";
    EXPECT_LT(pauseDb, speechDb - 25.0) << "the fan suppressed";
}

} // namespace
