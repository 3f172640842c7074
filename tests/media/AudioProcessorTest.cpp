// The microphone's processing stage on made-up sound (see SpeechMaterial.h for how it is made):
// echo cancelled against the far end through a simulated room, noise suppressed, gain brought to
// the target, and the speaking sign following speech.
#include "SpeechMaterial.h"

#include "media/AudioProcessor.h"
#include "media/EchoReference.h"
#include "media/MicrophoneProcessing.h"
#include "media/PcmAudio.h"
#include "media/TestTone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace brivo;
using namespace brivo::test::speech;
using media::AudioProcessingSettings;
using media::AudioProcessor;

namespace {

constexpr qsizetype kFrame = kRate * brivo::media::audioframes::kProcessingFrameMs / 1000;
constexpr qsizetype kMaskFrame = kRate / 100; // activeFrames() judges 10 ms at a time

const char* const kFarText =
    "The quick brown fox jumps over the lazy dog. A large fawn jumped quickly over white zinc boxes. "
    "Pack my box with five dozen liquor jugs. How vexingly quick daft zebras jump. "
    "Sphinx of black quartz, judge my vow. The five boxing wizards jump quickly. "
    "Bright vixens jump, dozy fowl quack. Jackdaws love my big sphinx of quartz.";
const char* const kNearText = "Hello there, can you hear me well? I am talking while you are talking.";

AudioProcessingSettings only(bool echo, bool noise, bool gain, bool voice) {
    return {echo, noise, gain, voice};
}

// Runs the processor over `mic` frame by frame against `far` (which may be shorter: silence after).
QVector<int16_t> run(AudioProcessor& p, const Signal& mic, const Signal& far = {},
                     QVector<bool>* speaking = nullptr) {
    QVector<int16_t> in = toPcm(mic), ref = toPcm(far);
    ref.resize(in.size());
    for (qsizetype at = 0; at + kFrame <= in.size(); at += kFrame) {
        p.processFrame(in.data() + at, far.isEmpty() ? nullptr : ref.constData() + at);
        if (speaking)
            speaking->append(p.speaking());
    }
    in.resize(in.size() / kFrame * kFrame);
    return in;
}

// Mean power (dB) over the frames in [from, to) where `mask` says so.
double maskedDb(const QVector<int16_t>& x, const QVector<bool>& mask, qsizetype from, qsizetype to) {
    double sum = 0;
    qsizetype n = 0;
    for (qsizetype f = from / kMaskFrame; f < to / kMaskFrame && f < mask.size(); ++f)
        if (mask[f])
            for (qsizetype i = f * kMaskFrame; i < (f + 1) * kMaskFrame && i < x.size(); ++i, ++n)
                sum += double(x[i]) * x[i];
    return 10 * std::log10(sum / double(std::max<qsizetype>(n, 1)) / (32768.0 * 32768.0) + 1e-20);
}

QVector<bool> invert(QVector<bool> m) {
    for (auto&& v : m)
        v = !v;
    return m;
}

class AudioProcessorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!espeakAvailable())
            return;
        s_far = speak(QString::fromLatin1(kFarText), kFarVoice);
        setActiveLevel(s_far, -18);
        s_near = speak(QString::fromLatin1(kNearText), kNearVoice);
        setActiveLevel(s_near, -24);
    }
    void SetUp() override {
        if (s_far.isEmpty() || s_near.isEmpty())
            GTEST_SKIP() << "espeak-ng is not installed (scripts/deps.sh installs it)";
    }
    static inline Signal s_far, s_near;
};

