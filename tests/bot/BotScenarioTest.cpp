#include "BotScenario.h"
#include "BotOptions.h"

#include "InProcessServer.h"
#include "server/ChatServer.h"
#include "server/storage/ChatStore.h"
#include "server/storage/RoomStore.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <iostream>

using namespace brivo;
using namespace brivo::bot;

namespace {

// brivo-server in process with its default site and a second room; each run drives the bot's
// sessions against it over real sockets and checks the bot's own report.
class BotScenarioRun : public ::testing::Test {
protected:
    void SetUp() override {
        QLoggingCategory::setFilterRules(
            QStringLiteral("brivo.*.debug=false\nbrivo.server.chatcore.info=false"));
        m_host.options().demo = false;
        m_host.options().limits.connectionsPerAddress = 0; // every session comes from 127.0.0.1
        QString error;
        ASSERT_TRUE(m_host.start(&error)) << error.toStdString();
        // The default room holds 100; these runs put more in one room.
        auto& rooms = m_server.store().rooms();
        const auto lobby = rooms.defaultRoomId();
        ASSERT_TRUE(lobby && rooms.update(*lobby, {{"max_users", 0}}));
        ASSERT_TRUE(rooms.create({{"name", "Second"}, {"room_index", 2}}));
    }

    BotReport run(BotOptions o) {
        o.url = m_server.rtmpUrl();
        o.serverPid = QCoreApplication::applicationPid();
        BotScenario scenario(o);
        scenario.setProgressSink([](const QString&) {});
        QSignalSpy done(&scenario, &BotScenario::finished);
        scenario.start();
        EXPECT_TRUE(done.wait(150'000)) << "the run did not end";
        const BotReport r = done.isEmpty() ? BotReport{} : done.first().first().value<BotReport>();
        std::cout << r.toText().toStdString();
        return r;
    }

    static void expectClean(const BotReport& r) {
        EXPECT_TRUE(r.ok()) << r.toText().toStdString();
        EXPECT_EQ(r.sessionsInRoom, r.sessions);
        EXPECT_EQ(r.lost, 0u);
        EXPECT_EQ(r.duplicated, 0u);
        EXPECT_EQ(r.outOfOrder, 0u);
        EXPECT_EQ(r.notShown, 0u);
        EXPECT_EQ(r.memberMismatches, 0) << r.firstMismatch.toStdString();
        EXPECT_EQ(r.loginsFailed, 0u);
        EXPECT_GT(r.expected, 0u);
        EXPECT_GE(r.received + r.recovered, r.expected);
    }

    test::InProcessServer m_host;
    server::ChatServer& m_server = m_host.server();
};

} // namespace

TEST_F(BotScenarioRun, ChatTwoHundredSessionsLoseNothing) {
    BotOptions o;
    o.scenario = BotOptions::Scenario::Chat;
    o.sessions = 200;
    o.rate = 20;
    o.seconds = 20;
    const BotReport r = run(o);
    expectClean(r);
    // Every message reaches the 199 others.
    EXPECT_EQ(r.expected, r.sent * 199) << r.toText().toStdString();
    EXPECT_GT(r.delivery.count, 0u);
}

TEST_F(BotScenarioRun, ReconnectAfterAHundredCutsLosesNothing) {
    BotOptions o;
    o.scenario = BotOptions::Scenario::Reconnect;
    o.sessions = 20;
    o.cuts = 100;
    o.holds = 10;
    o.holdMs = 1500;
    o.rate = 10;
    o.seconds = 30;
    o.rooms = 2;
    const BotReport r = run(o);
    expectClean(r);
    EXPECT_EQ(r.cuts, 100u);
    EXPECT_EQ(r.holds, 10u);
    // A link cut again before its session was back counts one return for two cuts.
    EXPECT_GE(r.reconnections, 50u) << r.toText().toStdString();
    EXPECT_GT(r.backInRoom.count, 0u);
    // The guests come back to their own accounts.
    EXPECT_EQ(r.idChanges, 0u);
}

TEST_F(BotScenarioRun, ChurnEndsWithEverySessionInItsRoom) {
    BotOptions o;
    o.scenario = BotOptions::Scenario::Churn;
    o.sessions = 30;
    o.rate = 10;
    o.seconds = 15;
    o.rooms = 2;
    const BotReport r = run(o);
    expectClean(r);
    EXPECT_GT(r.logouts, 10u) << r.toText().toStdString();
    // Half the churn steps of a seated session switch, and half of those pick the room it is
    // in: about 20 real switches in a run, so the bound leaves room for chance.
    EXPECT_GT(r.roomSwitches, 3u);
}

TEST_F(BotScenarioRun, MediaPlayersSeeEveryPublisherAdvanceAndHearTheTone) {
    BotOptions o;
    o.scenario = BotOptions::Scenario::Media;
    o.publishers = 2;
    o.players = 4;
    o.sessions = 6;
    o.rate = 2;
    o.seconds = 10;
    const BotReport r = run(o);
    expectClean(r);
    ASSERT_TRUE(r.hasMedia);
    const MediaFigures& m = r.media;
    // Four players and the two publishers each play the other publisher(s).
    EXPECT_EQ(m.pairs, 4 * 2 + 2);
    EXPECT_EQ(m.pairsAdvancing, m.pairs) << m.firstStuck.toStdString();
    EXPECT_EQ(m.framesBackwards, 0u);
    // About 30 pictures a second per pair for most of the run, each read back from its stamp.
    EXPECT_GT(m.framesShown, quint64(m.pairs) * 30 * o.seconds / 2) << r.toText().toStdString();
    EXPECT_LE(m.framesMissed, m.framesShown / 20);
    EXPECT_GT(m.captureToDisplay.count, 0u);
    EXPECT_GT(m.toneSecondsJudged, quint64(o.sessions) * o.seconds / 2);
    EXPECT_GE(m.toneSecondsHeard * 10, m.toneSecondsJudged * 9);
}

// Microphones switched every second, a publisher's connection cut and players joining late: every
// pair still ends with moving pictures, the late joiners' first pictures come within a second, and
// within a stream no picture stops for half a second.
TEST_F(BotScenarioRun, MediaThroughMicrophoneSwitchesCutsAndLateJoiners) {
    BotOptions o;
    o.scenario = BotOptions::Scenario::Media;
    o.publishers = 1;
    o.players = 2;
    o.sessions = 3;
    o.rate = 1;
    o.seconds = 8;
    o.toggleMicEverySeconds = 1;
    o.cuts = 1;
    o.lateJoin = true;
    const BotReport r = run(o);
    ASSERT_TRUE(r.hasMedia);
    const MediaFigures& m = r.media;
    EXPECT_EQ(r.cuts, 1u);
    EXPECT_EQ(m.pairsAdvancing, m.pairs) << m.firstStuck.toStdString();
    EXPECT_EQ(m.framesBackwards, 0u);
    EXPECT_LT(m.maxGapMs, 500) << r.toText().toStdString();
    EXPECT_EQ(m.lateFirstPicture.count, 2u);
    EXPECT_LT(m.lateFirstPicture.max, 1000) << r.toText().toStdString();
    EXPECT_EQ(m.pairGaps.size(), m.pairs);
}
