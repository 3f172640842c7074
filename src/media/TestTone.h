#pragma once

#include <QVector>
#include <cstdint>

namespace brivo::media {

/// The synthetic microphone's sound: a 440 Hz sine with a 10 ms click at every whole second of the
/// wall clock, mono, signed 16-bit.
///
/// Samples are addressed by their index on the wall clock (index = ms since the epoch * rate / 1000),
/// so a click's capture time is always a whole second and a receiver can tell how late it arrives.
class TestTone {
public:
    static constexpr int kFrequency = 440;
    static constexpr int kClickFrequency = 2000;
    static constexpr int kClickMs = 10;
    static constexpr int16_t kToneAmplitude = 8000;
    static constexpr int16_t kClickAmplitude = 26000;

    explicit TestTone(int sampleRate);
    int sampleRate() const { return m_rate; }

    /// The wall-clock sample index of the sample captured at `ms`.
    qint64 indexAt(qint64 ms) const { return ms * m_rate / 1000; }
    /// Writes `count` samples starting at wall-clock sample index `first`.
    void generate(qint64 first, int16_t* out, int count) const;

    /// Offsets (in samples from `samples`) where clicks begin; clicks closer than half a second merge.
    static QVector<qint64> findClicks(const int16_t* samples, qint64 count, int sampleRate);
    /// The tone's frequency in Hz from the zero crossings outside the clicks; 0 when silent.
    static double toneFrequency(const int16_t* samples, qint64 count, int sampleRate);

private:
    int m_rate;
};

} // namespace brivo::media