// Far-end speech through the room into the microphone, the near end joining in the middle, the
// room changing (another delay) later on.
// Three rooms (their reflections drawn from different seeds): what a canceller reaches depends on
// the room, so one lucky room proves little. Two sets of delays: the echo starting 30 ms after the
// played frame, then 70 ms; and 70 ms, then 110 ms (a device latency misjudged by that much: most
// of the room then lies past the filter's tail).
TEST_F(AudioProcessorTest, CancelsEchoKeepsNearEndAndReconverges) {
    const struct {
        int before, after; // ms from the played frame to the echo's first sound
    } delays[] = {{30, 70}, {70, 110}};
    for (const auto [before, after] : delays)
        for (const unsigned room : {7u, 17u, 27u}) {
            SCOPED_TRACE(testing::Message()
                         << "room " << room << ", " << before << " ms then " << after << " ms");
            const Signal far = concat({s_far, s_far}).first(ms(20000));
            const qsizetype change = ms(9500);
            const Signal echoA = convolve(far.first(change), impulseResponse({before, 120, 6, room}));
            const Signal echoB = convolve(far, impulseResponse({after, 150, 6, room + 1}), change);
            Signal echo = echoA.first(change) + echoB.sliced(change);
            const qsizetype nearAt = ms(4000);
            Signal nearEnd = concat({silence(nearAt), s_near});
            nearEnd.resize(far.size());
            const Signal floorNoise = whiteNoise(far.size(), -70);
            const Signal mic = add(add(echo, nearEnd), floorNoise);

            // The canceller with the suppressor after it, as hands-free runs them: the canceller's
            // leftover echo is cut by the noise suppressor's spectral gain. Gain is left out: it would
            // scale what the echo return loss compares.
            AudioProcessor p(kRate, only(true, true, false, false));
            const QVector<int16_t> out = run(p, mic, far);
            const QVector<int16_t> echoPcm = toPcm(echo);
            const QVector<bool> farActive = activeFrames(far);
            QVector<bool> nearActive = activeFrames(nearEnd);
            nearActive.resize(farActive.size());
            QVector<bool> farOnly(farActive.size());
            for (qsizetype f = 0; f < farOnly.size(); ++f)
                farOnly[f] = farActive[f] && !nearActive[f];

            auto erleIn = [&](qsizetype from, qsizetype to) {
                return maskedDb(echoPcm, farOnly, from, to) - maskedDb(out, farOnly, from, to);
            };
            // Converged after 2 s, before the near end speaks.
            const double erle = erleIn(ms(2000), nearAt);
            // Double talk: what is left of the near end's speech where both speak (what is left of the
            // echo counts to the near end here, so the loss reads at most that much too small).
            QVector<bool> both(farActive.size());
            for (qsizetype f = 0; f < both.size(); ++f)
                both[f] = farActive[f] && nearActive[f];
            const QVector<int16_t> nearPcm = toPcm(nearEnd);
            const qsizetype nearEndsAt = nearAt + s_near.size();
            const double nearLoss =
                maskedDb(nearPcm, both, nearAt, nearEndsAt) - maskedDb(out, both, nearAt, nearEndsAt);
            // Double talk neither wrecked the canceller nor had it swapped for an untrained one.
            const double erleAfterTalk = erleIn(nearEndsAt, change);
            // After the room changed: cancelled again within 2 s.
            const double erleAt2s = erleIn(change + ms(2000), change + ms(4000));
            const double erleAt4s = erleIn(change + ms(4000), far.size());
            std::printf(
                "room %u, %d then %d ms: ERLE %.1f dB at 2-4 s; near-end loss in double talk %.1f dB, ERLE "
                "after it %.1f dB; after the path changed: %.1f dB at 2-4 s, %.1f dB from 4 s on\n",
                room, before, after, erle, nearLoss, erleAfterTalk, erleAt2s, erleAt4s);
            EXPECT_GE(erle, 25.0);
            EXPECT_LE(nearLoss, 3.0);
            EXPECT_GE(erleAfterTalk, 25.0);
            EXPECT_GE(erleAt2s, 25.0);
            EXPECT_GE(erleAt4s, 25.0);
        }
}

// The far end as the client feeds it: the mixer's 44.1 kHz stereo blocks go to the reference
// stamped with when they reach the speaker by the sink's count, and the microphone's pieces of
// uneven size (5 to 25 ms, as a device hands them over) come with a capture clock that jitters by
// 2 ms. The device may play later than the sink reports (its own latency), and the room adds its
// delay: the canceller still has the echo within 2 s.
TEST_F(AudioProcessorTest, CancelsThroughTheReferenceUnderDeviceTiming) {
    constexpr qint64 kT0 = 1'000'000;
    constexpr int kBlock = media::kOutputSampleRate / 100;
    Signal far16 = speak(QString::fromLatin1(kFarText), kFarVoice);
    Signal far44 = speak(QString::fromLatin1(kFarText), kFarVoice, media::kOutputSampleRate);
    setActiveLevel(far16, -18);
    setActiveLevel(far44, -18);
    const qsizetype length = std::min(far16.size(), ms(12000));
    for (const int unreportedMs : {0, 60}) {
        SCOPED_TRACE(testing::Message() << unreportedMs << " ms of device latency unreported");
        // What the microphone hears: the speaker's sound unreportedMs after its stamp, through a room.
        Signal played = concat({silence(ms(unreportedMs)), far16}).first(length);
        const Signal echo = convolve(played, impulseResponse({10, 120, 6, 7}));
        const QVector<int16_t> mic = toPcm(add(echo, whiteNoise(length, -70)));

        auto reference = std::make_shared<media::EchoReference>();
        AudioProcessor p(kRate, only(true, true, false, false));
        p.setEchoReference(reference);
        const QVector<int16_t> stereo = [&] {
            QVector<int16_t> pcm = toPcm(far44), out(pcm.size() * 2);
            for (qsizetype i = 0; i < pcm.size(); ++i)
                out[2 * i] = out[2 * i + 1] = pcm[i];
            return out;
        }();
        qsizetype block = 0;
        std::mt19937 gen(5);
        std::uniform_int_distribution<int> pieceMs(5, 25), jitterMs(-2, 2);
        QVector<int16_t> out;
        for (qsizetype at = 0; at < mic.size();) {
            const qsizetype n = std::min<qsizetype>(ms(pieceMs(gen)), mic.size() - at);
            const qint64 capturedMs = kT0 + at * 1000 / kRate;
            // The mixer runs ahead of the speaker by its queue.
            for (; block * 10 < at * 1000 / kRate + 200 && (block + 1) * kBlock * 2 <= stereo.size(); ++block)
                reference->played(stereo.constData() + block * kBlock * 2, kBlock, kT0 + block * 10);
            QVector<int16_t> piece = mic.mid(at, n);
            qint64 stampMs = capturedMs + jitterMs(gen);
            p.process(piece, stampMs);
            out += piece;
            at += n;
        }
        const QVector<int16_t> echoPcm = toPcm(echo);
        QVector<bool> active = activeFrames(played);
        const double erle =
            maskedDb(echoPcm, active, ms(2000), out.size()) - maskedDb(out, active, ms(2000), out.size());
        std::printf("%d ms unreported: ERLE %.1f dB from 2 s on\n", unreportedMs, erle);
        EXPECT_GE(erle, 25.0);
    }
}

