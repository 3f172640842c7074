// The microphone's processing stage at 16 kHz. (1) CPU milliseconds per second of audio for the
// whole hands-free stage (echo cancellation against a talking far end, noise suppression, gain,
// voice activity) and for each stage alone, beside the Speex encoder that follows it on the same
// thread (the floor every publisher pays already), rounds interleaved, ratio printed. (2) The
// latency the stage adds: the wait for a whole frame (capture handing over 10 ms, and 256 samples,
// at a time) plus the delay inside the library (the lag at which output matches input).
//   bench_audio_processing [--rounds N] [--seconds S]
#include "SpeechMaterial.h"

#include "media/AudioEncoder.h"
#include "media/AudioProcessor.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace brivo;
using namespace brivo::media;
using namespace brivo::test::speech;

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Material {
    QVector<int16_t> mic, far;
};

// Far-end speech through a room, and (if `talking`) the near end speaking a phrase every 3.5 s:
// each phrase over the far end is double talk, which starts the canceller's fresh trials.
Material material(int seconds, bool talking = true) {
    Signal far =
        speak(QStringLiteral("The quick brown fox jumps over the lazy dog, and the five boxing wizards "
                             "jump quickly."),
              kFarVoice);
    Signal nearEnd = speak(QStringLiteral("Hello there, can you hear me well?"), kNearVoice);
    if (far.isEmpty() || nearEnd.isEmpty()) { // no espeak-ng: noise has the same cost
        far = pinkNoise(ms(4000), -24);
        nearEnd = whiteNoise(ms(2000), -30);
    }
    Signal farLong, nearLong;
    while (farLong.size() < ms(seconds * 1000))
        farLong += far;
    while (talking && nearLong.size() < ms(seconds * 1000))
        nearLong += concat({silence(ms(1500)), nearEnd});
    farLong.resize(ms(seconds * 1000));
    nearLong.resize(farLong.size());
    const Signal echo = convolve(farLong, impulseResponse({30, 120, 6, 7}));
    return {toPcm(add(add(echo, nearLong), pinkNoise(farLong.size(), -45))), toPcm(farLong)};
}

double processCpu(const Material& m, const AudioProcessingSettings& s) {
    AudioProcessor p(kRate, s);
    QVector<int16_t> mic = m.mic;
    const int frame = p.frameSize();
    const double t0 = threadCpuMs();
    for (qsizetype at = 0; at + frame <= mic.size(); at += frame)
        p.processFrame(mic.data() + at, m.far.constData() + at);
    return threadCpuMs() - t0;
}

double encodeCpu(const Material& m) {
    AudioEncoderSettings s;
    s.codec = AudioCodec::Speex;
    s.sampleRate = kRate;
    s.quality = 8;
    AudioEncoder encoder(s);
    if (!encoder.open())
        return 0;
    const double t0 = threadCpuMs();
    for (qsizetype at = 0; at + 320 <= m.mic.size(); at += 320)
        encoder.encode(m.mic.constData() + at, 320, at * 1000 / kRate);
    return threadCpuMs() - t0;
}

