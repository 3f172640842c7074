/*
 * Drives the connection owner through connecting, loss and reconnection with fake connections and
 * a clock moved by hand, so back-off waits and ping limits pass without real waiting. A test plays
 * the server by calling succeed(), fail() or drop() on the newest fake and then advances the
 * clock. A reconnection makes a new fake, so last() means another object afterwards and its lists
 * start empty. Calls made before succeed() wait in m_held and move to m_sent. Some tests add the
 * login manager, the call hold, the event manager or the banner on top of the same connection.
 */
#include "ClientTestSupport.h"

#include "chat/client/Options.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/ReloginCallHold.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/service/red5/BaseRed5Service.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "chat/client/service/red5/GroupsRed5Service.h"
#include "util/TimeSource.h"
#include "views/support/ConnectionBanner.h"

#include <QSet>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace brivo;
using brivo::test::FakeCommandConnection;

namespace {

class ConnectionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset clears the connection factory, so it has to run before install().
        test::resetClientCore();
        FakeCommandConnection::install();
    }
    void TearDown() override { test::resetClientCore(); }

    // Looked up on each use because a reset inside a test replaces the instance; a stored pointer
    // would dangle.
    Red5CommandNetConnectionManager* manager() { return Red5CommandNetConnectionManager::getInstance(); }
    QList<QPointer<FakeCommandConnection>>& made() { return FakeCommandConnection::made(); }
    // Needs at least one connection made. The result is null if the newest fake has already been
    // deleted.
    FakeCommandConnection* last() { return made().last(); }

    // 12:00:00.123 so the millisecond part of "now" is visible.
    ManualTimeSource clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0, 123), Qt::UTC)};
};

// The attempt after a loss comes between four fifths of the back-off step and the step itself.
void expectAttemptWithin(ManualTimeSource& clock, qint32 step, const std::function<qsizetype()>& count) {
    // For a step of 1000 the earliest moment is 800: the clock moves 799 ms and nothing may
    // happen, then 201 ms more, reaching exactly 1000, by which one new connection must exist. The
    // two advances add up to the step, so consecutive calls do not drift.
    const qsizetype before = count();
    const qint32 earliest = step - step / 5;
    clock.advance(earliest - 1);
    EXPECT_EQ(count(), before) << "attempt too early for a step of " << step;
    clock.advance(step - earliest + 1);
    EXPECT_EQ(count(), before + 1) << "no attempt within a step of " << step;
}

TEST_F(ConnectionManagerTest, DelaysDoubleOnEveryLossAndFallBackAfterSuccess) {
    QSignalSpy connectedSpy(manager(), &Red5CommandNetConnectionManager::connected);
    QSignalSpy disconnectedSpy(manager(), &Red5CommandNetConnectionManager::disconnected);
    QSignalSpy reconnectingSpy(manager(), &Red5CommandNetConnectionManager::reconnecting);
    manager()->initialize();
    ASSERT_EQ(made().size(), 1);
    EXPECT_EQ(last()->m_url, Options::getInstance()->realtimeRed5());
    const auto count = [this] {
        return made().size();
    };

    // Each fail() ends the attempt made by the previous round, so three losses in a row walk
    // through the doubled steps.
    for (qint32 step : {1000, 2000, 4000}) {
        last()->fail();
        EXPECT_GT(manager()->msecsToReconnect(), 0);
        expectAttemptWithin(clock, step, count);
        EXPECT_EQ(manager()->msecsToReconnect(), -1) << "nothing waits while an attempt runs";
    }
    EXPECT_EQ(disconnectedSpy.count(), 3);
    EXPECT_EQ(reconnectingSpy.count(), 3);

    last()->succeed();
    EXPECT_EQ(connectedSpy.count(), 1);
    // Without the success the next step would have been 8000; the connection brings it back to the
    // first one.
    EXPECT_EQ(manager()->connectionDelay(), 1000);
    last()->drop();
    expectAttemptWithin(clock, 1000, count);
}

