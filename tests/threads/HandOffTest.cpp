// The thread hand-offs of src/support: what runs where, in which order, and that no wait is left
// hanging when the other side goes.
#include "support/QueuedCall.h"
#include "support/WorkerPool.h"

#include "TestSupport.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>

using brivo::test::waitFor;

namespace {

struct Worker {
    Worker() {
        object->moveToThread(&thread);
        thread.start();
    }
    ~Worker() {
        brivo::quitAndWait(thread);
        delete object; // its thread has ended
    }
    QThread thread;
    QObject* object = new QObject;
};

TEST(HandOff, QueuedCallsRunOnTheTargetsThreadInOrder) {
    Worker w;
    std::vector<int> order;
    QThread* ranOn = nullptr;
    for (int i = 0; i < 100; ++i)
        brivo::queuedCall(w.object, [&order, &ranOn, i] {
            order.push_back(i);
            ranOn = QThread::currentThread();
        });
    brivo::blockingCall(w.object, [] {});
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(ranOn, &w.thread);
}

TEST(HandOff, BlockingCallReturnsWhatRanAndDoesNotWaitForAThreadThatEnded) {
    Worker w;
    int answer = 0;
    brivo::blockingCall(w.object, [&] { answer = QThread::currentThread() == &w.thread ? 42 : -1; });
    EXPECT_EQ(answer, 42);

    // A thread that ended runs nothing more: the call is not awaited for ever.
    brivo::quitAndWait(w.thread);
    bool ran = false;
    brivo::blockingCall(w.object, [&] { ran = true; });
    EXPECT_FALSE(ran);

    // On its own thread it runs at once.
    QObject here;
    bool now = false;
    brivo::blockingCall(&here, [&] { now = true; });
    EXPECT_TRUE(now);
}

TEST(HandOff, QuitAndWaitEndsARunningThreadAndPassesOverANeverStartedOne) {
    QThread never;
    brivo::quitAndWait(never); // returns at once
    QThread running;
    running.start();
    ASSERT_TRUE(waitFor([&] { return running.isRunning(); }));
    int seen = 0;
    QObject* o = new QObject;
    o->moveToThread(&running);
    brivo::queuedCall(o, [&seen, o] {
        seen = 7;
        delete o;
    });
    brivo::quitAndWait(running);
    EXPECT_TRUE(running.isFinished());
    EXPECT_EQ(seen, 7); // what the thread did is ours to read
}

TEST(HandOff, WorkerPoolRunsEverythingOnAtMostItsThreadsAndWaitsForIt) {
    std::atomic<int> done = 0, running = 0, most = 0;
    std::mutex m;
    std::set<std::thread::id> threads;
    {
        brivo::WorkerPool pool(3);
        for (int i = 0; i < 60; ++i)
            pool.start([&] {
                const int now = ++running;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                QThread::usleep(500);
                {
                    std::lock_guard lock(m);
                    threads.insert(std::this_thread::get_id());
                }
                --running;
                ++done;
            });
        pool.waitForDone();
        EXPECT_EQ(done.load(), 60);
        for (int i = 0; i < 20; ++i)
            pool.start([&] { ++done; });
    } // the destructor waits for the queue too
    EXPECT_EQ(done.load(), 80);
    EXPECT_LE(most.load(), 3);
    EXPECT_LE(threads.size(), 3u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

} // namespace
