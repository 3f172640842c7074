#pragma once

#include <QMutex>
#include <QVector>
#include <cstdint>
#include <memory>

struct SpeexResamplerState_;

namespace brivo::media {

/// What the speakers play, kept for the echo canceller: the mixer hands over every block it gives
/// the device with the wall-clock time its first sample reaches the speaker (the device's queue
/// counted), and the capture thread reads, for each microphone frame, the samples that were playing
/// when that frame was captured. Reads run on from where the last one ended so the canceller sees
/// one continuous signal; they jump only when the two clocks drift apart by more than the
/// canceller's filter can take. Thread-safe: the mixer writes on its thread, capture reads on its own.
class EchoReference {
public:
    /// A reader further than this from where the clocks say it should be starts again there.
    static constexpr int kResyncMs = 40;
    static constexpr int kKeptMs = 1000;

    EchoReference();
    ~EchoReference();
    EchoReference(const EchoReference&) = delete;
    EchoReference& operator=(const EchoReference&) = delete;

    /// The rate the reader wants (the capture rate); a change drops what is kept.
    void setSampleRate(int sampleRate);
    int sampleRate() const;

    /// `frames` interleaved stereo frames at kOutputSampleRate whose first reaches the speaker at
    /// `playoutMs`.
    void played(const int16_t* stereo, qint64 frames, qint64 playoutMs);
    /// Fills `count` samples at sampleRate() that were playing from `captureMs` on; silence for
    /// what was never played. Returns false when nothing of it was played (nothing to cancel).
    bool read(int16_t* out, int count, qint64 captureMs);

    /// Forgets the reader's position (a new capture).
    void resetReader();

private:
    qint64 indexAt(qint64 ms) const; // ring index of the sample playing at ms, by the last anchor

    mutable QMutex m_mutex;
    int m_rate = 16000;
    SpeexResamplerState_* m_resampler = nullptr;
    int m_resamplerDelay = 0;
    QVector<int16_t> m_ring; // m_rate * kKeptMs / 1000 samples
    qint64 m_end = 0;        // absolute index just past the newest sample
    qint64 m_anchorIndex = 0, m_anchorMs = 0;
    bool m_anchored = false;
    qint64 m_readIndex = -1;
    QVector<int16_t> m_mono, m_converted;
};

} // namespace brivo::media
