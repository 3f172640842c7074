#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

namespace brivo::test {

/// Sound for the processing tests, made when the test runs, none of it recorded by anyone:
/// - speech: espeak-ng's synthesis of a text in one of two voices, resampled to the test rate;
/// - noise: white (Gaussian), pink (white through a -3 dB/octave filter) and a 50 Hz mains hum with
///   its odd harmonics;
/// - an echo path: the loudspeaker's sound reaches the microphone after a delay, then as a room
///   response that decays exponentially (random reflections under an envelope with the given
///   reverberation time), scaled to the given echo return loss.
/// Signals are floats in full-scale units (±32768) so that sums never clip before the end.
namespace speech {

using Signal = QVector<float>;

constexpr int kRate = 16000;
/// Samples in `v` milliseconds at kRate.
constexpr qsizetype ms(qsizetype v) {
    return v * kRate / 1000;
}
inline const QString kFarVoice = QStringLiteral("en-us");
inline const QString kNearVoice = QStringLiteral("en-gb+f3");

/// espeak-ng's speech of `text`; empty when espeak-ng is missing.
Signal speak(const QString& text, const QString& voice, int rate = kRate);
bool espeakAvailable();

Signal whiteNoise(qsizetype count, double rmsDbfs, unsigned seed = 1);
Signal pinkNoise(qsizetype count, double rmsDbfs, unsigned seed = 2);
Signal hum(qsizetype count, double rmsDbfs, int rate = kRate);

struct EchoPath {
    int delayMs = 30;
    int reverbMs = 120; ///< RT60 of the room response
    double lossDb = 6;  ///< echo return loss: how much quieter the echo is than what played
    unsigned seed = 7;
};
/// The echo path's impulse response at `rate`.
Signal impulseResponse(const EchoPath& path, int rate = kRate);
/// x through h; samples before `from` are left silent (not computed).
Signal convolve(const Signal& x, const Signal& h, qsizetype from = 0);

/// Level helpers, dBFS; RMS over [from, to) samples.
double rmsDb(const Signal& x, qsizetype from = 0, qsizetype to = -1);
double rmsDb(const QVector<int16_t>& x, qsizetype from = 0, qsizetype to = -1);
/// Scales `x` so its RMS over the frames where it is active (within 40 dB of its loudest 10 ms) is `dbfs`.
void setActiveLevel(Signal& x, double dbfs);
/// Per 10 ms frame: whether `x` is active (within 40 dB of its loudest frame).
QVector<bool> activeFrames(const Signal& x, int rate = kRate);

Signal add(const Signal& a, const Signal& b);
Signal silence(qsizetype count);
Signal concat(std::initializer_list<Signal> parts);
QVector<int16_t> toPcm(const Signal& x);

} // namespace speech
} // namespace brivo::test
