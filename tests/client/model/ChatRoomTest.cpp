/*
 * Exercises a chat room's member list, its counts, its signals and the requests it leads to,
 * without a real server or a real clock. The fixture fills the process-wide managers with three
 * groups and two rooms, then each test feeds events or records in and checks what comes out: the
 * rows of the list model, the order of signals, the calls recorded by the test connection, or the
 * sounds asked for. Events take one of two ways in. The push helper sends a raw map through the
 * event manager's full intake, while a direct dispatch hands over a ready event and skips that
 * preparation. Time moves only when a test advances the manual clock.
 */
#include "ModelTestSupport.h"

#include "chat/client/LocalCache.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/SoundsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "util/TimeSource.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace brivo;
using test::clientRecord;

namespace {

// Reads the rows through the model in row order, so a comparison with its result checks filtering
// and sorting together.
QStringList nicks(ClientListModel* m) {
    QStringList out;
    for (int i = 0; i < m->rowCount(); ++i)
        out << m->data(m->index(i), Qt::DisplayRole).toString();
    return out;
}

// The local user "me" (1, group "members") is logged in and in room 10 with "ann" (2) and "bob"
// (3); room 11 is another room of the list.
class ChatRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The managers are singletons, so state from an earlier test has to go before this one
        // fills them again.
        test::resetModel();
        // The sorting tests expect admins, then members, then guests. That is the order of this
        // list and of the ids, not of the third argument, which runs 32868, 5, 1000.
        GroupsManager::getInstance()->setGroups({test::groupRecord(1, "admins", 32768 | 100),
                                                 test::groupRecord(3, "members", 5),
                                                 test::groupRecord(4, "guests", 1000)});
        Options::getInstance()->setUserId(1);
        Options::getInstance()->setAccessToken("tok");
        LoginManager::getInstance()->setLogged(true);
        RoomsManager::getInstance()->setRooms(
            QVariantList{QVariantMap{{"id", 10}, {"name", "Lobby"}, {"max_users", 100}, {"room_index", 1}},
                         QVariantMap{{"id", 11}, {"name", "Other"}, {"clientsCount", 7}, {"room_index", 2}}});
        room = ChatRoom::getById(10);
        RoomsManager::getInstance()->setCurrentRoom(room);
        room->setChatClients({clientRecord(1, "me", "members"), clientRecord(2, "ann", "members"),
                              clientRecord(3, "bob", "members")});
        // From here on, a model signal that does not fit the model's content aborts the run, even
        // in tests that look at something else.
        tester = std::make_unique<QAbstractItemModelTester>(
            room->clients(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override {
        // The tester watches a model reached through the room, so it goes before the room
        // reference is dropped.
        tester.reset();
        room.reset();
        test::tearDownModel();
    }

    /// Through the event manager, as the server pushes it.
    void push(int scope, const QString& type, int sender, int receiver, const QVariant& body = {}) {
        // The sender is normally the user concerned and the receiver the room id. ServerEvent's
        // own constructor takes the values in another order: type, scope, body, sender, receiver.
        ServerEventsManager::getInstance()->receiveEvent(QVariantMap{
            {"scope", scope}, {"type", type}, {"sender", sender}, {"receiver", receiver}, {"body", body}});
    }
    // The record of calls keeps growing, and answered calls stay in it, so tests compare with a
    // number taken beforehand instead of expecting an absolute one.
    int countRequests() const {
        return int(test::connection()->sent("ChatRoomService.requestClientsCount").size());
    }
    void answerLastCount(int count) {
        auto calls = test::connection()->sent("ChatRoomService.requestClientsCount");
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
        ASSERT_FALSE(calls.isEmpty());
        // Answers the newest request, whichever room it was for.
        calls.last().onResult(count);
    }

    // As a fixture member it exists before SetUp and until after TearDown, so timers started in
    // between run on it.
    ManualTimeSource clock{QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC)};
    QSharedPointer<ChatRoom> room;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ChatRoomTest, CaptionAndCounts) {
    // Three members are shown out of a maximum of 100. With a maximum of 0 the bracketed part
    // disappears, and room 11, whose record has no max_users, shows its bare name despite its
    // count of 7.
    EXPECT_EQ(room->listCaption(), "Lobby (3/100)");
    room->setMaxUsers(0);
    EXPECT_EQ(room->listCaption(), "Lobby");
    const auto other = ChatRoom::getById(11);
    EXPECT_EQ(other->clientsCount(), 7) << "a room not current shows its stored count";
    EXPECT_EQ(other->listCaption(), "Other");
    QSignalSpy caption(other.data(), &ChatRoom::chatRoomCaptionChanged);
    other->setClientsCount(9);
    EXPECT_EQ(other->clientsCount(), 9);
    // The signal is raised although this room's caption text contains no count.
    EXPECT_EQ(caption.count(), 1);
}

TEST_F(ChatRoomTest, SettersRaiseTheirEventsAndMaxUsersTheCaptionFirst) {
    // Nine setters give ten signals, because setMaxUsers raises two: the caption, which contains
    // the maximum, and then the maximum itself. Renaming raises no caption signal.
    test::SignalOrder order(room.data());
    room->setMaxUsers(5);
    room->setName("Hall");
    room->setNameTextColor(0xff0000);
    room->setType(2);
    room->setPassword("pw");
    room->setFullRoomIconImagePath("http://web/i.png");
    room->setRoomInfoText("info");
    room->setWelcomeMessage("hi %username%");
    room->setIndex(4);
    EXPECT_EQ(order.names,
              (QStringList{"chatRoomCaptionChanged", "chatRoomMaxUsersChanged", "roomNameChanged",
                           "nameTextColorChanged", "roomTypeChanged", "chatRoomPasswordChanged",
                           "fullRoomIconImagePathChanged", "roomInfoTextChange", "roomWelcomeMessageChanged",
                           "roomIndexChanged"}));
    EXPECT_TRUE(room->hasPassword());
    EXPECT_EQ(room->nameTextColor(), 0xff0000u);
    // The setter writes into the record under the server's key, and the placeholder is stored
    // unexpanded.
    EXPECT_EQ(room->record().value("welcome_message"), "hi %username%");
}

TEST_F(ChatRoomTest, UpdateReplacesTheRecordAndRaisesTheCaptionLast) {
    test::SignalOrder order(room.data());
    // Signals are raised for fields the new record does not contain as well. Here max_users is
    // missing, so the maximum falls from 100 to 0 and its signal is still expected.
    room->update({{"id", 10}, {"name", "New"}, {"clientsCount", 50}});
    EXPECT_EQ(
        order.names,
        (QStringList{"roomNameChanged", "roomTypeChanged", "roomIndexChanged", "roomWelcomeMessageChanged",
                     "chatRoomPasswordChanged", "chatRoomMaxUsersChanged", "fullRoomIconImagePathChanged",
                     "roomInfoTextChange", "nameTextColorChanged", "chatRoomCaptionChanged"}));
    EXPECT_EQ(room->name(), "New");
    EXPECT_EQ(room->maxUsers(), 0) << "the whole record is replaced";
    EXPECT_EQ(ChatRoom::getById(11)->clientsCount(), 7);
}

TEST_F(ChatRoomTest, SetChatClientsRegistersListsAndRaisesCaptionThenMembers) {
    const auto other = ChatRoom::getById(11);
    test::SignalOrder order(other.data(), {"chatRoomCaptionChanged", "chatRoomClientsOnlineChanged"});
    // Ann is already registered through room 10, so her record here updates that shared object and
    // moves her to admins. The string is not a client record and is skipped, which leaves two
    // members.
    other->setChatClients(
        {clientRecord(5, "eve", "members"), clientRecord(2, "ann", "admins"), QVariant("junk")});
    EXPECT_EQ(order.names, (QStringList{"chatRoomCaptionChanged", "chatRoomClientsOnlineChanged"}));
    EXPECT_EQ(nicks(other->clients()), (QStringList{"ann", "eve"}));
    EXPECT_EQ(other->clients()->at(0), ChatClient::getById(2)) << "the registered object, updated";
    EXPECT_EQ(ChatClient::getById(2)->groupName(), "admins");
    EXPECT_EQ(other->clientsCount(), 2) << "the stored count becomes the members shown";
    EXPECT_TRUE(other->hasChatClientWithId(5));
}

TEST_F(ChatRoomTest, FilterAndCountWithAndWithoutTheWatchRight) {
    // The local user and ghost are both hidden, but only ghost is filtered out, so the count is 2
    // while the membership still holds three.
    room->setChatClients({clientRecord(1, "me", "members", {{"visible", 0}}),
                          clientRecord(2, "ann", "members"),
                          clientRecord(3, "ghost", "members", {{"visible", 0}})});
    EXPECT_EQ(nicks(room->clients()), (QStringList{"ann", "me"})) << "the local user is always listed";
    EXPECT_EQ(room->clientsCount(), 2);
    EXPECT_TRUE(room->hasChatClientWithId(3)) << "hidden members are still members";
    // Being in admins brings the right to see hidden members. It also moves the local user to the
    // top of the list, ahead of ann, by group rank.
    ChatClient::getLocalChatClient()->setGroupName("admins");
    room->refreshClients();
    EXPECT_EQ(nicks(room->clients()), (QStringList{"me", "ann", "ghost"}));
    EXPECT_EQ(room->clientsCount(), 3);
}

TEST_F(ChatRoomTest, SortByGroupRankThenNickname) {
    room->setChatClients({clientRecord(1, "me", "members"), clientRecord(2, "Zed", "admins"),
                          clientRecord(3, "guest", "guests"), clientRecord(4, "amy", "members"),
                          clientRecord(5, "Bob", "members"), clientRecord(6, "alf", "admins")});
    // Within a group the case of letters is ignored: by character code "Zed" would come before
    // "alf" and "Bob" before "amy".
    EXPECT_EQ(nicks(room->clients()), (QStringList{"alf", "Zed", "amy", "Bob", "me", "guest"}));
}

TEST_F(ChatRoomTest, EnterAddsAtTheSortedRowAndCounts) {
    QSignalSpy inserted(room->clients(), &QAbstractItemModel::rowsInserted);
    QSignalSpy members(room.data(), &ChatRoom::chatRoomClientsOnlineChanged);
    const int before = countRequests();
    // The entering user 4 is the sender and room 10 the receiver; the record in the body supplies
    // the client to add.
    push(2, ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 4, 10, clientRecord(4, "bea", "members"));
    EXPECT_EQ(nicks(room->clients()), (QStringList{"ann", "bea", "bob", "me"}));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(members.count(), 1);
    EXPECT_EQ(countRequests(), before + 1);
    const auto call = test::connection()->sent("ChatRoomService.requestClientsCount").last();
    // The arguments are the access token, the local user's id and the room id.
    EXPECT_EQ(call.args.value(0).toList(), (QVariantList{"tok", 1, 10}));
    // The answer differs from the four rows on purpose: for the current room it must not replace
    // the number of members shown.
    answerLastCount(40);
    EXPECT_EQ(room->clientsCount(), 4) << "the current room counts the members shown";
}

TEST_F(ChatRoomTest, EnterOfAShownMemberOnlyCounts) {
    QSignalSpy inserted(room->clients(), &QAbstractItemModel::rowsInserted);
    const int before = countRequests();
    // The event layer first takes him out of every room; the room adds him again.
    push(2, ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 2, 10, clientRecord(2, "ann", "members"));
    EXPECT_EQ(nicks(room->clients()), (QStringList{"ann", "bob", "me"}));
    EXPECT_EQ(countRequests(), before + 1);
    // Without this answer the next request would be held back behind the waiting one, and the
    // second count below would not be reached.
    answerLastCount(3);
    // Directly, with the member still shown: only the count.
    ServerEvent e(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 2, clientRecord(3, "bob", "members"), 3, 10);
    // Drops the row insertion of the pushed event above, so that only the direct dispatch is
    // measured.
    inserted.clear();
    ServerEventsManager::getInstance()->dispatch(e);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(countRequests(), before + 2);
}

TEST_F(ChatRoomTest, EnterOfAnotherRoomCountsThatRoomOnly) {
    const auto other = ChatRoom::getById(11);
    const int before = countRequests();
    push(2, ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 4, 11, clientRecord(4, "bea", "members"));
    EXPECT_EQ(countRequests(), before + 1);
    EXPECT_EQ(test::connection()
                  ->sent("ChatRoomService.requestClientsCount")
                  .last()
                  .args.value(0)
                  .toList()
                  .value(2),
              11);
    // Room 11 is not current, so here the answer does become its stored count, unlike in room 10.
    answerLastCount(8);
    EXPECT_EQ(other->clientsCount(), 8);
    EXPECT_EQ(nicks(room->clients()), (QStringList{"ann", "bob", "me"}));
}

TEST_F(ChatRoomTest, CountRequestsWaitForTheAnswerAndCoalesce) {
    const auto other = ChatRoom::getById(11);
    const int before = countRequests();
    // The first entry sends a request and the other four are remembered as a single need to ask
    // again. Five entries thus cost two requests, the second one sent when the first is answered.
    for (int id = 20; id < 25; ++id) // five users enter together
        push(2, ServerEvent::NOTIFICATION_USER_ENTER_ROOM, id, 11,
             clientRecord(id, "u" + QString::number(id), "members"));
    EXPECT_EQ(countRequests(), before + 1) << "one request waits at a time";
    answerLastCount(9);
    EXPECT_EQ(other->clientsCount(), 9);
    EXPECT_EQ(countRequests(), before + 2) << "the entries during the wait ask once more";
    answerLastCount(12);
    EXPECT_EQ(other->clientsCount(), 12);
    EXPECT_EQ(countRequests(), before + 2) << "nothing came after it";
    // An answer that never comes (the connection went) holds the next request back only a while.
    push(2, ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, 20, 11);
    // No answer is given to this one, so the leave of user 21 is held back. Once 5000 ms have
    // passed, the leave of user 22 may ask again.
    EXPECT_EQ(countRequests(), before + 3);
    push(2, ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, 21, 11);
    EXPECT_EQ(countRequests(), before + 3);
    clock.advance(5000);
    push(2, ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, 22, 11);
    EXPECT_EQ(countRequests(), before + 4);
}

TEST_F(ChatRoomTest, PushedCountsReplaceTheRequestsUntilTheNextLogin) {
    const auto other = ChatRoom::getById(11);
    push(2, ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 20, 11, clientRecord(20, "u20", "members"));
    const int asked = countRequests();
    EXPECT_GT(asked, 0) << "a server that pushes nothing is asked";

    // The push answers the waiting request too, and from then on nobody asks.
    QSignalSpy caption(other.data(), &ChatRoom::chatRoomCaptionChanged);
    // The body is the count itself and the receiver the room, with no user as sender.
    push(2, ServerEvent::NOTIFICATION_ROOM_CLIENTS_COUNT, 0, 11, 8);
    EXPECT_EQ(other->clientsCount(), 8);
    EXPECT_EQ(caption.count(), 1);
    push(2, ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, 20, 11);
    // Moves past the time a waiting request can hold others back, so the unchanged number below
    // comes from the pushed count and not from that wait.
    clock.advance(5000);
    push(2, ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 21, 11, clientRecord(21, "u21", "members"));
    EXPECT_EQ(countRequests(), asked);
    // Bad pushes change nothing.
    push(2, ServerEvent::NOTIFICATION_ROOM_CLIENTS_COUNT, 0, 11, "many");
    push(2, ServerEvent::NOTIFICATION_ROOM_CLIENTS_COUNT, 0, 99, 3);
    EXPECT_EQ(other->clientsCount(), 8);

    // The next login may be to a server that does not push.
    RoomsManager::getInstance()->setRooms(QVariantList{QVariantMap{{"id", 11}, {"name", "Other"}}});
    push(2, ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 22, 11, clientRecord(22, "u22", "members"));
    EXPECT_EQ(countRequests(), asked + 1);
}

TEST_F(ChatRoomTest, LeaveLogoutAndTimeoutRemoveAndPurge) {
    for (const QString& type :
         {ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, ServerEvent::NOTIFICATION_USER_LOGGED_OUT,
          ServerEvent::NOTIFICATION_USER_TIMED_OUT}) {
        // Refilling in each round registers ann again, since the round before dropped her. The spy
        // is created afterwards so that it does not count the refill.
        room->setChatClients({clientRecord(1, "me", "members"), clientRecord(2, "ann", "members"),
                              clientRecord(3, "bob", "members")});
        QSignalSpy removed(room->clients(), &QAbstractItemModel::rowsRemoved);
        push(1, type, 2, 10, 2);
        EXPECT_EQ(nicks(room->clients()), (QStringList{"bob", "me"})) << type.toStdString();
        EXPECT_EQ(removed.count(), 1) << type.toStdString();
        EXPECT_FALSE(ChatClient::getById(2)) << "dropped from the registry: " << type.toStdString();
    }
}

TEST_F(ChatRoomTest, LeaveOfTheLocalUserOnlyCounts) {
    const int before = countRequests();
    // Room 10 gets the leave of user 1 directly. The room does not take the local user out of its
    // own list; it only asks for a new count.
    ServerEvent e(ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, 1, {}, 1, 10);
    ServerEventsManager::getInstance()->dispatch(e);
    EXPECT_EQ(countRequests(), before + 1);
    EXPECT_EQ(nicks(room->clients()), (QStringList{"ann", "bob", "me"}));
    EXPECT_TRUE(ChatClient::getById(1));
}

TEST_F(ChatRoomTest, InvisibleMemberLeavesQuietlyAndIsGone) {
    for (const QString& type :
         {ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, ServerEvent::NOTIFICATION_USER_LOGGED_OUT,
          ServerEvent::NOTIFICATION_USER_TIMED_OUT}) {
        room->setChatClients(
            {clientRecord(1, "me", "members"), clientRecord(2, "ann", "members", {{"visible", 0}})});
        // Makes sure of the starting point: ann is a member but has no row, so her removal cannot
        // be seen in the model and is checked through the membership below.
        ASSERT_EQ(nicks(room->clients()), (QStringList{"me"}));
        QSignalSpy sounds(SoundsManager::getInstance(), &SoundsManager::playRequested);
        ServerEvent e(type, 1, {}, 2, 10);
        ServerEventsManager::getInstance()->dispatch(e);
        EXPECT_FALSE(room->hasChatClientWithId(2)) << type.toStdString();
        // Counts the unfiltered members, of whom only the local user is left.
        EXPECT_EQ(room->chatClients().size(), 1) << type.toStdString();
        EXPECT_FALSE(ChatClient::getById(2)) << "dropped from the registry: " << type.toStdString();
        EXPECT_EQ(sounds.count(), 0) << "nobody saw him: " << type.toStdString();
    }
}

TEST_F(ChatRoomTest, KickAndBanTakeTheIdFromAnObjectOrABareBody) {
    // The id may arrive as a "clientId" entry of a map, as a number or as a numeric string, and
    // all of them must lead to client 2.
    const struct {
        QString type;
        QVariant body;
    } cases[] = {
        {ServerEvent::NOTIFICATION_USER_KICKED, QVariantMap{{"clientId", 2}}},
        {ServerEvent::NOTIFICATION_USER_KICKED, 2},
        {ServerEvent::NOTIFICATION_USER_KICKED, "2"},
        {ServerEvent::NOTIFICATION_USER_BANNED, QVariantMap{{"clientId", 2}, {"token", "t"}}},
        {ServerEvent::NOTIFICATION_USER_BANNED, 2},
    };
    for (const auto& c : cases) {
        room->setChatClients({clientRecord(1, "me", "members"), clientRecord(2, "ann", "members"),
                              clientRecord(3, "bob", "members")});
        const int before = countRequests();
        push(1, c.type, 3, 10, c.body); // the moderator bob kicks ann
        // The sender is the moderator, not the person removed. If the sender were taken as the
        // target, as with a leave, bob would be missing here instead of ann.
        EXPECT_EQ(nicks(room->clients()), (QStringList{"bob", "me"})) << c.type.toStdString();
        // This differs from a leave, a logout or a timeout, which drop the client from the
        // registry too.
        EXPECT_TRUE(ChatClient::getById(2)) << "kicked users stay registered";
        EXPECT_EQ(countRequests(), before + 1);
        // Frees the next round to send its own request; the clock stands still here, so an
        // unanswered one would hold it back.
        answerLastCount(2);
    }
    push(1, ServerEvent::NOTIFICATION_USER_KICKED, 3, 10, 1);
    EXPECT_TRUE(room->hasChatClientWithId(1)) << "the local user is not removed by the room";
    // No client has id 77, so the list stays as it was.
    push(1, ServerEvent::NOTIFICATION_USER_KICKED, 3, 10, 77);
    EXPECT_EQ(nicks(room->clients()), (QStringList{"bob", "me"}));
}

TEST_F(ChatRoomTest, EntriesAndLeavesOfTheCurrentRoomAreHeardKicksAreNot) {
    QSignalSpy sounds(SoundsManager::getInstance(), &SoundsManager::playRequested);
    push(2, ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 4, 10, clientRecord(4, "bea", "members"));
    push(2, ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 5, 11, clientRecord(5, "cy", "members")); // elsewhere
    push(1, ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, 4, 10);
    push(1, ServerEvent::NOTIFICATION_USER_KICKED, 3, 10, 2);
    QStringList names;
    for (const auto& args : sounds)
        names << args.at(0).toString();
    // Four events give two sounds: the entry into room 11 and the kick are silent. The order of
    // the names is the order of the events.
    EXPECT_EQ(names, (QStringList{"userenterroom.mp3", "userleaveroom.mp3"}));
}

TEST_F(ChatRoomTest, TheRoomAnnouncesAndOnlyItsManagerActs) {
    QSignalSpy entered(room.data(), &ChatRoom::memberEntered);
    QSignalSpy left(room.data(), &ChatRoom::memberLeft);
    QSignalSpy wanted(room.data(), &ChatRoom::clientsCountWanted);
    push(2, ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 4, 10, clientRecord(4, "bea", "members"));
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered.at(0).at(1).value<QSharedPointer<ChatClient>>()->nickName(), "bea");
    EXPECT_EQ(wanted.count(), 1);
    // With this request answered, the missing request further down cannot be put down to one still
    // waiting.
    answerLastCount(4);
    // Nobody acting on it: the room itself calls the server for nothing and plays nothing.
    room->disconnect(RoomsManager::getInstance());
    QSignalSpy sounds(SoundsManager::getInstance(), &SoundsManager::playRequested);
    const int before = countRequests();
    push(1, ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, 4, 10);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(wanted.count(), 2);
    EXPECT_EQ(countRequests(), before);
    EXPECT_EQ(sounds.count(), 0);
}