TEST_F(ConnectionManagerTest, BackOffStopsAtThirtySecondsAndRetryNowSkipsTheWait) {
    manager()->initialize();
    const auto count = [this] {
        return made().size();
    };
    // Doubling 16000 would give 32000, so the sixth step is where the limit of 30000 shows. The
    // two repeats prove that it stays there.
    for (qint32 step : {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}) {
        last()->fail();
        expectAttemptWithin(clock, step, count);
    }
    // Jitter: the waits of many losses are not all the same.
    QSet<qint64> waits;
    // At the limit a wait lies between 30000 - 6000 = 24000 and 30000. retryNow() starts the
    // attempt without moving the clock, so the next fail() has a connection to act on.
    for (int i = 0; i < 20; ++i) {
        last()->fail();
        waits.insert(manager()->msecsToReconnect());
        EXPECT_GE(manager()->msecsToReconnect(), 24000);
        EXPECT_LE(manager()->msecsToReconnect(), 30000);
        manager()->retryNow();
    }
    EXPECT_GT(waits.size(), 1);
    // The 9 are the first connection and the eight attempts of the loop above; the 20 come from
    // retryNow().
    EXPECT_EQ(made().size(), 9 + 20) << "each retry opened one connection at once";
    manager()->retryNow(); // nothing waits: no second connection
    EXPECT_EQ(made().size(), 29);
}

TEST_F(ConnectionManagerTest, LossClosesAndDropsTheConnectionAndSetsRelogin) {
    manager()->initialize();
    // Guarded, because the manager lets go of this connection after the loss and it may be deleted
    // while the test still refers to it.
    QPointer<FakeCommandConnection> first = last();
    first->succeed();
    EXPECT_FALSE(manager()->isDisconnected());
    EXPECT_FALSE(Options::getInstance()->relogin());

    QSignalSpy disconnectedSpy(manager(), &Red5CommandNetConnectionManager::disconnected);
    first->drop();
    EXPECT_TRUE(Options::getInstance()->relogin());
    // The loss is reported by a signal of the connection itself, so the object has to outlive the
    // handler; it is still readable here, closed exactly once.
    EXPECT_EQ(first->m_closeCount, 1);
    EXPECT_EQ(manager()->currentConnection(), nullptr);
    EXPECT_TRUE(manager()->isDisconnected());
    EXPECT_EQ(disconnectedSpy.count(), 1);
    // The dropped connection's own later reports are not handled again.
    if (first)
        first->drop();
    EXPECT_EQ(disconnectedSpy.count(), 1);
}

TEST_F(ConnectionManagerTest, PendingReconnectionIsSkippedWhenACallOpenedAConnection) {
    manager()->initialize();
    // The manager is now waiting out its first back-off step, with no usable connection.
    last()->fail();
    // A call during the wait opens a connection at once...
    GroupsRed5Service().getGroups();
    ASSERT_EQ(made().size(), 2);
    // ...and the reconnection timer does not open a second one.
    clock.advance(1000);
    EXPECT_EQ(made().size(), 2);
    // The new connection has not succeeded yet, so the call is held on it and not lost.
    EXPECT_EQ(last()->m_held.size(), 1);
}

TEST_F(ConnectionManagerTest, CallBeforeConnectIsDeliveredAfterWithOneArrayArgument) {
    manager()->initialize();
    QVariant result;
    int results = 0;
    // The service object is a temporary that is gone at the end of this statement, while the reply
    // comes much later. The callback must therefore travel with the call, and the variables it
    // writes must outlive the reply.
    DataRed5Service([&](const QVariant& r) {
        result = r;
        ++results;
    }).getStartupSettings(QVariant());
    GroupsRed5Service().getGroups();
    EXPECT_TRUE(last()->m_sent.isEmpty());

    last()->succeed();
    const auto startup = last()->sent(QStringLiteral("DataService.getStartupSettings"));
    ASSERT_EQ(startup.size(), 1);
    ASSERT_EQ(startup[0].args.size(), 1);
    // The values are wrapped: the call has one argument, an array, and that array holds the single
    // value.
    EXPECT_EQ(startup[0].args[0].toList().size(), 1);
    EXPECT_FALSE(startup[0].args[0].toList()[0].isValid()); // null ban token

    // A call without values carries one empty array.
    const auto groups = last()->sent(QStringLiteral("GroupsService.getGroups"));
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups[0].args.size(), 1);
    EXPECT_EQ(groups[0].args[0].typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(groups[0].args[0].toList().isEmpty());

    // Plays the server's reply by invoking the callback recorded with the call.
    startup[0].onResult(QVariantMap{{QStringLiteral("banned"), false}});
    EXPECT_EQ(results, 1);
    EXPECT_EQ(result.toMap().value(QStringLiteral("banned")), QVariant(false));
    // No callback given: the result is dropped.
    EXPECT_FALSE(groups[0].onResult);
}

