/*
 * Runs queued calls on threads that are created on demand and kept until the pool is destroyed.
 * One mutex guards the queue and the counters; m_work wakes workers, and m_done wakes those
 * waiting for the pool to drain.
 */
#include "support/WorkerPool.h"

#include <algorithm>

namespace brivo {

WorkerPool::WorkerPool(int maxThreads)
    : m_max(std::max(1, maxThreads)) {}

WorkerPool::~WorkerPool() {
    {
        std::unique_lock lock(m_mutex);
        // Calls already queued are still run before the workers are told to stop.
        m_done.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
        m_stopping = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void WorkerPool::setMaxThreadCount(int n) {
    std::lock_guard lock(m_mutex);
    // Lowering the limit only prevents new threads; existing ones stay.
    m_max = std::max(1, n);
}

void WorkerPool::start(std::function<void()> call) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(call));
        if (m_idle == 0 && int(m_threads.size()) < m_max)
            m_threads.emplace_back([this] { run(); });
    }
    m_work.notify_one();
}

void WorkerPool::waitForDone() {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
}

void WorkerPool::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_work.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        --m_idle;
        // Waking with an empty queue means m_stopping is set.
        if (m_queue.empty())
            return;
        std::function<void()> call = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        lock.unlock();
        call();
        call = nullptr; // what it captured goes here, off the lock
        lock.lock();
        --m_running;
        if (m_queue.empty() && m_running == 0)
            m_done.notify_all();
    }
}

} // namespace brivo
