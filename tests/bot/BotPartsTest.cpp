/*
 * Checks the parts of the bot that run without a server: per-thread client singletons, the latency
 * histogram and the command line parser. The singleton test runs a second client on its own thread
 * and compares what each side sees. The histogram and parser tests feed known values and lines and
 * check the figures that come back. In debug builds a death test also covers a thread that was
 * never registered as a client.
 */
#include "BotOptions.h"
#include "LatencyHistogram.h"

#include "chat/client/Options.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "util/Singleton.h"

#include <gtest/gtest.h>
#include <thread>

using namespace brivo;
using namespace brivo::bot;

TEST(BotSessionThreads, EachThreadHasItsOwnClientSingletons) {
    Options::getInstance()->setUserId(7);
    LoginManager* mainLogin = LoginManager::getInstance();
    // These locals carry the other thread's results out. The pointers are only compared after the
    // thread ends, because its instances are gone by then.
    LoginManager* otherLogin = nullptr;
    ServerEventsManager* otherEvents = nullptr;
    qint32 otherUserId = -1;
    std::thread t([&] {
        // Registration has to come before the first getInstance() on this thread; a debug build
        // aborts otherwise.
        Singletons::registerClientThread();
        otherLogin = LoginManager::getInstance();
        otherEvents = ServerEventsManager::getInstance();
        otherUserId = Options::getInstance()->userId();
        // Writes 9 while the main thread holds 7, so a shared Options would show up in the last
        // user id check.
        Options::getInstance()->setUserId(9);
        // Ends this thread's instances only.
        Singletons::resetAll();
    });
    // The join must come before the checks: it orders the thread's writes before the reads below.
    t.join();
    EXPECT_NE(otherLogin, mainLogin);
    EXPECT_NE(otherEvents, ServerEventsManager::getInstance());
    EXPECT_NE(otherUserId, 7);
    EXPECT_EQ(LoginManager::getInstance(), mainLogin);
    EXPECT_EQ(Options::getInstance()->userId(), 7);
    Singletons::resetAll();
}

TEST(BotLatencyHistogram, QuantilesKeepTheirBucketPrecision) {
    LatencyHistogram h;
    EXPECT_EQ(h.quantileUs(0.5), 0);
    // One sample per millisecond from 1 to 1000, stored in microseconds, so rank n of the sorted
    // samples is simply n ms.
    for (int ms = 1; ms <= 1000; ++ms)
        h.add(qint64(ms) * 1000);
    h.add(90'000'000); // beyond the last bucket: only the maximum keeps it
    EXPECT_EQ(h.count(), 1001u);
    EXPECT_NEAR(double(h.quantileUs(0.5)), 501'000, 1000); // rank 501 of 1001, within its 1 ms bucket
    // 0.99 of 1001 samples is 990.99, so rank 991 answers, which is the 991 ms sample.
    EXPECT_NEAR(double(h.quantileUs(0.99)), 991'000, 1000);
    EXPECT_EQ(h.maxUs(), 90'000'000);
    LatencyHistogram fine;
    fine.add(15);
    // A negative sample must not disturb the top quantile, which stays exactly 15 at this small
    // scale.
    fine.add(-3);
    EXPECT_EQ(fine.quantileUs(1.0), 15);
}

TEST(BotCommandLine, ParsesTheScenarioFormsAndRefusesBadLines) {
    struct Case {
        QStringList args;
        bool ok;
        // A fragment the message must contain, so the wording around it can change.
        QString error;
    };
    const QString url = QStringLiteral("rtmp://127.0.0.1:1935/brivo");
    const Case cases[] = {
        {{"chat", "--url", url, "--sessions", "5", "--rate", "2.5", "--seconds", "3", "--rooms", "2",
          "--json", "out.json"},
         true,
         {}},
        {{"reconnect", "--url", url, "--sessions", "20", "--cuts", "100"}, true, {}},
        {{"churn", "--url", url, "--sessions", "3", "--seconds", "4"}, true, {}},
        {{"media", "--url", url, "--publishers", "2", "--players", "4", "--seconds", "10"}, true, {}},
        {{"media", "--url", url, "--publishers", "0"}, false, "at least 1"},
        {{"media", "--url", url, "--sessions", "4"}, false, "sessions"}, // publishers and players
        {{"dance", "--url", url}, false, "unknown scenario"},
        {{"chat", "--sessions", "3"}, false, "--url"},
        {{"chat", "--url", "http://x/brivo"}, false, "--url"},
        {{"chat", "--url", url, "--sessions", "0"}, false, "at least 1"},
        {{"chat", "--url", url, "--rate", "fast"}, false, "--rate"},
        {{"chat", "--url", url, "--cuts", "3"}, false, "cuts"}, // only reconnect cuts
        {{"chat", "--url", url, "--accounts", "user"}, false, "--password"},
    };
    for (const Case& c : cases) {
        // Fresh options for each row, so nothing parsed from one line can help the next.
        BotOptions o;
        QString help, error;
        EXPECT_EQ(BotOptions::parse(c.args, &o, &help, &error), c.ok) << c.args.join(' ').toStdString();
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
    // The same object goes through all the parses below, so each expected value must hold even
    // after earlier lines have filled it.
    BotOptions o;
    QString help, error;
    ASSERT_TRUE(BotOptions::parse({"chat", "--url", url, "--sessions", "5", "--rate", "2.5", "--rooms", "2"},
                                  &o, &help, &error));
    EXPECT_EQ(o.sessions, 5);
    EXPECT_DOUBLE_EQ(o.rate, 2.5);
    EXPECT_EQ(o.rooms, 2);
    ASSERT_TRUE(BotOptions::parse({"reconnect", "--url", url, "--sessions", "20", "--cuts", "100"}, &o, &help,
                                  &error));
    EXPECT_EQ(o.cuts, 100);
    // No --seconds was given here, so the run length is the parser's own choice for 100 cuts.
    EXPECT_GE(o.seconds, 20);
    ASSERT_TRUE(
        BotOptions::parse({"media", "--url", url, "--publishers", "2", "--players", "4"}, &o, &help, &error));
    EXPECT_EQ(o.scenario, BotOptions::Scenario::Media);
    // Media takes no --sessions; the total is 2 publishers plus 4 players.
    EXPECT_EQ(o.sessions, 6);
    EXPECT_EQ(o.publishers, 2);
    EXPECT_FALSE(o.lateJoin);
    EXPECT_EQ(o.toggleMicEverySeconds, 0);
    ASSERT_TRUE(
        BotOptions::parse({"media", "--url", url, "--toggle-mic-every", "2.5", "--cuts", "8", "--late-join"},
                          &o, &help, &error));
    EXPECT_DOUBLE_EQ(o.toggleMicEverySeconds, 2.5);
    EXPECT_EQ(o.cuts, 8);
    EXPECT_TRUE(o.lateJoin);
    // Help succeeds without the otherwise required --url.
    ASSERT_TRUE(BotOptions::parse({"reconnect", "--help"}, &o, &help, &error));
    EXPECT_TRUE(help.contains("--cuts")) << help.toStdString();
}

#ifndef QT_NO_DEBUG
// A thread that runs no client (a codec or I/O thread) asking for a client singleton would get a
// fresh, empty copy of its own: debug builds stop there, naming the type.
TEST(BotSessionThreadsDeathTest, ASingletonMadeOnAThreadWithoutAClientAborts) {
    // The threadsafe style runs the test afresh in a child process, which suits a body that starts
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread t([] { Options::getInstance(); });
            t.join();
        },
        "Options.*runs no client");
}
#endif
