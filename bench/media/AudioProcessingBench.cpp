// The microphone's processing stage at 16 kHz. (1) CPU milliseconds per second of audio for the
// whole hands-free stage (echo cancellation against a talking far end, noise suppression, gain,
// voice activity) and for each stage alone, beside the Speex encoder that follows it on the same
// thread (the floor every publisher pays already), rounds interleaved, ratio printed. (2) The
// latency the stage adds: the wait for a whole frame when capture hands over 10 ms at a time, plus
// any delay inside the library (a click's position in and out).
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

Material material(int seconds) {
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
    while (nearLong.size() < ms(seconds * 1000))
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

// Where a click comes out of the stage, fed in 10 ms pieces: the wait for whole frames (capture
// time of what comes out against the wall) and the library's own delay (sample offset).
void latency() {
    AudioProcessor p(kRate, AudioProcessingSettings{});
    const int chunk = kRate / 100;
    const qsizetype clickAt = ms(1500) + 37;
    QVector<int16_t> in = toPcm(whiteNoise(ms(3000), -50));
    for (int i = 0; i < 16; ++i)
        in[clickAt + i] = int16_t(i % 2 ? -20000 : 20000);
    QVector<int16_t> out;
    // Per sample: when it left the stage against when its own capture piece was complete.
    std::vector<double> waits;
    for (qsizetype at = 0; at + chunk <= in.size(); at += chunk) {
        QVector<int16_t> piece = in.mid(at, chunk);
        qint64 captureMs = at * 1000 / kRate;
        p.process(piece, captureMs);
        const qint64 leftMs = (at + chunk) * 1000 / kRate;
        for (qsizetype i = 0; i < piece.size(); ++i) {
            const qsizetype sample = captureMs * kRate / 1000 + i;
            waits.push_back(double(leftMs - (sample / chunk + 1) * chunk * 1000 / kRate));
        }
        out += piece;
    }
    qsizetype peak = 0;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (std::abs(int(out[i])) > std::abs(int(out[peak])))
            peak = i;
    const double inside = double(peak - clickAt) * 1000.0 / kRate;
    const double wait = *std::max_element(waits.begin(), waits.end());
    double mean = 0;
    for (double w : waits)
        mean += w;
    mean /= double(waits.size());
    std::printf(
        "added latency: frame wait %.1f ms mean, %.1f ms at most (10 ms capture pieces, %d ms frames); "
        "inside the library %.2f ms; total at most %.1f ms (goal <= 10 ms)\n",
        mean, wait, audioframes::kProcessingFrameMs, inside, wait + std::max(0.0, inside));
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
    const Material m = material(seconds);

    struct Row {
        const char* name;
        AudioProcessingSettings settings;
        std::vector<double> ms;
    };
    std::vector<Row> rows = {
        {"whole stage (hands-free)", {true, true, true, true}, {}},
        {"echo cancellation alone", {true, false, false, false}, {}},
        {"noise suppression alone", {false, true, false, false}, {}},
        {"automatic gain alone", {false, false, true, false}, {}},
        {"voice activity alone", {false, false, false, true}, {}},
    };
    std::vector<double> encoder;
    for (int r = 0; r < rounds; ++r) {
        encoder.push_back(encodeCpu(m) / seconds);
        for (Row& row : rows)
            row.ms.push_back(processCpu(m, row.settings) / seconds);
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
    latency();
    return 0;
}
