#pragma once

#include <QtGlobal>
#include <atomic>
#include <memory>

namespace brivo::bot {

/// Delays in microseconds, counted from many threads at once without a lock: 10 us steps up
/// to 100 ms, 1 ms steps up to 60 s, one bucket for everything longer.
class LatencyHistogram {
public:
    LatencyHistogram();

    void add(qint64 us);
    quint64 count() const { return m_count.load(std::memory_order_relaxed); }
    qint64 maxUs() const { return m_max.load(std::memory_order_relaxed); }
    /// The delay below which the fraction q (0..1) of the samples lie; 0 without samples.
    qint64 quantileUs(double q) const;

private:
    static int bucketOf(qint64 us);
    static qint64 upperBoundOf(int bucket);

    std::unique_ptr<std::atomic<quint32>[]> m_buckets;
    std::atomic<quint64> m_count{0};
    std::atomic<qint64> m_max{0};
};

} // namespace brivo::bot
