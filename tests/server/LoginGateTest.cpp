// Password checks off the socket thread, in-flight limits and the delays after failures.
#include "server/LoginGate.h"
#include "TestSupport.h"
#include "server/storage/PasswordHash.h"

#include <QThread>
#include <gtest/gtest.h>

using brivo::server::LoginGate;
using brivo::server::PasswordHash;
using brivo::server::ServerLimits;
using brivo::test::waitFor;

namespace {

// A LoginGate on a clock that moves only when a test moves it, so delays of seconds cost no real
// time. The gate's clock callback reads this object through its pointer, so a fixture has to stay
// where it was built. stored is made from digest and must stay declared after it.
struct GateFixture {
    QDateTime clock = QDateTime::currentDateTimeUtc();
    ServerLimits limits;
    std::unique_ptr<LoginGate> gate;
    const QString digest = PasswordHash::clientDigest(QStringLiteral("right"));
    const QString stored = PasswordHash::make(digest, 1000);

    explicit GateFixture(int freeFailures = 2) {
        limits.loginsInFlight = 2;
        limits.loginFreeFailures = freeFailures;
        limits.loginAddressMaxDelaySeconds = 60;
        limits.loginAccountMaxDelayMs = 5000;
        gate = std::make_unique<LoginGate>(limits, [this] { return clock; });
    }
    /// Runs one check to its end, moving the clock past the account's delay; the outcome.
    bool checkOnce(const QString& secret, quint64 connection = 1, const QString& address = "10.0.0.1",
                   const QString& account = "alice") {
        std::optional<bool> outcome;
        // Read before the check, because its answer may raise the delay, and the clock has to move
        // by the delay this check was given.
        const int delay = gate->accountDelayMs(account);
        gate->check(connection, address, account, stored, PasswordHash::clientDigest(secret),
                    [&](bool ok) { outcome = ok; });
        advance(delay);
        EXPECT_TRUE(waitFor([&] { return outcome.has_value(); }));
        return outcome.value_or(false);
    }
    // Moves the clock first and tells the gate second, so that the gate sees the new time when it
    // looks for checks whose delay has ended. Tests with nothing waiting set the clock directly.
    void advance(qint64 ms) {
        clock = clock.addMSecs(ms);
        gate->clockAdvanced();
    }
};

TEST(LoginGate, ChecksRunOffTheCallingThreadAndAnswerOnIt) {
    GateFixture f;
    const QThread* caller = QThread::currentThread();
    const QThread* answeredOn = nullptr;
    bool ok = false;
    f.gate->check(1, "10.0.0.1", "alice", f.stored, f.digest, [&](bool r) {
        ok = r;
        answeredOn = QThread::currentThread();
    });
    EXPECT_EQ(answeredOn, nullptr); // not answered before the pool ran it
    ASSERT_TRUE(waitFor([&] { return answeredOn != nullptr; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(answeredOn, caller);
    EXPECT_FALSE(f.checkOnce("wrong"));
}

TEST(LoginGate, AConnectionHasOnlyAFewChecksRunning) {
    GateFixture f;
    int answers = 0;
    for (int i = 0; i < 2; ++i) {
        // admit returns the text of a refusal, or nothing when the login may go on, so false means
        // admitted. The limit is 2 here: both of these fit and the third is refused.
        ASSERT_FALSE(f.gate->admit(7, "10.0.0.1"));
        f.gate->check(7, "10.0.0.1", "alice", f.stored, f.digest, [&](bool) { ++answers; });
    }
    const auto refusal = f.gate->admit(7, "10.0.0.1");
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->contains("Too many logins at once"));
    EXPECT_FALSE(f.gate->admit(8, "10.0.0.2")); // others are not held back
    ASSERT_TRUE(waitFor([&] { return answers == 2; }));
    // Answered checks no longer count against the connection.
    EXPECT_FALSE(f.gate->admit(7, "10.0.0.1"));
}

TEST(LoginGate, AnswersForAClosedConnectionAreDropped) {
    GateFixture f;
    bool answered = false;
    f.gate->check(3, "10.0.0.1", "alice", f.stored, f.digest, [&](bool) { answered = true; });
    f.gate->connectionClosed(3);
    f.checkOnce("right", 4); // the pool has run the first check too by now
    EXPECT_FALSE(answered);
}

TEST(LoginGate, FailuresSlowTheAddressDownAndDelayTheAccountWithoutLockingIt) {
    GateFixture f(2);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(f.checkOnce("wrong"));
    EXPECT_FALSE(f.gate->admit(1, "10.0.0.1")); // the free failures cost nothing
    EXPECT_EQ(f.gate->accountDelayMs("alice"), 0);

    // The third failure, with two free ones, is the first that costs something: 1 second for the
    // address and 250 ms for the account.
    EXPECT_FALSE(f.checkOnce("wrong"));
    const auto refused = f.gate->admit(1, "10.0.0.1");
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, "Too many failed logins. Try again in 1 seconds.");
    EXPECT_FALSE(f.gate->admit(1, "10.0.0.9")); // other addresses are not refused
    EXPECT_EQ(f.gate->accountDelayMs("alice"), 250);

    // Each further failure doubles the wait, up to its cap.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(f.checkOnce("wrong"));
    // Thirteen failures by now, eleven beyond the free two. The address goes 1, 2, 4, 8, 16, 32
    // and stops at 60 instead of 64; the account goes from 250 to 4000 and stops at 5000 instead
    // of 8000. checkOnce does not ask admit, so the loop goes on while the address is refused.
    EXPECT_EQ(f.gate->addressWaitSeconds("10.0.0.1"), 60);
    EXPECT_EQ(f.gate->accountDelayMs("alice"), 5000);
    f.clock = f.clock.addSecs(61);
    EXPECT_FALSE(f.gate->admit(1, "10.0.0.1"));

    // The account is only delayed: its owner still gets in, and that clears both.
    EXPECT_TRUE(f.checkOnce("right", 2, "10.0.0.9"));
    EXPECT_EQ(f.gate->accountDelayMs("alice"), 0);
    EXPECT_EQ(f.gate->addressWaitSeconds("10.0.0.9"), 0);

    // Failures long past are forgotten.
    for (int i = 0; i < 4; ++i)
        f.checkOnce("wrong", 1, "10.0.0.5", "bob");
    f.clock = f.clock.addSecs(16 * 60);
    EXPECT_EQ(f.gate->accountDelayMs("bob"), 0);
    // Were the four old failures still counted, this fifth one would bring a delay of 1000 ms.
    // Counted afresh, it is the first of two free ones.
    EXPECT_FALSE(f.checkOnce("wrong", 1, "10.0.0.5", "bob"));
    EXPECT_EQ(f.gate->accountDelayMs("bob"), 0);
}

TEST(LoginGate, AnAccountsDelayRunsOnTheClockAndEndsWithItsConnection) {
    GateFixture f(0);
    EXPECT_FALSE(f.checkOnce("wrong"));
    EXPECT_FALSE(f.checkOnce("wrong"));
    // Without free failures the first costs 250 ms and the second doubles it.
    ASSERT_EQ(f.gate->accountDelayMs("alice"), 500);
    std::optional<bool> outcome;
    f.gate->check(2, "10.0.0.9", "alice", f.stored, f.digest, [&](bool ok) { outcome = ok; });
    f.gate->check(3, "10.0.0.9", "alice", f.stored, f.digest, [&](bool) { ADD_FAILURE() << "closed"; });
    f.gate->connectionClosed(3);
    // The closed connection's check still waits out its delay, but its callback fails the test if
    // it is ever called.
    EXPECT_EQ(f.gate->waitingChecks(), 2);
    f.advance(499);
    EXPECT_EQ(f.gate->waitingChecks(), 2); // not yet started, however long the test takes
    f.advance(1);
    EXPECT_EQ(f.gate->waitingChecks(), 0);
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
}

} // namespace
