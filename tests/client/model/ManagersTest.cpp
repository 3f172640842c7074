/*
 * Drives login, rooms, the blocked list and the "who may" decision against a fake connection.
 * Requests are recorded there instead of sent, and a test plays the server by calling onResult on
 * a recorded call, so it can check the state both before and after a reply. Server events enter
 * through ServerEventsManager. The managers are shared singletons that also read each other, as
 * when login takes the start-up room from RoomsManager, so the fixture resets the model around
 * each test.
 */
#include "ModelTestSupport.h"

#include "chat/client/Globals.h"
#include "chat/client/LocalCache.h"
#include "chat/client/WhoCan.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/service/red5/BaseRed5Service.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace brivo;
using test::clientRecord;

namespace {

class ManagersTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetModel(); }
    void TearDown() override { test::tearDownModel(); }

    static test::FakeCommandConnection* nc() { return test::connection(); }
    // Hands a finished event straight to the subscribers' side. The blocked user test uses
    // receiveEvent() with a raw map instead, as it needs the checks made on arrival.
    static void dispatch(const QString& type, const QVariant& body) {
        ServerEvent e(type, 2, body, 0, 0);
        ServerEventsManager::getInstance()->dispatch(e);
    }
    // The parameters of a call travel as one list in its first argument. Reading with value()
    // gives an empty list or an invalid variant for a missing one, so a wrong count fails a
    // comparison instead of crashing.
    static QVariantList args(const test::FakeCommandConnection::Call& c) { return c.args.value(0).toList(); }
    static QStringList roomNames() {
        QStringList out;
        for (const auto& r : RoomsManager::getInstance()->roomList())
            out << r->name();
        return out;
    }
};

// --- login ------------------------------------------------------------------------------------

TEST_F(ManagersTest, MemberLoginThenInitialData) {
    auto* login = LoginManager::getInstance();
    QSignalSpy success(login, &LoginManager::loginEventLoginSuccess);
    login->loginBrivo("alice", "secret");
    // The name is stored as soon as the login is sent, before the server has answered.
    EXPECT_EQ(Globals::getInstance()->user(), "alice");
    auto calls = nc()->sent("ChatClientService.loginBrivo");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(args(calls[0]).value(0), "alice");
    EXPECT_EQ(args(calls[0]).value(1), BaseRed5Service::passwordHash("secret"));
    // Position 3 tells a first login from a repeated one, as the text "false" or "true" and not as
    // a bool.
    EXPECT_EQ(args(calls[0]).value(3), "false");
    EXPECT_FALSE(login->isLogged());

    // The reply with the token sets the logged state and sends the second request within this same
    // call.
    calls[0].onResult(QVariantMap{{"accessToken", "tok-1"}});
    EXPECT_TRUE(login->isLogged()) << "logged in before the initial data arrives";
    EXPECT_EQ(Options::getInstance()->accessToken(), "tok-1");
    const auto data = nc()->sent("ChatClientService.getInitialData");
    ASSERT_EQ(data.size(), 1);
    EXPECT_EQ(args(data[0]), QVariantList{"tok-1"});
    data[0].onResult(QVariantMap{{"localClientId", 1}, {"startupRoomId", 10}});
    // Success is announced after the second reply, not when the token arrives.
    ASSERT_EQ(success.count(), 1);
    const auto event = success.at(0).at(0).value<LoginEvent>();
    EXPECT_EQ(event.initialData.toMap().value("startupRoomId"), 10) << "no current room: unchanged";
}