TEST_F(ConnectionManagerTest, PingHasNoArgumentAndDataPingRunsOnlyWhileConnected) {
    manager()->initialize();
    // One full ping interval passes before the connection succeeds.
    clock.advance(3000);
    EXPECT_TRUE(last()->sent(QStringLiteral("ping")).isEmpty());
    EXPECT_TRUE(last()->m_held.isEmpty()) << "pings are not queued while connecting";

    last()->succeed();
    clock.advance(3000);
    auto pings = last()->sent(QStringLiteral("ping"));
    ASSERT_EQ(pings.size(), 1);
    EXPECT_TRUE(pings[0].args.isEmpty()) << "ping must carry no argument at all";
    ASSERT_TRUE(pings[0].onResult) << "the answer shows the server is alive";
    pings[0].onResult(QVariant());

    for (int i = 0; i < 4; ++i) { // answered pings keep the connection
        clock.advance(3000);
        last()->sent(QStringLiteral("ping")).last().onResult(QVariant());
    }
    EXPECT_EQ(made().size(), 1);
    auto dataPings = last()->sent(QStringLiteral("DataService.ping"));
    // Five pings went out in the 15 s since the connection succeeded, but one data ping.
    ASSERT_EQ(dataPings.size(), 1);
    const QVariantList values = dataPings[0].args.value(0).toList();
    ASSERT_EQ(values.size(), 1);
    // The value is the millisecond part of the current time. The clock starts at 12:00:00.123 and
    // has moved by whole seconds, so it is still 123.
    EXPECT_EQ(values[0].toInt(), 123);

    last()->drop();
    // 1000 ms is the longest the first back-off step can last, so the second attempt has certainly
    // begun.
    clock.advance(1000);
    ASSERT_EQ(made().size(), 2);
    clock.advance(60000); // still connecting: no data pings
    EXPECT_TRUE(last()->sent(QStringLiteral("DataService.ping")).isEmpty());
    EXPECT_TRUE(last()->m_held.isEmpty());

    last()->succeed();
    for (int i = 0; i < 5; ++i) {
        clock.advance(3000);
        last()->sent(QStringLiteral("ping")).last().onResult(QVariant());
    }
    // The 3 s timer kept one handler across connections: five pings in 15 s, not ten.
    EXPECT_EQ(last()->sent(QStringLiteral("ping")).size(), 5);
    EXPECT_EQ(last()->sent(QStringLiteral("DataService.ping")).size(), 1);
}

TEST_F(ConnectionManagerTest, UnansweredPingsForTenSecondsCountAsALoss) {
    QSignalSpy disconnectedSpy(manager(), &Red5CommandNetConnectionManager::disconnected);
    manager()->initialize();
    // Kept separately because last() will mean the new connection once the manager has given this
    // one up.
    QPointer<FakeCommandConnection> hung = last();
    hung->succeed();
    clock.advance(3000); // answered at 3 s, then silence
    hung->m_answersPings = false;
    clock.advance(9000); // 12 s: 9 s without an answer
    EXPECT_EQ(disconnectedSpy.count(), 0);
    clock.advance(3000); // 15 s: 12 s without an answer
    EXPECT_EQ(disconnectedSpy.count(), 1);
    EXPECT_EQ(manager()->currentConnection(), nullptr);
    // By now the manager may have deleted the connection it dropped.
    if (hung) {
        EXPECT_EQ(hung->m_closeCount, 1);
    }
    EXPECT_TRUE(Options::getInstance()->relogin());
    // A silent server is treated like a reported loss, so the first back-off step applies here
    // too.
    clock.advance(1000);
    ASSERT_EQ(made().size(), 2) << "the reconnection starts";
    // A late answer of the old connection does not keep the new one alive.
    last()->succeed();
    EXPECT_EQ(disconnectedSpy.count(), 1);
}