struct NoiseCase {
    const char* name;
    Signal (*make)(qsizetype count, double rmsDbfs);
};

TEST_F(AudioProcessorTest, SuppressesNoiseKeepingSpeechLevel) {
    const NoiseCase cases[] = {
        {"white",
         [](qsizetype n, double db) {
             return whiteNoise(n, db, 3);
         }},
        {"pink",
         [](qsizetype n, double db) {
             return pinkNoise(n, db, 4);
         }},
        {"hum",
         [](qsizetype n, double db) {
             return hum(n, db);
         }},
    };
    for (const NoiseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A second of noise alone for the suppressor to learn it, then speech with pauses at 5 dB SNR.
        Signal clean = concat({silence(ms(1500)), s_near, silence(ms(1000)), s_near, silence(ms(500))});
        const double speechDb = -24; // active level set above
        const Signal noise = c.make(clean.size(), speechDb - 5);
        AudioProcessor p(kRate, only(false, true, false, false));
        const QVector<int16_t> out = run(p, add(clean, noise));
        const QVector<bool> speech = activeFrames(clean);
        const QVector<bool> pauses = invert(speech);
        const qsizetype from = ms(1000);
        const QVector<int16_t> noisePcm = toPcm(noise);
        const double inSnr = speechDb - rmsDb(noise, from);
        const double outNoise = maskedDb(out, pauses, from, out.size());
        const double outAll = maskedDb(out, speech, from, out.size());
        // Speech power is what the speech frames hold beyond the noise left in the pauses.
        const double outSpeech = 10 * std::log10(std::pow(10, outAll / 10) - std::pow(10, outNoise / 10));
        const double gain = (outSpeech - outNoise) - inSnr;
        std::printf("%s noise: SNR %.1f dB in, %.1f dB out (gain %.1f dB), speech level %.1f dB\n", c.name,
                    inSnr, outSpeech - outNoise, gain, outSpeech - speechDb);
        EXPECT_GE(gain, 10.0);
        EXPECT_NEAR(outSpeech, speechDb, 3.0);
    }
}

TEST_F(AudioProcessorTest, GainBringsSpeechToTargetWithoutClipping) {
    const double target = AudioProcessor::kTargetLevelDbfs;
    const struct {
        const char* voice;
        const Signal& speech;
        double level;
    } cases[] = {
        {"near, quiet", s_near, target - 20},
        {"far, quiet", s_far, target - 20},
        {"near, loud", s_near, -12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voice);
        Signal clean = concat({c.speech, c.speech, c.speech, c.speech}).first(ms(16000));
        setActiveLevel(clean, c.level);
        AudioProcessor p(kRate, only(false, false, true, false));
        const QVector<int16_t> out = run(p, clean);
        const QVector<bool> speech = activeFrames(clean);
        // The last pass, once the gain has settled.
        const double level = maskedDb(out, speech, out.size() * 3 / 4, out.size());
        int clipped = 0;
        for (int16_t s : out)
            clipped += (s == 32767 || s == -32768);
        std::printf("%s speech at %.1f dBFS comes out at %.1f dBFS (target %.1f), %d clipped\n", c.voice,
                    c.level, level, target, clipped);
        EXPECT_NEAR(level, target, 3.0);
        EXPECT_EQ(clipped, 0);
    }
}

} // namespace

