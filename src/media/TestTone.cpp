#include "media/TestTone.h"

#include <cmath>
#include <numbers>

namespace brivo::media {

namespace {

// Windows of 2 ms.
int windowFor(int rate) {
    return qMax(1, rate / 500);
}

// Clicks are told apart by the sample-to-sample difference, which lifts 2 kHz about four times as
// much as 440 Hz: a click is then over ten times the tone, however a codec smears it across frames.
double clickDiffAmplitude(int rate) {
    return 2.0 * TestTone::kClickAmplitude * std::sin(std::numbers::pi * TestTone::kClickFrequency / rate);
}
double clickThreshold(int rate) {
    return 0.3 * clickDiffAmplitude(rate) / std::numbers::sqrt2;
}

double rms(const int16_t* s, qint64 at, qint64 n) {
    double sum = 0;
    for (qint64 i = at; i < at + n; ++i)
        sum += double(s[i]) * s[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

double diffRms(const int16_t* s, qint64 at, qint64 n) {
    double sum = 0;
    for (qint64 i = qMax<qint64>(1, at); i < at + n; ++i) {
        const double d = double(s[i]) - s[i - 1];
        sum += d * d;
    }
    return n ? std::sqrt(sum / double(n)) : 0;
}

} // namespace

TestTone::TestTone(int sampleRate)
    : m_rate(qMax(1, sampleRate)) {}

void TestTone::generate(qint64 first, int16_t* out, int count) const {
    const qint64 clickLength = qint64(m_rate) * kClickMs / 1000;
    for (int i = 0; i < count; ++i) {
        const qint64 n = first + i;
        // 440 and 2000 are whole periods per second, so the phase within the second suffices.
        const qint64 inSecond = ((n % m_rate) + m_rate) % m_rate;
        const double t = double(inSecond) / m_rate;
        const bool click = inSecond < clickLength;
        const double f = click ? kClickFrequency : kFrequency;
        const double a = click ? kClickAmplitude : kToneAmplitude;
        out[i] = int16_t(std::lround(a * std::sin(2 * std::numbers::pi * f * t)));
    }
}

QVector<qint64> TestTone::findClicks(const int16_t* samples, qint64 count, int sampleRate) {
    QVector<qint64> clicks;
    const int w = windowFor(sampleRate);
    const double threshold = clickThreshold(sampleRate);
    qint64 last = -sampleRate;
    for (qint64 at = 0; at + w <= count; at += w) {
        if (diffRms(samples, at, w) < threshold)
            continue;
        // The onset may lie in the window before.
        qint64 start = at;
        for (qint64 i = qMax<qint64>(1, at - w); i < at + w; ++i)
            if (std::abs(double(samples[i]) - samples[i - 1]) > threshold) {
                start = i;
                break;
            }
        if (start - last >= sampleRate / 2)
            clicks.append(start);
        last = start;
    }
    return clicks;
}

double TestTone::toneFrequency(const int16_t* samples, qint64 count, int sampleRate) {
    // Half periods between the first and last crossing of each stretch of tone: clicks and their
    // ringing left out, and silence too (a gap concealed on a busy machine is not a lower pitch).
    const int w = windowFor(sampleRate);
    const double silent = kToneAmplitude / 16.0;
    double halfPeriods = 0, span = 0;
    double first = -1, last = -1;
    int crossings = 0;
    auto endStretch = [&] {
        if (crossings > 1) {
            halfPeriods += crossings - 1;
            span += last - first;
        }
        crossings = 0;
    };
    for (qint64 at = 0; at + w <= count; at += w) {
        if (diffRms(samples, at, w) >= clickThreshold(sampleRate) / 2 || rms(samples, at, w) < silent) {
            endStretch();
            continue;
        }
        for (qint64 i = qMax<qint64>(1, at); i < at + w; ++i) {
            const int a = samples[i - 1], b = samples[i];
            if ((a < 0) == (b < 0))
                continue;
            const double x = double(i - 1) + double(a) / double(a - b);
            if (crossings++ == 0)
                first = x;
            last = x;
        }
    }
    endStretch();
    return span > 0 ? halfPeriods * sampleRate / (2.0 * span) : 0;
}

} // namespace brivo::media