TEST_F(ConnectionManagerTest, EveryConnectionRegistersTheServerInvokedMethodsAndOpensTheEventChannel) {
    manager()->initialize();
    last()->succeed();
    QStringList names;
    for (const auto& m : last()->m_methods) {
        names << m.first;
        // Calls the handler as the server would; it has to cope with an argument it does not use.
        m.second({QVariant(1)}); // answered with nothing, whatever the argument
    }
    // Sorted so that the order of registration does not matter.
    names.sort();
    EXPECT_EQ(names, (QStringList{"onBWCheck", "onBWDone", "onDisconnect", "onPlayStatus", "pong"}));
    EXPECT_EQ(last()->m_channelName, QStringLiteral("brivo"));
    EXPECT_TRUE(last()->m_channelPersistent);

    last()->drop();
    clock.advance(1000);
    last()->succeed();
    // The counter belongs to the fake, not to the manager, so 1 means that this second connection
    // opened its own channel.
    EXPECT_EQ(last()->m_channelsOpened, 1) << "a fresh channel on the new connection";
    EXPECT_EQ(last()->m_methods.size(), 5);
}

// One way to log in: `login` performs it, `method` is the call the server must see, and `expected`
// holds the values of the silent repeat. For the guest the call carries the name, the offset and
// the flag, three values against two in `expected`.
struct ReloginCase {
    const char* name;
    std::function<void()> login;
    QString method;
    QVariantList expected; ///< without the time-zone offset, which sits before the silent flag
};

TEST_F(ConnectionManagerTest, ReconnectionRepeatsTheLoginSilentlyOnlyWhileLoggedIn) {
    // The server is sent the hash, so the member case compares against that and not the typed
    // password.
    const QString pwHash = BaseRed5Service::passwordHash(QStringLiteral("s3cret"));
    const QList<ReloginCase> cases = {
        {"member",
         [] { LoginManager::getInstance()->loginBrivo("alice", "s3cret"); },
         "ChatClientService.loginBrivo",
         {"alice", pwHash, "true"}},
        {"guest",
         [] { LoginManager::getInstance()->loginGuest("bob"); },
         "ChatClientService.loginGuest",
         {"bob", "true"}},
        {"social",
         [] { LoginManager::getInstance()->loginSocial("fb-1", "carol", QString()); },
         "ChatClientService.loginSocial",
         {"fb-1", "carol", "", "true"}},
    };
    for (const ReloginCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset gives each case a new manager and forgets the login of the case before;
        // without it a logged-in state would carry over.
        test::resetClientCore();
        FakeCommandConnection::install();
        manager()->initialize();
        // Called while the connection is still being made, so the login is held and goes out on
        // succeed().
        c.login();
        last()->succeed();
        ASSERT_EQ(last()->sent(c.method).size(), 1);
        // The last value is the silent flag, sent as text: "false" for a login by the user, "true"
        // for the automatic repeat.
        EXPECT_EQ(last()->sent(c.method)[0].args[0].toList().last(), QVariant("false"));

        // Not yet logged in (no reply): a reconnection sends no login.
        last()->drop();
        clock.advance(1000);
        last()->succeed();
        EXPECT_TRUE(last()->sent(c.method).isEmpty());

        // Stands for the server's accepting reply; from here on a reconnection has a session to
        // restore.
        LoginManager::getInstance()->setLogged(true);
        last()->drop();
        clock.advance(1000);
        last()->succeed();
        const auto relogins = last()->sent(c.method);
        ASSERT_EQ(relogins.size(), 1);
        QVariantList values = relogins[0].args[0].toList();
        ASSERT_EQ(values.size(), c.expected.size() + 1);
        EXPECT_EQ(values[values.size() - 2].toInt(), BaseRed5Service::timezoneOffset());
        // The offset depends on the machine's time zone, so it is checked by itself and removed
        // before the fixed values are compared.
        values.removeAt(values.size() - 2);
        EXPECT_EQ(values, c.expected);
    }
}

