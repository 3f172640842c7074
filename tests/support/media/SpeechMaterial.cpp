/*
 * Makes audio test signals and measures them. Samples are floats on the 16-bit scale, so 32768 is
 * 0 dBFS, and they may run past that range until toPcm() limits them. The noise and hum makers
 * build a raw shape and let scaledTo() set its level through rmsDb(), while speak() runs espeak-ng
 * and resamples what it wrote. Random parts take a seed, which makes them repeatable.
 */
#include "SpeechMaterial.h"

#include "ProgramRun.h"

#include <QStandardPaths>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace brivo::test::speech {

namespace {
double fromDb(double db) {
    return std::pow(10.0, db / 20.0);
}

// The gap in dB becomes a factor: going from -20 to -26 dBFS is -6 dB, about 0.5. An all-zero
// signal stays zero.
Signal scaledTo(Signal x, double rmsDbfs) {
    const double now = rmsDb(x);
    const float k = float(fromDb(rmsDbfs - now));
    for (float& v : x)
        v *= k;
    return x;
}

// The samples of a RIFF/WAVE file of mono 16-bit PCM; espeak-ng's header on stdout leaves the
// sizes open, so the data runs to the end.
QVector<int16_t> wavSamples(const QByteArray& wav, int* rate) {
    if (wav.size() < 44 || !wav.startsWith("RIFF"))
        return {};
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        quint32 size = 0;
        std::memcpy(&size, wav.constData() + at + 4, 4);
        // The rate lies 12 bytes into the chunk, past the id, size, format and channel count. If
        // data comes first, *rate keeps the caller's value.
        if (id == "fmt ")
            std::memcpy(rate, wav.constData() + at + 12, 4);
        if (id == "data") {
            const qsizetype bytes = (wav.size() - at - 8) / 2 * 2;
            QVector<int16_t> out(bytes / 2);
            std::memcpy(out.data(), wav.constData() + at + 8, size_t(bytes));
            return out;
        }
        at += 8 + qsizetype(size);
    }
    return {};
}
} // namespace

bool espeakAvailable() {
    return !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty();
}

// Returns an empty signal when espeak-ng is absent, fails or gives no samples, so callers must
// check for that.
Signal speak(const QString& text, const QString& voice, int rate) {
    if (!espeakAvailable())
        return {};
    const ProgramRun p = runProgram(QStringLiteral("espeak-ng"),
                                    {QStringLiteral("-v"), voice, QStringLiteral("-s"), QStringLiteral("150"),
                                     QStringLiteral("--stdout"), text},
                                    30000);
    if (!p.ok)
        return {};
    int sourceRate = 22050;
    const QVector<int16_t> pcm = wavSamples(p.out, &sourceRate);
    if (pcm.isEmpty())
        return {};
    // Room for the converted length plus a margin: 22050 samples at 22050 Hz become 16000 at 16
    // kHz, and 16064 are set aside. outLen then tells how many were written.
    QVector<int16_t> out(pcm.size() * qsizetype(rate) / sourceRate + 64);
    int error = 0;
    SpeexResamplerState* r = speex_resampler_init(1, spx_uint32_t(sourceRate), spx_uint32_t(rate), 8, &error);
    spx_uint32_t inLen = spx_uint32_t(pcm.size()), outLen = spx_uint32_t(out.size());
    speex_resampler_process_int(r, 0, pcm.constData(), &inLen, out.data(), &outLen);
    speex_resampler_destroy(r);
    Signal s{};
    s.resize(qsizetype(outLen));
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = out[i];
    return s;
}

Signal whiteNoise(qsizetype count, double rmsDbfs, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<float> n(0.f, 1.f);
    Signal x(count);
    for (float& v : x)
        v = n(gen);
    return scaledTo(std::move(x), rmsDbfs);
}

Signal pinkNoise(qsizetype count, double rmsDbfs, unsigned seed) {
    // A sum of first-order sections approximating -3 dB/octave across the speech band.
    std::mt19937 gen(seed);
    std::normal_distribution<float> n(0.f, 1.f);
    Signal x(count);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (float& v : x) {
        const double w = n(gen);
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        v = float(b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362);
        // Updated after v, so b6 adds the previous sample's noise.
        b6 = w * 0.115926;
    }
    return scaledTo(std::move(x), rmsDbfs);
}

Signal hum(qsizetype count, double rmsDbfs, int rate) {
    Signal x(count);
    for (qsizetype i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        double v = 0;
        // 50 Hz with its 3rd, 5th and 7th harmonics, at 1/3, 1/5 and 1/7 of its amplitude.
        for (int h = 1; h <= 7; h += 2)
            v += std::sin(2 * M_PI * 50 * h * t) / h;
        x[i] = float(v);
    }
    return scaledTo(std::move(x), rmsDbfs);
}