TEST_F(ChatRoomTest, DeletedRoomIgnoresEvents) {
    // The fixture's shared pointer keeps the room object alive after it leaves the list, so its
    // reaction to events can still be observed.
    RoomsManager::getInstance()->rooms()->remove(room.data());
    const int before = countRequests();
    ServerEvent enter(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 2, clientRecord(4, "bea"), 4, 10);
    // Direct dispatch does not go through the usual intake, so bea is registered by hand. An entry
    // that got through would then have a client to add.
    ChatClient::updateOrCreate(clientRecord(4, "bea"));
    ServerEventsManager::getInstance()->dispatch(enter);
    ServerEvent leave(ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, 1, {}, 2, 10);
    ServerEventsManager::getInstance()->dispatch(leave);
    EXPECT_EQ(countRequests(), before);
    // Bea's entry would have added a row and ann's leave would have removed one; neither happened.
    EXPECT_EQ(nicks(room->clients()), (QStringList{"ann", "bob", "me"}));
}

TEST_F(ChatRoomTest, VisibilityEventRefiltersAfterTheClientsTookTheValue) {
    QSignalSpy removed(room->clients(), &QAbstractItemModel::rowsRemoved);
    const int before = countRequests();
    // Ann's client object has to take the new value before the room filters. In the opposite order
    // the filter would still see her as visible and keep her row.
    push(1, ServerEvent::NOTIFICATION_USER_VISIBILITY_CHANGED, 2, 10, 0);
    EXPECT_EQ(nicks(room->clients()), (QStringList{"bob", "me"}));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(countRequests(), before + 1);
    EXPECT_EQ(room->clientsCount(), 2);
}

