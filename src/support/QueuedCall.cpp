#include "support/QueuedCall.h"

#include <QHash>
#include <QThread>

#include <mutex>

namespace brivo::detail {

QueuedCallReceiver* queuedCallReceiver(QThread* thread) {
    // A std::mutex, not a QMutex: ThreadSanitizer sees a QMutex only while nobody waits for it.
    // Neither is ever destroyed: a thread that outlives main() still finishes through them.
    static std::mutex& mutex = *new std::mutex;
    static auto& receivers = *new QHash<QThread*, QueuedCallReceiver*>;
    std::lock_guard lock(mutex);
    if (QueuedCallReceiver* r = receivers.value(thread))
        return r;
    auto* r = new QueuedCallReceiver;
    r->moveToThread(thread);
    receivers.insert(thread, r);
    // Goes with its thread, from that thread, as the last thing it does.
    QObject::connect(
        thread, &QThread::finished, r,
        [thread, r] {
            {
                std::lock_guard lock(mutex);
                receivers.remove(thread);
            }
            delete r;
#ifdef BRIVO_TSAN_ANNOTATE
            __tsan_release(thread); // acquired by quitAndWait
#endif
        },
        Qt::DirectConnection);
    // A thread that never ran goes without finishing: its entry must not outlive it.
    QObject::connect(
        thread, &QObject::destroyed, r,
        [thread, r] {
            {
                std::lock_guard lock(mutex);
                receivers.remove(thread);
            }
            delete r;
        },
        Qt::DirectConnection);
    return r;
}

void postQueuedCall(QObject* receiver, QEvent* event) {
#ifdef BRIVO_TSAN_ANNOTATE
    __tsan_release(event);
    // The receiving thread's event list is Qt's, behind a lock inside libQt6Core that the
    // sanitizer does not see: what postEvent does to it here would be reported against that
    // thread's own posts. Only this call's accesses are left out; the event is released above.
    __tsan_ignore_thread_begin();
#endif
    QCoreApplication::postEvent(receiver, event);
#ifdef BRIVO_TSAN_ANNOTATE
    __tsan_ignore_thread_end();
#endif
}

} // namespace brivo::detail

namespace brivo {

void quitAndWait(QThread& thread) {
    quitSoon(thread);
    waitForEnd(thread);
}

void quitSoon(QThread& thread) {
    if (!thread.isRunning())
        return;
    // Quit from inside: a quit from here writes to the thread's wake-up descriptor, which the
    // thread may be closing as it ends, and which ThreadSanitizer cannot see it wait for.
    QObject* r = detail::queuedCallReceiver(&thread);
    detail::postQueuedCall(r, new detail::QueuedCallEvent(r, [] { QThread::currentThread()->quit(); }));
}

void waitForEnd(QThread& thread) {
    thread.wait();
#ifdef BRIVO_TSAN_ANNOTATE
    __tsan_acquire(&thread);
#endif
}

} // namespace brivo
