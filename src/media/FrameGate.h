#pragma once

#include "support/QueuedCall.h"

#include <QObject>
#include <memory>
#include <mutex>

namespace brivo::media {

/// The hand-over from a capture thread to an object living on another thread. The capture side
/// posts through the gate; the owner closes it before the target goes. A post already under way
/// finishes before close() returns, and none reaches the target afterwards: no raw pointer on the
/// capture thread can outlive what it points to.
class FrameGate {
public:
    explicit FrameGate(QObject* target)
        : m_target(target) {}

    /// Queues `call` to run on the target's thread, unless the gate is closed.
    template <class F>
    bool post(F&& call) {
        std::lock_guard lock(m_mutex);
        if (!m_target)
            return false;
        queuedCall(m_target, std::forward<F>(call));
        return true;
    }
    void close() {
        std::lock_guard lock(m_mutex);
        m_target = nullptr;
    }

private:
    std::mutex m_mutex; // not a QMutex: ThreadSanitizer sees a QMutex only while nobody waits
    QObject* m_target;
};

} // namespace brivo::media