TEST_F(ConnectionManagerTest, CallsWaitForTheSilentReloginToReturnToTheRoom) {
    const QString move = QStringLiteral("DataService.changeClientRoom");
    // Ends with the connection back and the silent re-login sent but unanswered, which is the
    // state in which other calls are held.
    auto lose = [this] {
        last()->drop();
        clock.advance(1000);
        last()->succeed();
    };
    manager()->initialize();
    LoginManager::getInstance()->loginGuest("bob");
    last()->succeed();
    Options::getInstance()->setAccessToken("old-token");
    Options::getInstance()->setUserId(5);
    LoginManager::getInstance()->setLogged(true);
    // The result is not used; the call makes sure the instance exists before the connection is
    // lost.
    RoomsManager::getInstance();

    // Made while away and while the re-login is out: held, while the session start's calls go.
    last()->drop();
    DataRed5Service().changeClientRoom(9, 3);
    clock.advance(1000);
    last()->succeed();
    DataRed5Service().changeClientRoom(9, 4);
    // The list of the new connection holds the login but neither move, so the hold lets the login
    // itself through.
    EXPECT_TRUE(last()->sent(move).isEmpty());
    EXPECT_EQ(last()->sent("ChatClientService.loginGuest").size(), 1);
    // Back in the room: sent in order, with the new session's token.
    Options::getInstance()->setAccessToken("new-token");
    emit RoomsManager::getInstance()->firstRoom();
    const auto sent = last()->sent(move);
    ASSERT_EQ(sent.size(), 2);
    // The first move was made while "old-token" was set, yet it goes out with the new one,
    // followed by the user id 5 and the two values of the call.
    EXPECT_EQ(sent[0].args[0].toList(), (QVariantList{"new-token", 5, 9, 3}));
    EXPECT_EQ(sent[1].args[0].toList().last(), 4);
    DataRed5Service().changeClientRoom(9, 5);
    EXPECT_EQ(last()->sent(move).size(), 3) << "nothing held once back";

    // No first room after the re-login's reply: sent after a while all the same.
    lose();
    DataRed5Service().changeClientRoom(9, 6);
    // A successful login alone does not release the calls; the room has to follow, or
    // RETURN_WAIT_MS has to pass.
    emit LoginManager::getInstance()->loginEventLoginSuccess(LoginEvent{});
    EXPECT_TRUE(last()->sent(move).isEmpty());
    clock.advance(ReloginCallHold::RETURN_WAIT_MS);
    EXPECT_EQ(last()->sent(move).size(), 1);

    // A refused re-login drops them: that session is over.
    lose();
    DataRed5Service().changeClientRoom(9, 7);
    emit LoginManager::getInstance()->loginEventLoginFailed("refused");
    // A first room after the refusal would release anything still held, so an empty list proves
    // that the move was discarded and not merely delayed.
    emit RoomsManager::getInstance()->firstRoom();
    EXPECT_TRUE(last()->sent(move).isEmpty());
    EXPECT_EQ(ReloginCallHold::getInstance()->heldCount(), 0);
}

