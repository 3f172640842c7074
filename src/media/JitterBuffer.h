#pragma once

#include "media/PcmAudio.h"

#include <QVector>
#include <optional>

namespace brivo::media {

/// Playout buffer of one incoming stream's decoded sound, in the mixer's format.
///
/// It starts playing once it holds the target delay, at first its floor (40 ms, two Speex packets:
/// a stream that jitters more grows it at its first late packet, as it would from any start). Running dry is
/// a late packet: the gap is filled with silence at once (nothing is waited for), the target grows and the
/// buffer fills up to it again. After a steady spell without running dry the target shrinks and the excess is
/// dropped. A gap in the timestamps (a packet lost upstream) is filled with silence; a packet older than what
/// was already queued is dropped. The buffer never holds more than its largest delay plus a margin, so a
/// stream nobody pulls cannot grow without bound.
class JitterBuffer {
public:
    struct Config {
        int initialDelayMs = 40;
        int minDelayMs = 40;
        int maxDelayMs = 400;
        int growStepMs = 20;
        int shrinkStepMs = 10;
        int steadyMs = 2000; ///< pulled without running dry this long, the target shrinks
        int gapMs = 30;      ///< timestamp gaps up to this are jitter of the publisher's clock
    };

    JitterBuffer();
    explicit JitterBuffer(Config config);

    /// Queues sound whose first sample has stream time `timestamp` (ms).
    void push(quint32 timestamp, const PcmBuffer& pcm);
    /// Writes exactly `frames` frames (concealed with silence where nothing is due); returns how
    /// many were real sound.
    qint64 pull(int16_t* out, qint64 frames);
    /// Adds `frames` frames into a mixing accumulator at a 16.16 gain; returns real frames.
    qint64 mixInto(int32_t* accumulator, qint64 frames, int64_t gain);

    int targetDelayMs() const { return m_targetMs; }
    qint64 bufferedMs() const { return bufferedFrames() * 1000 / kOutputSampleRate; }
    bool isPlaying() const { return m_playing; }
    /// Stream time (ms) of the next sample to be played; none before the first push.
    std::optional<qint64> playbackTimeMs() const;

    qint64 underruns() const { return m_underruns; }
    qint64 concealedFrames() const { return m_concealed; }
    qint64 droppedFrames() const { return m_dropped; }

private:
    qint64 bufferedFrames() const { return (m_samples.size() - m_read) / kOutputChannels; }
    static qint64 msToFrames(qint64 ms) { return ms * kOutputSampleRate / 1000; }
    void append(const int16_t* data, qint64 frames);
    void appendSilence(qint64 frames);
    void dropOldest(qint64 frames);
    void compact();
    template <class Sink>
    qint64 drain(qint64 frames, Sink sink);

    Config m_config;
    QVector<int16_t> m_samples;
    qsizetype m_read = 0; ///< in samples
    bool m_started = false;
    bool m_playing = false;
    qint64 m_endFrames = 0; ///< stream time of the end of the queue, in frames
    int m_targetMs;
    qint64 m_steadyFrames = 0;
    qint64 m_underruns = 0;
    qint64 m_concealed = 0;
    qint64 m_dropped = 0;
};

} // namespace brivo::media
