#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include "support/WorkerPool.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// Qt as the system ships it is not built for ThreadSanitizer, which therefore does not see that a
// queued call's data was handed over through Qt's event queue. The calls across threads go
// through queuedCall, which tells it: the event is built here, released, and acquired where it
// runs. Without ThreadSanitizer the annotations are nothing.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BRIVO_TSAN_ANNOTATE 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define BRIVO_TSAN_ANNOTATE 1
#endif

#ifdef BRIVO_TSAN_ANNOTATE
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace brivo {

namespace detail {
/// A call carried by an event that we build and Qt only moves.
class QueuedCallEvent : public QEvent {
public:
    static QEvent::Type eventType() {
        static const int type = QEvent::registerEventType();
        return QEvent::Type(type);
    }
    QueuedCallEvent(QObject* target, std::function<void()> call)
        : QEvent(eventType())
        , m_target(target)
        , m_call(std::move(call)) {}
    void run() {
        if (m_target)
            m_call();
    }

private:
    QPointer<QObject> m_target;
    std::function<void()> m_call;
};

/// The receiver of those events on one thread; made the first time a thread is posted to.
class QueuedCallReceiver : public QObject {
public:
    bool event(QEvent* e) override {
#ifdef BRIVO_TSAN_ANNOTATE
        __tsan_acquire(e); // before the event is read at all; nothing for events not ours
#endif
        if (e->type() != QueuedCallEvent::eventType())
            return QObject::event(e);
        static_cast<QueuedCallEvent*>(e)->run();
        return true;
    }
};

QueuedCallReceiver* queuedCallReceiver(QThread* thread);

/// Tells a blockingCall's caller that the call ran or was dropped: the last copy of what the
/// queued call holds goes either way.
struct BlockingCallDone {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
};
struct BlockingCallSignal {
    explicit BlockingCallSignal(std::shared_ptr<BlockingCallDone> s)
        : state(std::move(s)) {}
    BlockingCallSignal(const BlockingCallSignal&) = delete;
    BlockingCallSignal& operator=(const BlockingCallSignal&) = delete;
    std::shared_ptr<BlockingCallDone> state;
    ~BlockingCallSignal() {
        std::lock_guard lock(state->mutex);
        state->done = true;
        state->changed.notify_all();
    }
};
/// Posts event to receiver, the hand-off told to ThreadSanitizer.
void postQueuedCall(QObject* receiver, QEvent* event);
} // namespace detail

/// Runs call on target's thread from its event loop, unless target is gone by then. Calls to the
/// objects of one thread run in the order they were made, as queued invokeMethod calls do.
template <typename F>
void queuedCall(QObject* target, F&& call) {
    auto* event = new detail::QueuedCallEvent(target, std::function<void()>(std::forward<F>(call)));
    detail::postQueuedCall(detail::queuedCallReceiver(target->thread()), event);
}

/// Runs call on target's thread and returns once it has run there, or once target or its thread
/// is gone first (at once when that is this thread; at once and without the call when that thread
/// does not run, where a BlockingQueuedConnection would wait for ever). The other thread must not
/// be waiting for this one. Unlike a BlockingQueuedConnection's, the wait is one ThreadSanitizer
/// sees.
template <typename F>
void blockingCall(QObject* target, F&& call) {
    QThread* thread = target->thread();
    if (thread == QThread::currentThread()) {
        call();
        return;
    }
    if (!thread->isRunning())
        return;
    auto state = std::make_shared<detail::BlockingCallDone>();
    auto signal = std::make_shared<detail::BlockingCallSignal>(state);
    queuedCall(target, [signal, &call]() mutable {
        call();
        signal.reset();
    });
    signal.reset();
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return state->done; });
}

/// Captured last by a slot that runs on the sender's thread (a direct connection from a capture
/// thread) while its connection is made and dropped on the receiver's: Qt publishes the slot to
/// the sender's thread under its own lock and keeps it until a call under way returns through its
/// own counts, neither of which ThreadSanitizer sees, so the slot's captures would look unordered
/// with its calls. A slot starts with `const auto held = fence.enter();`: its captures are then
/// made before its calls and go after them.
class SlotFence {
public:
    SlotFence() { published(); }
    SlotFence(const SlotFence&) { published(); } // each copy a fence of its own: the slot keeps one
    SlotFence& operator=(const SlotFence&) { return *this; }
    ~SlotFence() {
#ifdef BRIVO_TSAN_ANNOTATE
        __tsan_acquire(this);
#endif
    }
    class Held {
    public:
        explicit Held(const SlotFence* fence)
            : m_fence(fence) {}
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held() {
#ifdef BRIVO_TSAN_ANNOTATE
            __tsan_release(const_cast<SlotFence*>(m_fence));
#endif
        }

    private:
        [[maybe_unused]] const SlotFence* m_fence;
    };
    [[nodiscard]] Held enter() const {
#ifdef BRIVO_TSAN_ANNOTATE
        __tsan_acquire(const_cast<SlotFence*>(this));
#endif
        return Held(this);
    }

private:
    void published() {
#ifdef BRIVO_TSAN_ANNOTATE
        __tsan_release(this);
#endif
    }
};

/// Ends thread's event loop and waits for the thread to finish; what it did until then is ordered
/// before what follows, as ThreadSanitizer sees it too. For a thread running QThread::exec.
void quitAndWait(QThread& thread);
/// quitAndWait in two halves, to end several threads at once: quitSoon asks, waitForEnd waits.
void quitSoon(QThread& thread);
void waitForEnd(QThread& thread);

/// Runs call on one of the pool's threads (the pool's queue is a hand-off ThreadSanitizer sees).
template <typename F>
void pooledCall(WorkerPool& pool, F&& call) {
    pool.start(std::function<void()>(std::forward<F>(call)));
}

} // namespace brivo