TEST_F(ConnectionManagerTest, TheOwnerAnnouncesAndNeedsNeitherLoginNorEventManager) {
    QSignalSpy established(manager(), &Red5CommandNetConnectionManager::established);
    QSignalSpy events(manager(), &Red5CommandNetConnectionManager::eventReceived);
    manager()->initialize();
    last()->succeed();
    last()->pushEvent({{"type", "x"}});
    EXPECT_EQ(established.count(), 1);
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events.at(0).at(0).toMap().value("type"), "x");
    // hasInstance() is used because getInstance() would create the very object whose absence is
    // checked.
    EXPECT_FALSE(LoginManager::hasInstance());
    EXPECT_FALSE(ServerEventsManager::hasInstance());

    // The login manager restores the session before anything hears "connected".
    LoginManager::getInstance()->loginGuest("bob");
    LoginManager::getInstance()->setLogged(true);
    last()->drop();
    clock.advance(1000);
    QObject listener;
    // Starts at -1 so that a listener that was never called differs from one that found no login.
    qsizetype reloginsSeen = -1;
    QObject::connect(manager(), &Red5CommandNetConnectionManager::connected, &listener,
                     [&] { reloginsSeen = last()->sent("ChatClientService.loginGuest").size(); });
    last()->succeed();
    // The number is taken inside the signal: a re-login sent after `connected` would have given 0.
    EXPECT_EQ(reloginsSeen, 1);
}

TEST_F(ConnectionManagerTest, EventChannelDeliversReceiveEventToTheEventManager) {
    Options::getInstance()->setUserId(1);
    ChatClient::updateOrCreate(QVariantMap{{"id", 1}, {"login", "me"}});
    // The current user, client record and room are set up first, so that the event below has a
    // session and a room to belong to.
    RoomsManager::getInstance()->setCurrentRoom(QSharedPointer<ChatRoom>::create(QVariantMap{{"id", 7}}));
    manager()->initialize();
    last()->succeed();
    QObject subscriber;
    QStringList bodies;
    ServerEventsManager::getInstance()->subscribe("message.global.private", &subscriber,
                                                  [&](ServerEvent& e) { bodies << e.body().toString(); });
    const QVariantMap record{{"scope", 2}, {"type", "message.global.private"}, {"body", "hi"}, {"sender", 3}};
    last()->pushEvent(record); // nobody logged in yet: dropped
    LoginManager::getInstance()->setLogged(true);
    last()->pushEvent(record);
    // Goes around pushEvent(), which can send nothing but receiveEvent.
    last()->m_channel(QStringLiteral("somethingElse"), {record}); // not the event method
    // Three deliveries, one body: the first came before the login and the third under another
    // method name.
    EXPECT_EQ(bodies, QStringList{"hi"});
}

} // namespace

TEST_F(ConnectionManagerTest, BannerCountsDownToTheAttemptAndHidesOnceConnected) {
    // Created before the first connection, so it follows every state change from the start.
    ConnectionBanner banner;
    manager()->initialize();
    last()->succeed();
    EXPECT_FALSE(banner.shown());

    last()->drop(); // the first wait is 800 to 1000 ms
    ASSERT_TRUE(banner.shown());
    // Any wait in the range of 800 to 1000 ms has to read as 1 s, so the jitter does not make this
    // text vary.
    EXPECT_EQ(banner.text(), "Connection lost, reconnecting in 1 s");
    EXPECT_TRUE(banner.canRetry());
    clock.advance(1000);
    EXPECT_EQ(banner.text(), "Connection lost, reconnecting…");
    EXPECT_FALSE(banner.canRetry()) << "nothing to skip while the attempt runs";

    last()->fail(); // the second wait is 1600 to 2000 ms: "2 s" at first
    EXPECT_EQ(banner.text(), "Connection lost, reconnecting in 2 s");
    // Counted right before the retry, so the difference of one belongs to the banner's button and
    // not to an earlier attempt.
    const qsizetype before = made().size();
    banner.retryNow();
    EXPECT_EQ(made().size(), before + 1);
    EXPECT_EQ(banner.text(), "Connection lost, reconnecting…");

    last()->succeed();
    EXPECT_FALSE(banner.shown());
    // Hiding also clears the text, so no old countdown is left for the next loss.
    EXPECT_TRUE(banner.text().isEmpty());
}