// How late the stage's output is, fed in capture pieces of `piece` samples: the wait for whole
// frames (when what comes out was captured against when its piece arrived) plus the delay inside
// the library, found as the lag at which the output best matches the input (speech in a quiet room;
// a click's loudest sample would land anywhere inside the click). The encoder after the stage
// waits for whole 20 ms frames of its own, so the frame wait is also given as what it adds to when
// each encoded frame can leave.
void latency(const QVector<int16_t>& speech, int piece) {
    AudioProcessor p(kRate, AudioProcessingSettings{});
    QVector<int16_t> out;
    std::vector<qsizetype> released; // per sample out: the sample clock when it came out
    double waitSum = 0, waitMax = 0;
    for (qsizetype at = 0; at + piece <= speech.size(); at += piece) {
        QVector<int16_t> block = speech.mid(at, piece);
        qint64 captureMs = at * 1000 / kRate;
        p.process(block, captureMs);
        // Each sample out waited from its own piece's arrival until this piece's.
        const qsizetype first = out.size();
        for (qsizetype i = 0; i < block.size(); ++i) {
            const qsizetype arrived = ((first + i) / piece + 1) * piece;
            const double wait = double(at + piece - arrived) * 1000.0 / kRate;
            waitSum += wait;
            waitMax = std::max(waitMax, wait);
            released.push_back(at + piece);
        }
        out += block;
    }
    const double waitMean = out.isEmpty() ? 0 : waitSum / double(out.size());
    constexpr qsizetype kEncoderFrame = kRate / 50;
    double encoderSum = 0, encoderMax = 0;
    qsizetype encoderFrames = 0;
    for (qsizetype last = kEncoderFrame - 1; last < qsizetype(released.size()); last += kEncoderFrame) {
        const qsizetype unprocessed = (last / piece + 1) * piece; // when the raw frame was complete
        const double extra = double(released[size_t(last)] - unprocessed) * 1000.0 / kRate;
        encoderSum += extra;
        encoderMax = std::max(encoderMax, extra);
        ++encoderFrames;
    }
    const double encoderMean = encoderFrames ? encoderSum / double(encoderFrames) : 0;
    // Normalised correlation of the input with the output `lag` samples later, past the first
    // seconds (the suppressor and the gain settle).
    const qsizetype from = ms(2000);
    auto correlation = [&](int lag) {
        double xy = 0, xx = 0, yy = 0;
        for (qsizetype i = from; i + lag < out.size(); ++i) {
            const double x = speech[i], y = out[i + lag];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
    };
    int best = 0;
    double bestCorrelation = -1;
    for (int lag = 0; lag <= 2 * p.frameSize(); ++lag) {
        const double c = correlation(lag);
        if (c > bestCorrelation) {
            bestCorrelation = c;
            best = lag;
        }
    }
    const double inside = best * 1000.0 / kRate;
    std::printf("added latency, %d-sample capture pieces, %d ms frames: frame wait %.1f ms mean, %.1f ms at "
                "most (past the encoder's 20 ms frames %.1f mean, %.1f at most); inside the library %.2f ms "
                "(%d samples, correlation %.2f); total at most %.1f ms (goal <= 10 ms)\n",
                piece, audioframes::kProcessingFrameMs, waitMean, waitMax, encoderMean, encoderMax, inside,
                best, bestCorrelation, encoderMax + inside);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto arg = [&](const QString& name, int fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    const int rounds = arg(QStringLiteral("--rounds"), 5);
    const int seconds = arg(QStringLiteral("--seconds"), 10);
    const Material m = material(seconds), farAlone = material(seconds, false);

    struct Row {
        const char* name;
        AudioProcessingSettings settings;
        const Material* material;
        std::vector<double> ms;
    };
    std::vector<Row> rows = {
        {"whole stage (hands-free)", {true, true, true, true}, &m, {}},
        {"whole stage, no double talk", {true, true, true, true}, &farAlone, {}},
        {"echo cancellation alone", {true, false, false, false}, &m, {}},
        {"noise suppression alone", {false, true, false, false}, &m, {}},
        {"automatic gain alone", {false, false, true, false}, &m, {}},
        {"voice activity alone", {false, false, false, true}, &m, {}},
    };
    std::vector<double> encoder;
    for (int r = 0; r < rounds; ++r) {
        encoder.push_back(encodeCpu(m) / seconds);
        for (Row& row : rows)
            row.ms.push_back(processCpu(*row.material, row.settings) / seconds);
    }
    const double floor = median(encoder);
    std::printf("CPU per second of 16 kHz audio, median of %d rounds over %d s, one core:\n", rounds,
                seconds);
    std::printf("  %-28s %7.3f ms/s  (%.2f %% of a core)  floor\n", "speex encoder, quality 8", floor,
                floor / 10);
    for (const Row& row : rows) {
        const double v = median(row.ms);
        std::printf("  %-28s %7.3f ms/s  (%.2f %% of a core)  %.2fx the encoder\n", row.name, v, v / 10,
                    floor > 0 ? v / floor : 0);
    }
    Signal speech =
        speak(QStringLiteral("Good morning everybody, let us begin with the weather."), kNearVoice);
    if (speech.isEmpty())
        speech = pinkNoise(ms(3000), -26);
    Signal room;
    while (room.size() < ms(8000))
        room += concat({speech, silence(ms(300))});
    setActiveLevel(room, -26);
    const QVector<int16_t> quiet = toPcm(add(room, whiteNoise(room.size(), -60)));
    // The synthetic microphone hands over 10 ms; a device may hand over any size.
    for (int piece : {kRate / 100, 256})
        latency(quiet, piece);
    return 0;
}