TEST_F(ManagersTest, RefusedLoginAndMissingInitialDataFail) {
    auto* login = LoginManager::getInstance();
    QSignalSpy failed(login, &LoginManager::loginEventLoginFailed);
    login->loginBrivo("bob", "bad");
    // A refusal is an ordinary result with the status "error"; its message goes to the failed
    // signal as it stands.
    nc()->sent("ChatClientService.loginBrivo")
        .last()
        .onResult(QVariantMap{{"status", "error"}, {"message", "Wrong password"}});
    EXPECT_EQ(Globals::getInstance()->user(), "bob") << "set even when refused";
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "Wrong password");
    EXPECT_FALSE(login->isLogged());
    // Without a token the sequence must stop here.
    EXPECT_TRUE(nc()->sent("ChatClientService.getInitialData").isEmpty());

    login->loginGuest("guesty");
    EXPECT_EQ(Globals::getInstance()->user(), "guesty");
    nc()->sent("ChatClientService.loginGuest").last().onResult(QVariantMap{{"accessToken", "t"}});
    // The token had already set the logged state, so a null reply to the second request has to
    // take it back as well as report the failure.
    nc()->sent("ChatClientService.getInitialData").last().onResult(QVariant::fromValue(nullptr));
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(1).at(0).toString(), "Failed to get initial data.");
    EXPECT_FALSE(login->isLogged());
}

TEST_F(ManagersTest, ReloginRepeatsTheLastLoginSilently) {
    auto* login = LoginManager::getInstance();
    login->relogin();
    EXPECT_TRUE(nc()->m_sent.isEmpty()) << "nobody logged in before: nothing sent";

    login->loginBrivo("alice", "secret");
    // Neither login has been answered yet: what to repeat is remembered when the login is called,
    // not when it succeeds.
    login->relogin();
    const auto member = nc()->sent("ChatClientService.loginBrivo");
    ASSERT_EQ(member.size(), 2);
    EXPECT_EQ(args(member[1]).value(1), args(member[0]).value(1)) << "the same hash";
    EXPECT_EQ(args(member[1]).value(3), "true");

    login->loginGuest("g");
    login->relogin();
    // The repeat flag follows the login's own parameters, so its position differs: 3 for a member,
    // 2 for a guest, 4 for a social login.
    EXPECT_EQ(args(nc()->sent("ChatClientService.loginGuest").last()).value(2), "true");

    Globals::getInstance()->setUser("kept");
    // A social login leaves the stored name alone, unlike the other two. The null string compares
    // equal to the empty one expected below.
    login->loginSocial("fb-1", "soc", QString());
    EXPECT_EQ(Globals::getInstance()->user(), "kept");
    login->relogin();
    const auto social = nc()->sent("ChatClientService.loginSocial");
    ASSERT_EQ(social.size(), 2);
    EXPECT_EQ(args(social[1]).mid(0, 3), (QVariantList{"fb-1", "soc", ""}));
    EXPECT_EQ(args(social[1]).value(4), "true");
}

TEST_F(ManagersTest, LogoutThenLoginReturnsToTheRoomOfBefore) {
    auto* login = LoginManager::getInstance();
    QSignalSpy loggedOut(login, &LoginManager::logoutSuccess);
    QSignalSpy success(login, &LoginManager::loginEventLoginSuccess);
    login->setLogged(true);
    RoomsManager::getInstance()->setRooms(QVariantList{QVariantMap{{"id", 12}}});
    RoomsManager::getInstance()->setCurrentRoom(ChatRoom::getById(12));
    login->logout();
    EXPECT_FALSE(login->isLogged()) << "at once";
    // The logged state falls at once, but the signal waits for the server's reply.
    EXPECT_EQ(loggedOut.count(), 0);
    nc()->sent("ChatClientService.logout").last().onResult({});
    EXPECT_EQ(loggedOut.count(), 1);
    EXPECT_EQ(RoomsManager::getInstance()->currentRoomId(), 12) << "the current room survives logout";

    login->loginGuest("g");
    nc()->sent("ChatClientService.loginGuest").last().onResult(QVariantMap{{"accessToken", "t2"}});
    nc()->sent("ChatClientService.getInitialData").last().onResult(QVariantMap{{"startupRoomId", 3}});
    ASSERT_EQ(success.count(), 1);
    // The server proposed room 3, but a current room exists, so its id 12 replaces the value
    // before the event goes out. This depends on logout keeping the current room.
    EXPECT_EQ(success.at(0).at(0).value<LoginEvent>().initialData.toMap().value("startupRoomId"), 12);
}

// --- rooms ------------------------------------------------------------------------------------

