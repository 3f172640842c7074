#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brivo {

/// A few threads for work that would hold up an event loop (password hashing, pictures). Calls
/// start in the order given, each on the first free thread; threads are started as the work needs
/// them, up to the most allowed. Its queue and threads are the standard library's, which
/// ThreadSanitizer sees; QThreadPool hands its tasks over behind locks it cannot see.
class WorkerPool {
public:
    explicit WorkerPool(int maxThreads = 1);
    /// Waits for what was started and what is queued.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// For the threads started from now on.
    void setMaxThreadCount(int n);
    void start(std::function<void()> call);
    /// Returns once nothing is queued or running.
    void waitForDone();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    int m_max;
    int m_idle = 0;
    int m_running = 0;
    bool m_stopping = false;
};

} // namespace brivo