namespace {

// Speech with pauses over a quiet room's noise: the held speaking sign comes on within 100 ms of
// each phrase, stays on through it, and goes off in the pauses without coming back.
TEST_F(AudioProcessorTest, SpeakingSignFollowsSpeechWithoutFlicker) {
    const Signal one = speak(QStringLiteral("Good morning everybody."), kNearVoice);
    const Signal two = speak(QStringLiteral("Let us begin."), kFarVoice);
    ASSERT_FALSE(one.isEmpty());
    struct Segment {
        const char* what;
        Signal sound; // silence for a pause
    };
    const Segment segments[] = {
        {"pause", silence(ms(1200))},      {"phrase", one},
        {"short pause", silence(ms(700))}, {"phrase", two},
        {"long pause", silence(ms(2000))}, {"phrase", one},
        {"pause", silence(ms(1000))},
    };
    Signal clean;
    QVector<qsizetype> starts;
    for (const Segment& s : segments) {
        starts.append(clean.size());
        Signal part = s.sound;
        if (!part.isEmpty() && rmsDb(part) > -100)
            setActiveLevel(part, -26);
        clean += part;
    }
    starts.append(clean.size());
    AudioProcessor p(kRate, AudioProcessingSettings{}); // everything on, as in hands-free
    QVector<bool> speaking;
    run(p, add(clean, whiteNoise(clean.size(), -60)), {}, &speaking);
    const QVector<bool> active = activeFrames(clean);
    const int frameMs = brivo::media::audioframes::kProcessingFrameMs;
    auto signAt = [&](qsizetype sample) {
        return speaking.value(sample / kFrame);
    };

    for (int i = 0; i < int(std::size(segments)); ++i) {
        SCOPED_TRACE(std::string(segments[i].what) + " #" + std::to_string(i));
        const qsizetype from = starts[i], to = starts[i + 1];
        qsizetype firstVoice = -1, lastVoice = -1;
        for (qsizetype f = from / kMaskFrame; f < to / kMaskFrame; ++f)
            if (active.value(f)) {
                lastVoice = f * kMaskFrame;
                if (firstVoice < 0)
                    firstVoice = f * kMaskFrame;
            }
        int turnsOn = 0;
        for (qsizetype at = from + kFrame; at < to; at += kFrame)
            turnsOn += signAt(at) && !signAt(at - kFrame);
        if (firstVoice >= 0) {
            qsizetype onAt = -1;
            for (qsizetype at = firstVoice; at < to && onAt < 0; at += kFrame)
                if (signAt(at))
                    onAt = at;
            ASSERT_GE(onAt, 0) << "never came on";
            EXPECT_LE((onAt - firstVoice) * 1000 / kRate, 100 + frameMs) << "late";
            for (qsizetype at = onAt; at < lastVoice; at += kFrame)
                EXPECT_TRUE(signAt(at)) << "went off inside the phrase at " << at * 1000 / kRate << " ms";
            EXPECT_LE(turnsOn, 1);
        } else {
            EXPECT_EQ(turnsOn, 0) << "flickered on in a pause";
            const qsizetype offBy = from + ms(media::VoiceActivity::kHoldMs + 100);
            for (qsizetype at = offBy; at < to; at += kFrame)
                EXPECT_FALSE(signAt(at)) << "still on at " << at * 1000 / kRate << " ms";
        }
    }
}

} // namespace

// The "Test tone" device is a signal, not a room: with every stage switched on it goes out as it
// is, where a real microphone's steady tone is taken for noise (and, with a partner playing the
// same tone, for echo) and worn down.
TEST(MicrophoneProcessingTest, TheTestToneGoesOutAsItIsWithEveryStageOn) {
    constexpr int rate = 16000;
    const media::TestTone tone(rate);
    auto run = [&](bool testSignal) {
        media::MicrophoneProcessing processing;
        processing.setSettings({true, true, true, true});
        processing.setTestSignal(testSignal);
        QVector<int16_t> in, out;
        for (qint64 at = 0; at < 6 * rate; at += rate / 100) {
            QVector<int16_t> block(rate / 100);
            tone.generate(at, block.data(), int(block.size()));
            in += block;
            qint64 captureMs = at * 1000 / rate;
            processing.process(block, captureMs, rate);
            out += block;
        }
        return std::pair{in.mid(5 * rate), out.mid(5 * rate)}; // the last second
    };
    const auto [in, out] = run(true);
    EXPECT_EQ(in, out);
    const auto [roomIn, roomOut] = run(false);
    EXPECT_NE(roomIn, roomOut) << "a real microphone's tone is processed";
}
