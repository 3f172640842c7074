#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include "support/WorkerPool.h"

#include <functional>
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

/// Ends thread's event loop and waits for the thread to finish; what it did until then is ordered
/// before what follows, as ThreadSanitizer sees it too. For a thread running QThread::exec.
void quitAndWait(QThread& thread);

/// Runs call on one of the pool's threads (the pool's queue is a hand-off ThreadSanitizer sees).
template <typename F>
void pooledCall(WorkerPool& pool, F&& call) {
    pool.start(std::function<void()>(std::forward<F>(call)));
}

} // namespace brivo