Signal impulseResponse(const EchoPath& path, int rate) {
    const qsizetype delay = qsizetype(path.delayMs) * rate / 1000;
    const qsizetype tail = qsizetype(path.reverbMs) * rate / 1000;
    // The first delay samples stay zero and h[delay] is the direct sound, so reverbMs must give at
    // least one sample of tail. A delay of 50 ms at 16 kHz puts it at index 800.
    Signal h(delay + tail, 0.f);
    std::mt19937 gen(path.seed);
    std::normal_distribution<float> n(0.f, 1.f);
    h[delay] = 1.f;
    // Reflections start 2 ms after the direct sound, one every kReflectionSpacing samples (4,000 a
    // second at 16 kHz: denser than the ear tells apart, sparse enough to convolve quickly);
    // 60 dB down after reverbMs.
    constexpr int kReflectionSpacing = 4;
    const double decayPerSample = std::log(1000.0) / double(tail);
    for (qsizetype i = delay + rate / 500; i < h.size(); i += kReflectionSpacing)
        h[i] = float(0.5 * n(gen) * std::exp(-decayPerSample * double(i - delay)));
    // Dividing by the root of the energy makes lossDb the drop in level for white noise: 20 dB
    // leaves a tenth of the amplitude.
    double energy = 0;
    for (float v : h)
        energy += double(v) * v;
    const float k = float(fromDb(-path.lossDb) / std::sqrt(energy));
    for (float& v : h)
        v *= k;
    return h;
}

// The result is as long as x, so the echo past its end is cut. Output before from stays zero, yet
// input from before it still sounds later.
Signal convolve(const Signal& x, const Signal& h, qsizetype from) {
    Signal y(x.size(), 0.f);
    const float* in = x.constData();
    float* out = y.data();
    const qsizetype n = x.size();
    for (qsizetype k = 0; k < h.size(); ++k) {
        const float hk = h[k];
        if (hk == 0.f)
            continue;
        for (qsizetype i = std::max(k, from); i < n; ++i)
            out[i] += hk * in[i - k];
    }
    return y;
}

// A negative or too large to means the end. The 1e-20 keeps log10 off zero, so silence and empty
// ranges give -200 dB; a steady 3276.8 gives -20.
template <class V>
static double rmsOf(const V& x, qsizetype from, qsizetype to) {
    if (to < 0 || to > x.size())
        to = x.size();
    double sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum += double(x[i]) * double(x[i]);
    const double mean = to > from ? sum / double(to - from) : 0;
    return 10 * std::log10(mean / (32768.0 * 32768.0) + 1e-20);
}

double rmsDb(const Signal& x, qsizetype from, qsizetype to) {
    return rmsOf(x, from, to);
}

double rmsDb(const QVector<int16_t>& x, qsizetype from, qsizetype to) {
    return rmsOf(x, from, to);
}

QVector<bool> activeFrames(const Signal& x, int rate) {
    const qsizetype frame = rate / 100;
    QVector<double> db;
    for (qsizetype at = 0; at + frame <= x.size(); at += frame)
        db.append(rmsDb(x, at, at + frame));
    const double loudest = db.isEmpty() ? 0 : *std::max_element(db.begin(), db.end());
    // Active means less than 40 dB under the loudest 10 ms frame: if that is at -20 dBFS, frames
    // above -60 count. In an all-zero signal every frame ties with the loudest, so all are active.
    QVector<bool> active;
    for (double d : db)
        active.append(d > loudest - 40);
    return active;
}

// Only active frames are measured, so pauses do not lower the reading, but the gain goes to every
// sample. Speech at -20 dBFS with as much silence added reads -20, not -23. The frame length
// assumes x is at kRate.
void setActiveLevel(Signal& x, double dbfs) {
    const QVector<bool> active = activeFrames(x);
    const qsizetype frame = kRate / 100;
    double sum = 0;
    qsizetype n = 0;
    for (qsizetype f = 0; f < active.size(); ++f)
        if (active[f])
            for (qsizetype i = f * frame; i < (f + 1) * frame; ++i, ++n)
                sum += double(x[i]) * x[i];
    const double now = 10 * std::log10(sum / double(std::max<qsizetype>(n, 1)) / (32768.0 * 32768.0) + 1e-20);
    const float k = float(fromDb(dbfs - now));
    for (float& v : x)
        v *= k;
}

Signal add(const Signal& a, const Signal& b) {
    // Starting from the longer signal treats the shorter one as padded with silence.
    Signal y = a.size() >= b.size() ? a : b;
    const Signal& other = a.size() >= b.size() ? b : a;
    for (qsizetype i = 0; i < other.size(); ++i)
        y[i] += other[i];
    return y;
}

Signal silence(qsizetype count) {
    return Signal(count, 0.f);
}

Signal concat(std::initializer_list<Signal> parts) {
    Signal y;
    for (const Signal& p : parts)
        y += p;
    return y;
}

QVector<int16_t> toPcm(const Signal& x) {
    QVector<int16_t> y(x.size());
    // Rounds, then limits: 40000 becomes 32767. The bounds are long to match lround's result, as
    // std::clamp needs a single type.
    for (qsizetype i = 0; i < x.size(); ++i)
        y[i] = int16_t(std::clamp(std::lround(x[i]), -32768L, 32767L));
    return y;
}

} // namespace brivo::test::speech
