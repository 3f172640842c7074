#include "SessionE2EFixture.h"

#include "views/support/ConnectionBanner.h"

using namespace brivo;
using namespace brivo::test;

namespace {

int timesShown(const QStringList& lines, const QString& text) {
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

} // namespace

// The app watches bob, whose connection goes twice: once lost (the server notices), once replaced
// by his next login before the server noticed. Each time he is back in the list, without a new
// "has entered" (nor "has left") and without the enter sound; a real entry is still told.
TEST_F(SessionE2E, AMemberComingBackAfterALostConnectionIsNotAnnouncedAgain) {
    loginAsGuest("visitor");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    auto room = RoomsManager::getInstance()->currentRoom();
    QSignalSpy sounds(SoundsManager::getInstance(), &SoundsManager::playRequested);
    auto enterSounds = [&] {
        int n = 0;
        for (const auto& args : sounds)
            n += args.value(0).toString() == SoundType::USER_ENTER_ROOM ? 1 : 0;
        return n;
    };
    TestChatClient* bob = peerMember("bob");
    bob->enter(roomId);
    ASSERT_TRUE(waitFor([&] { return shownContains("bob has entered the room."); }));
    const qint32 bobId = bob->id();
    ASSERT_TRUE(waitFor([&] { return enterSounds() == 1; }));

    // Lost: the server tells the time-out; bob's client logs in again and re-enters.
    ASSERT_TRUE(m_server.dropConnection(bobId));
    ASSERT_TRUE(waitFor([&] { return !room->hasChatClientWithId(bobId); }));
    TestChatClient* back = peerMember("bob");
    back->enter(roomId);
    ASSERT_TRUE(waitFor([&] { return room->hasChatClientWithId(bobId); }));

    // Replaced: a new login while the server still holds the old session.
    TestChatClient* again = peerMember("bob");
    again->enter(roomId);
    // A newcomer after it all: once he is told, everything before him was handled.
    peerGuest("carol")->enter(roomId);
    ASSERT_TRUE(waitFor([&] { return shownContains("carol has entered the room."); }));
    EXPECT_TRUE(room->hasChatClientWithId(bobId));
    EXPECT_EQ(timesShown(plainShown(), "bob has entered the room."), 1)
        << plainShown().join('\n').toStdString();
    EXPECT_EQ(timesShown(plainShown(), "bob has left the room."), 0) << plainShown().join('\n').toStdString();
    EXPECT_EQ(timesShown(plainShown(), "bob has timed out."), 1);
    EXPECT_EQ(enterSounds(), 2); // bob's first entry and carol's

    // Going to another room and coming back is an entry like any other.
    again->enter(2);
    ASSERT_TRUE(waitFor([&] { return !room->hasChatClientWithId(bobId); }));
    again->enter(roomId);
    ASSERT_TRUE(waitFor([&] { return timesShown(plainShown(), "bob has entered the room.") == 2; }))
        << plainShown().join('\n').toStdString();
}

// bob watches the app's connection go and come back: his client is told it is a return. The app,
// back in its room, lists bob and tells nothing about him.
TEST_F(SessionE2E, TheAppsOwnReconnectionIsAReturnForTheOthersAndShowsNoBurst) {
    loginAsGuest("visitor");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    const qint32 me = Options::getInstance()->userId();
    TestChatClient* bob = peerMember("bob");
    bob->enter(roomId);
    ASSERT_TRUE(waitFor([&] { return shownContains("bob has entered the room."); }));
    bob->clearEvents();

    QSignalSpy entered(m_app, &BrivoApp::firstRoomEntered);
    ASSERT_TRUE(m_server.dropConnection(me));
    ASSERT_TRUE(entered.wait(10000)) << "no silent login after the reconnection";
    auto enteredMe = [&](const QVariantMap& e) {
        return e.value("sender").toInt() == me;
    };
    ASSERT_TRUE(bob->waitEvent("notification.user.enterroom", enteredMe));
    bool flagged = false;
    for (const QVariant& e : bob->eventsOf("notification.user.enterroom"))
        if (enteredMe(e.toMap()))
            flagged = e.toMap().value("body").toMap().value("reconnection").toBool();
    EXPECT_TRUE(flagged) << "the watcher was not told it is a return";
    EXPECT_TRUE(RoomsManager::getInstance()->currentRoom()->hasChatClientWithId(bob->id()));
    EXPECT_EQ(timesShown(plainShown(), "bob has entered the room."), 1)
        << plainShown().join('\n').toStdString();
}

// After a restart the server knows nobody: every client comes back on its own. The app, back
// first, does not announce the members it listed before the cut as they return; a newcomer is
// announced as always.
TEST_F(SessionE2E, AfterAServerRestartTheReturningMembersAreNotAnnounced) {
    loginAsGuest("visitor");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    TestChatClient* bob = peerMember("bob");
    bob->enter(roomId);
    ASSERT_TRUE(waitFor([&] { return shownContains("bob has entered the room."); }));
    const qint32 bobId = bob->id();

    const quint16 rtmpPort = m_server.rtmpPort();
    const quint16 httpPort = m_server.httpPort();
    m_server.stop();
    ConnectionBanner* banner = m_app->home()->connectionBanner();
    ASSERT_TRUE(waitFor([&] { return banner->shown(); }, 10000));
    ASSERT_NO_FATAL_FAILURE(startAgainOn(rtmpPort, httpPort));
    QSignalSpy entered(m_app, &BrivoApp::firstRoomEntered);
    if (banner->canRetry())
        banner->retryNow();
    ASSERT_TRUE(entered.wait(35000)) << "no silent login after the restart";

    auto room = RoomsManager::getInstance()->currentRoom();
    peerMember("bob")->enter(roomId);
    ASSERT_TRUE(waitFor([&] { return room->hasChatClientWithId(bobId); }));
    peerGuest("carol")->enter(roomId);
    ASSERT_TRUE(waitFor([&] { return shownContains("carol has entered the room."); }))
        << plainShown().join('\n').toStdString();
    EXPECT_EQ(timesShown(plainShown(), "bob has entered the room."), 1)
        << plainShown().join('\n').toStdString();
}
