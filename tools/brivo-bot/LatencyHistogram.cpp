/*
 * Counts delays in fixed buckets with relaxed atomics, so threads can add samples without waiting
 * for each other. Quantiles are found by walking the buckets up to a rank; while samples are still
 * being added, a result is approximate.
 */
#include "LatencyHistogram.h"

#include <algorithm>

namespace brivo::bot {

namespace {
constexpr int FINE_BUCKETS = 10000;   // 10 us each, to 100 ms
constexpr int COARSE_BUCKETS = 59900; // 1 ms each, to 60 s
constexpr int BUCKETS = FINE_BUCKETS + COARSE_BUCKETS + 1;
} // namespace

LatencyHistogram::LatencyHistogram()
    : m_buckets(new std::atomic<quint32>[BUCKETS]()) {}

int LatencyHistogram::bucketOf(qint64 us) {
    us = std::max<qint64>(0, us);
    if (us < FINE_BUCKETS * 10)
        return int(us / 10);
    // 250000 us gives coarse 150 and bucket 10150, whose upper bound is 251000 us.
    const qint64 coarse = (us - FINE_BUCKETS * 10) / 1000;
    return int(std::min<qint64>(FINE_BUCKETS + coarse, BUCKETS - 1));
}

qint64 LatencyHistogram::upperBoundOf(int bucket) {
    if (bucket < FINE_BUCKETS)
        return qint64(bucket + 1) * 10;
    return FINE_BUCKETS * 10 + qint64(bucket - FINE_BUCKETS + 1) * 1000;
}

void LatencyHistogram::add(qint64 us) {
    m_buckets[bucketOf(us)].fetch_add(1, std::memory_order_relaxed);
    m_count.fetch_add(1, std::memory_order_relaxed);
    qint64 seen = m_max.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once another thread has stored a larger
    // maximum.
    while (us > seen && !m_max.compare_exchange_weak(seen, us, std::memory_order_relaxed)) {
    }
}

qint64 LatencyHistogram::quantileUs(double q) const {
    const quint64 total = count();
    if (total == 0)
        return 0;
    const quint64 rank = std::max<quint64>(1, quint64(q * double(total) + 0.5));
    quint64 seen = 0;
    for (int b = 0; b < BUCKETS; ++b) {
        seen += m_buckets[b].load(std::memory_order_relaxed);
        // Capped by the maximum: a lone sample of 1234 us yields 1234, not its bucket's bound of
        // 1240.
        if (seen >= rank)
            return std::min(upperBoundOf(b), maxUs());
    }
    return maxUs();
}

} // namespace brivo::bot
