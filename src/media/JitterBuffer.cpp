/*
 * Queues decoded sound by its stream time and hands it out at the caller's pace. push() compares
 * each packet's time with the end of the queue and then appends, fills a gap or drops. pull() and
 * mixInto() share drain(), which takes frames from the front, adapts the target delay and passes
 * the sound to a sink. Positions are counted in frames, while m_read and the sample vector count
 * single samples.
 */
#include "media/JitterBuffer.h"

#include <algorithm>
#include <cstring>

namespace brivo::media {

JitterBuffer::JitterBuffer()
    : JitterBuffer(Config{}) {}

JitterBuffer::JitterBuffer(Config config)
    : m_config(config)
    , m_targetMs(config.initialDelayMs) {}

std::optional<qint64> JitterBuffer::playbackTimeMs() const {
    if (!m_started)
        return std::nullopt;
    // The queue's end minus what is still queued is the next frame to play, so reading needs no
    // clock of its own.
    return (m_endFrames - bufferedFrames()) * 1000 / kOutputSampleRate;
}

void JitterBuffer::push(quint32 timestamp, const PcmBuffer& pcm) {
    const qint64 frames = pcm.frameCount();
    if (frames == 0)
        return;
    const qint64 at = msToFrames(timestamp);
    if (!m_started) {
        m_started = true;
        m_endFrames = at;
    }
    // With the default settings and a queue ending at 1000 ms, a packet at 1020 is simply
    // appended, one at 1040 gets 40 ms of silence first, one at 900 is dropped, and one at 1500
    // moves the queue's clock.
    const qint64 gap = at - m_endFrames;
    const qint64 tolerance = msToFrames(m_config.gapMs);
    if (gap > tolerance && gap <= msToFrames(m_config.maxDelayMs)) {
        appendSilence(gap); // a packet lost on the way: its time passes in silence
        m_concealed += gap;
    } else if (gap < -tolerance && gap >= -msToFrames(1000)) {
        m_dropped += frames; // its time was already queued or played
        return;
    }
    // Larger jumps are a restarted publisher clock: follow it.
    m_endFrames = at;
    append(pcm.samples.constData(), frames);
    m_endFrames = at + frames;
    // By default more than 600 ms queued is cut back to the target in one go.
    const qint64 limit = msToFrames(m_config.maxDelayMs + 200);
    if (bufferedFrames() > limit)
        dropOldest(bufferedFrames() - msToFrames(m_targetMs));
}

void JitterBuffer::append(const int16_t* data, qint64 frames) {
    // Must come before the size is read, since compacting shifts the samples.
    compact();
    const qsizetype at = m_samples.size();
    m_samples.resize(at + frames * kOutputChannels);
    std::memcpy(m_samples.data() + at, data, size_t(frames * kOutputChannels) * sizeof(int16_t));
}

void JitterBuffer::appendSilence(qint64 frames) {
    compact();
    m_samples.resize(m_samples.size() + frames * kOutputChannels, 0);
    m_endFrames += frames;
}

void JitterBuffer::dropOldest(qint64 frames) {
    frames = std::clamp<qint64>(frames, 0, bufferedFrames());
    m_read += frames * kOutputChannels;
    m_dropped += frames;
}

void JitterBuffer::compact() {
    // Waiting until half the vector has been read means a move never copies more samples than it
    // removes.
    if (m_read > 0 && m_read >= m_samples.size() / 2) {
        m_samples.remove(0, m_read);
        m_read = 0;
    }
}

template <class Sink>
qint64 JitterBuffer::drain(qint64 frames, Sink sink) {
    // Silence handed out before playback starts is not counted as concealed.
    if (!m_playing && m_started && bufferedFrames() >= msToFrames(m_targetMs))
        m_playing = true;
    qint64 real = 0;
    if (m_playing) {
        real = std::min(frames, bufferedFrames());
        sink(m_samples.constData() + m_read, real, 0);
        m_read += real * kOutputChannels;
        if (real < frames) {
            // Ran dry: the next packet is late. Play on in silence and aim for a longer delay.
            m_playing = false;
            ++m_underruns;
            m_steadyFrames = 0;
            m_concealed += frames - real;
            // From the default 60 ms the target goes to 80, then 100, up to 400. Playback resumes
            // only when that much is queued.
            m_targetMs = std::min(m_targetMs + m_config.growStepMs, m_config.maxDelayMs);
        } else {
            m_steadyFrames += frames;
            if (m_steadyFrames >= msToFrames(m_config.steadyMs)) {
                m_steadyFrames = 0;
                m_targetMs = std::max(m_targetMs - m_config.shrinkStepMs, m_config.minDelayMs);
            }
            // More queued than the target plus half a packet: drop a little at a time.
            const qint64 excess = bufferedFrames() - msToFrames(m_targetMs + 10);
            // At most a sixteenth of the pull goes at once: 30 frames for a pull of 480.
            if (excess > 0)
                dropOldest(std::min(excess, frames / 16));
        }
    }
    // The sink gets the real part at offset 0 and then the silent rest, marked by a null source;
    // either part may be zero frames long.
    sink(nullptr, frames - real, real);
    return real;
}

qint64 JitterBuffer::pull(int16_t* out, qint64 frames) {
    return drain(frames, [out](const int16_t* src, qint64 n, qint64 at) {
        int16_t* dst = out + at * kOutputChannels;
        if (src)
            std::memcpy(dst, src, size_t(n * kOutputChannels) * sizeof(int16_t));
        else
            std::fill(dst, dst + n * kOutputChannels, int16_t(0));
    });
}

qint64 JitterBuffer::mixInto(int32_t* accumulator, qint64 frames, int64_t gain) {
    return drain(frames, [accumulator, gain](const int16_t* src, qint64 n, qint64) {
        if (!src)
            return;
        // A gain of 0x8000 turns a sample of 1000 into 500. The product is formed in 64 bits, and
        // the sum is not clamped here.
        for (qint64 i = 0; i < n * kOutputChannels; ++i)
            accumulator[i] += int32_t((int64_t(src[i]) * gain) >> 16);
    });
}

} // namespace brivo::media