TEST_F(ChatRoomTest, HasAndRemoveMatchByIdOrNickname) {
    // A separate object outside the registry, with an unknown id but ann's nickname, so a match
    // can come from the nickname alone.
    const auto sameNick = QSharedPointer<ChatClient>::create(clientRecord(77, "ann"));
    EXPECT_TRUE(room->hasChatClient(sameNick));
    EXPECT_FALSE(room->hasChatClient({}));
    EXPECT_FALSE(room->hasChatClientWithId(77)) << "77 is not registered";
    QSignalSpy members(room.data(), &ChatRoom::chatRoomClientsOnlineChanged);
    room->removeChatClient(sameNick);
    // Removal also went by nickname: an object with id 77 took out member 2.
    EXPECT_FALSE(room->hasChatClientWithId(2));
    EXPECT_EQ(members.count(), 0) << "removeChatClient raises nothing";
    // The lookup gives what the registry gives, also for someone who is no longer a member.
    EXPECT_EQ(room->getClientById(2), ChatClient::getById(2));
    EXPECT_EQ(room->localClient(), ChatClient::getById(1));
}

TEST_F(ChatRoomTest, MinuteTimerAdvancesLocalTimesAndRedraws) {
    // One minute before a full hour, so the first tick must carry over: 10:59 becomes 11:00, and
    // the second tick gives 11:01.
    const QDateTime t(QDate(2024, 6, 1), QTime(10, 59, 0), Qt::LocalTime);
    // Rooms visited before do not make the clock run faster.
    const auto other = ChatRoom::getById(11);
    RoomsManager::getInstance()->setCurrentRoom(other);
    // The local user is one shared object in both rooms. If the timer of room 11 kept running
    // after the switch back, his time would advance twice per minute.
    other->setChatClients({clientRecord(1, "me", "members")});
    RoomsManager::getInstance()->setCurrentRoom(room);
    room->setChatClients(
        {clientRecord(1, "me", "members", {{"localTime", t}}), clientRecord(2, "ann", "members")});
    QSignalSpy members(room.data(), &ChatRoom::chatRoomClientsOnlineChanged);
    clock.advance(60000);
    EXPECT_EQ(members.count(), 1);
    const QDateTime after = ChatClient::getById(1)->record().value("localTime").toDateTime();
    EXPECT_EQ(after.time().hour(), 11);
    EXPECT_EQ(after.time().minute(), 0);
    EXPECT_FALSE(ChatClient::getById(2)->record().value("localTime").isValid()) << "nothing to advance";
    clock.advance(60000);
    EXPECT_EQ(members.count(), 2);
    EXPECT_EQ(ChatClient::getById(1)->record().value("localTime").toDateTime().time().minute(), 1);
    EXPECT_EQ(clock.activeTimers(60000), 1) << "one timer, for the current room";
    // Without a current room no minute timer may remain.
    RoomsManager::getInstance()->setCurrentRoom({});
    EXPECT_EQ(clock.activeTimers(60000), 0);
}

