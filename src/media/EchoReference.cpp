/*
 * Stereo blocks from the mixer are averaged to mono, resampled and written to a ring addressed by
 * absolute sample indexes that keep growing. Each block also renews an anchor, which ties one
 * index to one wall-clock time. A read turns its capture time into an index through that anchor,
 * but carries on from the previous read unless the two have moved too far apart. One mutex guards
 * all of this, and a new rate drops both samples and anchor, so reads give silence until the next
 * block is played.
 */
#include "media/EchoReference.h"

#include "media/PcmAudio.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cstdlib>

namespace brivo::media {

namespace {
constexpr int kResamplerQuality = 3; // ample for a reference that only has to match itself
}

EchoReference::EchoReference() {
    setSampleRate(16000);
}

EchoReference::~EchoReference() {
    if (m_resampler)
        speex_resampler_destroy(m_resampler);
}

void EchoReference::setSampleRate(int sampleRate) {
    QMutexLocker lock(&m_mutex);
    // The same rate passes through while there is no resampler, which is how the constructor's
    // call builds the first one although m_rate is already 16000.
    if (sampleRate <= 0 || (sampleRate == m_rate && m_resampler))
        return;
    m_rate = sampleRate;
    if (m_resampler)
        speex_resampler_destroy(m_resampler);
    int error = 0;
    m_resampler = speex_resampler_init(1, kOutputSampleRate, spx_uint32_t(m_rate), kResamplerQuality, &error);
    m_resamplerDelay = m_resampler ? speex_resampler_get_output_latency(m_resampler) : 0;
    m_ring.fill(0, qsizetype(m_rate) * kKeptMs / 1000);
    m_end = 0;
    m_anchored = false;
    m_readIndex = -1;
}

int EchoReference::sampleRate() const {
    QMutexLocker lock(&m_mutex);
    return m_rate;
}

void EchoReference::played(const int16_t* stereo, qint64 frames, qint64 playoutMs) {
    if (frames <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    if (!m_resampler)
        return;
    m_mono.resize(qsizetype(frames));
    for (qint64 i = 0; i < frames; ++i)
        m_mono[i] = int16_t((int(stereo[2 * i]) + int(stereo[2 * i + 1])) / 2);
    m_converted.resize(qsizetype(frames * m_rate / kOutputSampleRate + 16));
    spx_uint32_t inLen = spx_uint32_t(frames);
    spx_uint32_t outLen = spx_uint32_t(m_converted.size());
    // On return outLen is the number of samples really written; only those enter the ring.
    speex_resampler_process_int(m_resampler, 0, m_mono.constData(), &inLen, m_converted.data(), &outLen);
    const qint64 start = m_end;
    const qsizetype size = m_ring.size();
    for (spx_uint32_t i = 0; i < outLen; ++i)
        m_ring[qsizetype((m_end + i) % size)] = m_converted[qsizetype(i)];
    m_end += outLen;
    // The resampler hands out its input a few samples late: the block's first sample is there.
    m_anchorIndex = start + m_resamplerDelay;
    m_anchorMs = playoutMs;
    m_anchored = true;
}

qint64 EchoReference::indexAt(qint64 ms) const {
    // At 16000 Hz, 20 ms after the anchor is 320 samples past m_anchorIndex. The caller holds the
    // mutex.
    return m_anchorIndex + (ms - m_anchorMs) * m_rate / 1000;
}

bool EchoReference::read(int16_t* out, int count, qint64 captureMs) {
    QMutexLocker lock(&m_mutex);
    std::fill(out, out + count, int16_t(0));
    if (!m_anchored || count <= 0)
        return false;
    const qint64 expected = indexAt(captureMs);
    if (m_readIndex < 0 || std::llabs(expected - m_readIndex) > qint64(kResyncMs) * m_rate / 1000)
        m_readIndex = expected;
    const qint64 first = m_readIndex;
    // Moves on by the full count even where silence is returned, so the next read joins without a
    // gap.
    m_readIndex += count;
    const qint64 oldest = m_end - m_ring.size();
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const qint64 index = first + i;
        if (index < oldest || index >= m_end || index < 0)
            continue;
        out[i] = m_ring[qsizetype(index % m_ring.size())];
        any = true;
    }
    return any;
}

void EchoReference::resetReader() {
    QMutexLocker lock(&m_mutex);
    m_readIndex = -1;
}

} // namespace brivo::media