TEST_F(ManagersTest, RoomsSortByIndexWhateverTheirArrival) {
    auto* rooms = RoomsManager::getInstance();
    QAbstractItemModelTester tester(rooms->rooms(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(rooms->currentRoomId(), 0);
    rooms->setRooms(QVariantList{QVariantMap{{"id", 1}, {"name", "c"}, {"room_index", 3}},
                                 QVariantMap{{"id", 2}, {"name", "a"}, {"room_index", 1}}});
    // Index 2 belongs between 1 and 3, so the new room is put in its place and not at the end.
    dispatch(ServerEvent::NOTIFICATION_ROOM_CREATED,
             QVariantMap{{"id", 3}, {"name", "b"}, {"room_index", 2}});
    EXPECT_EQ(roomNames(), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(ChatRoom::getById(3)) << "registered when created";
    // The record had no count, which reads as 0.
    EXPECT_EQ(ChatRoom::getById(1)->clientsCount(), 0);

    QSignalSpy moved(rooms->rooms(), &QAbstractItemModel::rowsMoved);
    // Going from index 1 to 9 takes the room from first to last. It must be a move of the row, so
    // that views keep track of it; how many moves it takes is left open.
    dispatch(ServerEvent::NOTIFICATION_ROOM_UPDATED,
             QVariantMap{{"id", 2}, {"name", "a2"}, {"room_index", 9}});
    EXPECT_EQ(roomNames(), (QStringList{"b", "c", "a2"}));
    EXPECT_GE(moved.count(), 1);
    // An update for an unknown id must not create a room, and a body that is not a record is
    // ignored.
    dispatch(ServerEvent::NOTIFICATION_ROOM_UPDATED, QVariantMap{{"id", 99}, {"name", "x"}});
    dispatch(ServerEvent::NOTIFICATION_ROOM_UPDATED, "junk");
    EXPECT_EQ(roomNames(), (QStringList{"b", "c", "a2"}));
}

TEST_F(ManagersTest, DeletingTheCurrentRoomKeepsItCurrent) {
    auto* rooms = RoomsManager::getInstance();
    rooms->setRooms(
        QVariantList{QVariantMap{{"id", 1}, {"name", "a"}}, QVariantMap{{"id", 2}, {"name", "b"}}});
    rooms->setCurrentRoom(ChatRoom::getById(1));
    // The id may come as text or as a number; 42 is not in the list and changes nothing.
    dispatch(ServerEvent::NOTIFICATION_ROOM_DELETED, "1");
    dispatch(ServerEvent::NOTIFICATION_ROOM_DELETED, 42);
    EXPECT_EQ(roomNames(), QStringList{"b"});
    // The user is still in the room when it disappears from the list, so the current room and its
    // registration must outlive the row.
    EXPECT_EQ(rooms->currentRoomId(), 1);
    EXPECT_TRUE(ChatRoom::getById(1)) << "still registered";
}

TEST_F(ManagersTest, SwitchRoomOnItsReply) {
    // Makes client 1 of the reply below the local user, which the last check on ChatClient relies
    // on.
    Options::getInstance()->setUserId(1);
    auto* rooms = RoomsManager::getInstance();
    rooms->setRooms(
        QVariantList{QVariantMap{{"id", 1}, {"name", "a"}}, QVariantMap{{"id", 2}, {"name", "b"}}});
    QSignalSpy current(rooms, &RoomsManager::roomsManagerCurrentRoomChanged);
    QSignalSpy switched(rooms, &RoomsManager::roomSwitched);

    rooms->switchRoom(ChatRoom::getById(2));
    auto calls = nc()->sent("ChatRoomsService.switchRoom");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(args(calls[0]).value(2).isNull()) << "no current room: null as the room left";
    EXPECT_EQ(args(calls[0]).value(3), 2);
    EXPECT_EQ(rooms->currentRoomId(), 0) << "until the reply the old room stays";
    // A null reply means the switch did not happen: no event, and the current room stays as it
    // was.
    calls[0].onResult(QVariant::fromValue(nullptr));
    EXPECT_EQ(switched.count(), 0);
    EXPECT_EQ(rooms->currentRoomId(), 0);

    rooms->switchRoom(ChatRoom::getById(2));
    const QVariantList last{QVariantMap{{"login", "ann"}, {"body", "hi"}}};
    nc()->sent("ChatRoomsService.switchRoom")
        .last()
        .onResult(QVariantMap{{"clientsOnline", QVariantList{clientRecord(1, "me"), clientRecord(2, "ann")}},
                              {"lastMessages", last}});
    EXPECT_EQ(rooms->currentRoomId(), 2);
    EXPECT_EQ(current.count(), 1);
    ASSERT_EQ(switched.count(), 1);
    const auto event = switched.at(0).at(0).value<RoomEvent>();
    EXPECT_EQ(event.room, ChatRoom::getById(2));
    EXPECT_EQ(event.lastMessages, last);
    EXPECT_EQ(ChatRoom::getById(2)->clientsCount(), 2);
    EXPECT_TRUE(ChatClient::getLocalChatClient());

    // Room 2 is current by now, so its id is sent as the room left, where the first request had
    // null.
    rooms->switchRoom(ChatRoom::getById(1));
    EXPECT_EQ(args(nc()->sent("ChatRoomsService.switchRoom").last()).value(2), 2) << "the room left";
}

TEST_F(ManagersTest, StartupRoomChoiceInputs) {
    // The shell picks the start-up room from the list order and each room's count and maximum.
    auto* rooms = RoomsManager::getInstance();
    // The indexes run against the order of arrival, so the list must come out as 7, 6, 5. The
    // count given as text has to read as the number 3.
    rooms->setRooms(
        QVariantList{QVariantMap{{"id", 5}, {"room_index", 2}, {"clientsCount", 20}, {"max_users", 20}},
                     QVariantMap{{"id", 6}, {"room_index", 1}, {"clientsCount", 21}, {"max_users", 20}},
                     QVariantMap{{"id", 7}, {"room_index", 0}, {"clientsCount", "3"}, {"max_users", 0}}});
    const auto list = rooms->roomList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0]->id(), 7);
    EXPECT_EQ(list[0]->clientsCount(), 3);
    // A count above the maximum of 20 is kept as sent and not cut down to it.
    EXPECT_EQ(list[1]->clientsCount(), 21);
    // Room 5 is exactly full, 20 of 20, the edge case for a comparison with the maximum.
    EXPECT_EQ(list[2]->clientsCount(), list[2]->maxUsers());
}

// --- blocked ----------------------------------------------------------------------------------

TEST_F(ManagersTest, BlockedListDeduplicatesAndRemovesByTheRegisteredObject) {
    GroupsManager::getInstance()->setGroups(
        {test::groupRecord(1, "ten", 10), test::groupRecord(2, "five", 5)});
    auto* blocked = BlockedManager::getInstance();
    QAbstractItemModelTester tester(blocked->users(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(blocked, &BlockedManager::blockedUsersCollectionChanged);
    // Sorted by group value and then nickname without regard to case: zed (10), Ann and cat (5).
    // Client 3 comes twice and is listed once.
    blocked->setBlocked({clientRecord(3, "cat", "five"), clientRecord(4, "Ann", "five"),
                         clientRecord(5, "zed", "ten"), clientRecord(3, "cat", "five")});
    QStringList order;
    for (const auto& c : blocked->userList())
        order << c->nickName();
    EXPECT_EQ(order, (QStringList{"zed", "Ann", "cat"}));
    EXPECT_EQ(changed.count(), 1);

    const auto cat = ChatClient::getById(3);
    blocked->removeBlocked(99); // not blocked
    EXPECT_TRUE(blocked->isBlocked(cat));
    blocked->removeBlocked(3);
    EXPECT_FALSE(blocked->isBlocked(cat));
    // Removing raises no event, so the count still stands at the one from setBlocked().
    EXPECT_EQ(changed.count(), 1);
    blocked->addBlocked(cat);
    blocked->addBlocked(cat);
    EXPECT_EQ(blocked->users()->count(), 3) << "blocked again: on the list once";
    // The second of the two calls finds the client already listed and stays silent, so the pair
    // adds one event.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(blocked->isBlocked(QSharedPointer<ChatClient>()));
}

TEST_F(ManagersTest, PrivateMessageFromABlockedUserIsDropped) {
    Options::getInstance()->setUserId(1);
    // Logged in, with a current room that holds the local user: this gives the message an ordinary
    // state to arrive in, so that the block is the one thing in its way.
    LoginManager::getInstance()->setLogged(true);
    RoomsManager::getInstance()->setRooms(QVariantList{QVariantMap{{"id", 10}}});
    RoomsManager::getInstance()->setCurrentRoom(ChatRoom::getById(10));
    ChatRoom::getById(10)->setChatClients({clientRecord(1, "me")});
    BlockedManager::getInstance()->setBlocked({clientRecord(4, "eve")});
    QObject subscriber;
    int delivered = 0;
    ServerEventsManager::getInstance()->subscribe(ServerEvent::MESSAGE_PRIVATE, &subscriber,
                                                  [&](ServerEvent&) { ++delivered; });
    const QVariantMap msg{
        {"scope", 0}, {"type", "message.private"}, {"sender", 4}, {"receiver", 1}, {"body", "hi"}};
    ServerEventsManager::getInstance()->receiveEvent(msg);
    EXPECT_EQ(delivered, 0);
    BlockedManager::getInstance()->removeBlocked(4);
    // The same message again, now delivered. This shows that the block stopped it before and not
    // some other part of the set-up.
    ServerEventsManager::getInstance()->receiveEvent(msg);
    EXPECT_EQ(delivered, 1);
}

// --- who may ----------------------------------------------------------------------------------

TEST_F(ManagersTest, WhoMayDecides) {
    GroupsManager::getInstance()->setGroups({test::groupRecord(1, "mods", 0),
                                             test::groupRecord(2, "members", 0),
                                             test::groupRecord(3, "guests", 0)});
    Options::getInstance()->setUserId(1);
    const auto local = ChatClient::updateOrCreate(clientRecord(1, "me", "members"));
    const auto remote = ChatClient::updateOrCreate(clientRecord(2, "you", "guests"));
    // The setting is either one of the special constants or a group id. The local user is in
    // members, id 2, so 2 allows and 1 does not.
    const struct {
        const char* what;
        qint32 who;
        bool allowed;
    } cases[] = {
        {"everyone", WhoCanViewWebcam::EVERYONE, true},
        {"nobody", WhoCanViewWebcam::NOBODY, false},
        {"my group", 2, true},
        {"another group", 1, false},
    };
    QObject context;
    for (const auto& c : cases) {
        int answers = 0;
        // Starts as the opposite of what is expected, so a callback that is not called cannot
        // pass.
        bool allowed = !c.allowed;
        WhoMay::decide(local, remote, c.who, &context, [&](bool a) {
            ++answers;
            allowed = a;
        });
        // These cases need no server: the answer comes once, before decide() returns.
        EXPECT_EQ(answers, 1) << c.what;
        EXPECT_EQ(allowed, c.allowed) << c.what;
    }
    // Ruling the remote user's group overrides the setting.
    Options::getInstance()->setActivePermissions({{3, 1}});
    bool allowed = false;
    WhoMay::decide(local, remote, WhoCanSendPrivateMesssage::NOBODY, &context, [&](bool a) { allowed = a; });
    EXPECT_TRUE(allowed);
    // Cleared again, or the ruling would also settle the buddy case below without asking the
    // server.
    Options::getInstance()->setActivePermissions({});

    // Buddies only: the server says whether the local user is on the remote user's list.
    int answers = 0;
    WhoMay::decide(local, remote, WhoCanViewWebcam::FRIENDS, &context, [&](bool a) {
        ++answers;
        allowed = a;
    });
    // No answer may be given before the reply; a guess here would let the caller act too early.
    EXPECT_EQ(answers, 0);
    const auto ask = nc()->sent("ChatClientService.isBuddy");
    ASSERT_EQ(ask.size(), 1);
    // The first argument is skipped and the two ids are compared. Their order matters, as being on
    // someone's list need not be mutual.
    EXPECT_EQ(args(ask[0]).mid(1), (QVariantList{2, 1})) << "the remote user first, the local user second";
    ask[0].onResult(false);
    EXPECT_EQ(answers, 1);
    // The variable was still true from the ruling above, so false can come just from this answer.
    EXPECT_FALSE(allowed);
}

} // namespace