TEST_F(ChatRoomTest, SetChatClientsChangedUnderneathIsRepeatedTenMsLater) {
    // A handler of a client's change event changes the list while the switch reply is taken in.
    const auto ann = ChatClient::getById(2);
    // Serves as the context of the connection. It is destroyed at the end of the test, which cuts
    // the handler off before the locals it refers to could be used from TearDown.
    QObject changer;
    bool once = true;
    QObject::connect(ann.data(), &ChatClient::chatClientStatusChanged, &changer, [&] {
        // Lets only the first update interfere. The repeated run updates ann again, and a handler
        // that interfered each time could disturb that one too.
        if (once) {
            once = false;
            room->removeChatClient(ChatClient::getById(3));
        }
    });
    // Updating ann runs the handler, which removes bob halfway through. The call notices that the
    // list has changed, leaves it as it is, without dan, and tries the whole list again later.
    room->setChatClients({clientRecord(1, "me", "members"), clientRecord(2, "ann", "members"),
                          clientRecord(4, "dan", "members")});
    EXPECT_EQ(nicks(room->clients()), (QStringList{"ann", "me"})) << "not yet";
    // Checks both sides of the delay: nothing after 9 ms, the complete list after 10 ms.
    clock.advance(9);
    EXPECT_FALSE(room->hasChatClientWithId(4));
    clock.advance(1);
    EXPECT_EQ(nicks(room->clients()), (QStringList{"ann", "dan", "me"}));
}

TEST_F(ChatRoomTest, ProfileChangeRedrawsTheCurrentRoomsRows) {
    QSignalSpy members(room.data(), &ChatRoom::chatRoomClientsOnlineChanged);
    const auto ann = ChatClient::getById(2);
    // The group icon signal is watched too, although it is not expected, because only then does
    // its absence from the recorded names prove anything.
    test::SignalOrder order(ann.data(), {"chatClientAvatarSmallChanged", "chatClientAvatarMediumChanged",
                                         "chatClientAvatarMedium2Changed", "mediumAvatarUrlChanged",
                                         "profileInfoChanged", "groupAvatarSmallChange"});
    // The receiver is 0, so the event names no room; the current room redraws because ann is one
    // of its members. The body is JSON text, which ends up parsed in her profile.
    push(2, ServerEvent::NOTIFICATION_USER_PROFILE_CHANGED, 2, 0, R"({"setMood":"happy"})");
    EXPECT_EQ(ann->profile().value("setMood"), "happy");
    EXPECT_EQ(members.count(), 1);
    EXPECT_EQ(order.names,
              (QStringList{"chatClientAvatarSmallChanged", "chatClientAvatarMediumChanged",
                           "chatClientAvatarMedium2Changed", "mediumAvatarUrlChanged", "profileInfoChanged"}))
        << "the group icons stay";
}

} // namespace
