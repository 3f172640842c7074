/*
 * Checks the row that shows one user in a list, the avatar view, and the home screen that opens
 * private chats. A row is given a client and then keeps itself current from that client's signals
 * and from server events. Choosing a user is announced through the UserSelectedEvent hub, and Home
 * reacts by opening a private chat. The removal test uses the private chat fixture instead of the
 * plain screen one, because it has to inspect the calls sent and play the server's replies.
 */
#include "PrivateChatFixture.h"
#include "ScreenFixture.h"

#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/BuddiesManager.h"

#include "views/Home.h"
#include "views/renderers/UsersOnlineRenderer.h"
#include "views/users/UserLists.h"
#include "views/users/UserSelectedEvent.h"

using namespace brivo;

namespace {
class ListsTest : public test::ScreenFixture {};
class ListRemovalTest : public test::PrivateChatFixture {};
} // namespace

TEST_F(ListsTest, LocalTimeLabel) {
    const QDateTime utc(QDate(2024, 5, 1), QTime(21, 5), Qt::UTC);
    // The offset is in minutes and is subtracted from UTC: 21:05 with -120 gives 23:05, and 12:00
    // with 300 gives 07:00. The label uses a twelve-hour clock without an hour 0, so 00:07 reads
    // 12:07 AM.
    const struct {
        QDateTime now;
        int offset;
        const char* text;
    } cases[] = {
        {utc, -120, "11:05 PM Local Time"},
        {QDateTime(QDate(2024, 5, 1), QTime(0, 7), Qt::UTC), 0, "12:07 AM Local Time"},
        {QDateTime(QDate(2024, 5, 1), QTime(13, 0), Qt::UTC), 0, "01:00 PM Local Time"},
        {QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC), 300,
         "07:00 AM Local Time"}, // west of Greenwich
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsersOnlineRenderer::localTimeText(c.now, c.offset), c.text);
}

TEST_F(ListsTest, RowFollowsOnlyItsOwnClient) {
    UsersOnlineRenderer row;
    EXPECT_FALSE(row.showDelete());
    // Only the buddy and blocked types offer deletion; a new row and the normal type do not.
    row.setType("buddy");
    EXPECT_TRUE(row.showDelete());
    row.setType("blocked");
    EXPECT_TRUE(row.showDelete());
    row.setType("normal");
    EXPECT_FALSE(row.showDelete());

    // Counts over the three setData() calls that follow: bob is announced once, null is ignored
    // and bob again is no change, so the total is one.
    QSignalSpy localChanged(&row, &UsersOnlineRenderer::isLocalClientChanged);
    row.setData(ChatClient::getById(8).data());
    EXPECT_EQ(row.nickname(), "bob");
    EXPECT_EQ(row.rowHeight(), 44);
    EXPECT_EQ(row.avatarSize(), 27);
    row.setData(nullptr); // a missing value keeps the client
    EXPECT_EQ(row.nickname(), "bob");
    row.setData(ChatClient::getById(8).data()); // the same client: nothing announced
    EXPECT_EQ(localChanged.count(), 1);

    // The sender is the one who watches. Carol's event must not mark bob's row, but it is
    // remembered: when the row is given carol further down, the mark has to appear.
    deliver(ServerEvent::NOTIFICATION_USER_START_WATCH_VIDEO, {}, 9, kLocalId, 0); // another user
    EXPECT_FALSE(row.watcher());
    deliver(ServerEvent::NOTIFICATION_USER_START_WATCH_VIDEO, {}, 8, kLocalId, 0);
    EXPECT_TRUE(row.watcher());
    deliver(ServerEvent::NOTIFICATION_CAMERA_TURN_ON, {}, 8, kRoomId);
    EXPECT_TRUE(row.webcamVisible());
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_VIDEO, 55, 9, kRoomId); // unknown body: no row changes
    EXPECT_TRUE(row.webcamVisible());
    // In a ban the body names the subject and the sender is the moderator, so bob's row changes
    // although the event comes from carol.
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_VIDEO, 8, 9, kRoomId);
    EXPECT_FALSE(row.webcamVisible());

    // The eye mark is the shown user's: a recycled row shows whether its new user watches.
    deliver(ServerEvent::NOTIFICATION_USER_STOP_WATCH_VIDEO, {}, 8, kLocalId, 0);
    EXPECT_FALSE(row.watcher()) << "bob stopped watching";
    deliver(ServerEvent::NOTIFICATION_USER_START_WATCH_VIDEO, {}, 8, kLocalId, 0);
    row.setData(ChatClient::getById(9).data());
    EXPECT_TRUE(row.watcher()) << "carol still watches";
    // Bob's event reaches a row that now shows carol and must leave her mark alone.
    deliver(ServerEvent::NOTIFICATION_USER_STOP_WATCH_VIDEO, {}, 8, kLocalId, 0);
    EXPECT_TRUE(row.watcher());
    deliver(ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, {}, 9, kRoomId, 2);
    EXPECT_FALSE(row.watcher()) << "who leaves the room watches no more";
    UsersOnlineRenderer recycled;
    recycled.setData(ChatClient::getById(8).data());
    EXPECT_FALSE(recycled.watcher()) << "a row given bob after he stopped has no mark";
}

TEST_F(ListsTest, RowRedrawsOnEveryChangeOfItsClient) {
    UsersOnlineRenderer row;
    const auto bob = ChatClient::getById(8);
    row.setData(bob.data());
    QSignalSpy redrawn(&row, &UsersOnlineRenderer::dataChanged);

    deliver(ServerEvent::NOTIFICATION_USER_STATUS_CHANGED, "Away", 8, kRoomId);
    deliver(ServerEvent::NOTIFICATION_USER_STATUS_CHANGED, "Busy", 8, kRoomId);
    EXPECT_EQ(row.status(), "Busy");
    EXPECT_EQ(redrawn.count(), 2);

    // Whatever the client announces, the row hears it.
    const QMetaObject* meta = &ChatClient::staticMetaObject;
    // Walks through the methods the client class adds to QObject, so a signal added later is
    // tested without any change here. Signals with parameters are skipped, since invoke() is given
    // no arguments.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod signal = meta->method(i);
        if (signal.methodType() != QMetaMethod::Signal || signal.parameterCount() != 0)
            continue;
        // Cleared before each signal, so every one has to cause exactly one redraw, neither none
        // nor two.
        redrawn.clear();
        // A direct connection runs the connected slots before invoke() returns, so the count can
        // be read right away.
        ASSERT_TRUE(signal.invoke(bob.data(), Qt::DirectConnection)) << signal.methodSignature().constData();
        EXPECT_EQ(redrawn.count(), 1) << signal.methodSignature().constData();
    }

    // A recycled row no longer hears its old client.
    row.setData(ChatClient::getById(9).data());
    // Giving the row a new client may redraw it too, so the count starts again before the old
    // client changes.
    redrawn.clear();
    bob->setStatus("Away");
    EXPECT_EQ(redrawn.count(), 0);
}

// A tap on the own row asks for the own camera. On another user's row it asks to watch, and only
// if that user's settings allow it.
TEST_F(ListsTest, WebcamTap) {
    UsersOnlineRenderer own;
    own.setData(ChatClient::getLocalChatClient().data());
    QSignalSpy showOwn(&own, &UsersOnlineRenderer::showRemoteCamera);
    QSignalSpy watchOwn(&own, &UsersOnlineRenderer::watchWebcam);
    own.webcamTapped();
    EXPECT_EQ(showOwn.count(), 1);
    EXPECT_EQ(watchOwn.count(), 0);

    // The who value goes into whoCanViewWebcam: -1 admits everyone and -3 nobody, while 1 and 2
    // are group ids, of which 1 is the local user's.
    const struct {
        const char* name;
        qint32 who;
        bool allowed;
    } cases[] = {{"everyone", -1, true},
                 {"nobody", -3, false},
                 {"the local user's group", 1, true},
                 {"another group", 2, false}};
    for (const auto& c : cases) {
        ChatClient::updateOrCreate(
            QVariantMap{{"id", 8},
                        {"login", "bob"},
                        {"loginCensored", "bob"},
                        {"group_name", "mutes"},
                        {"settings", QString("{\"whoCanViewWebcam\":%1}").arg(c.who)}});
        UsersOnlineRenderer row;
        row.setData(ChatClient::getById(8).data());
        QSignalSpy watch(&row, &UsersOnlineRenderer::watchWebcam);
        row.webcamTapped();
        EXPECT_EQ(watch.count(), c.allowed ? 1 : 0) << c.name;
    }
}

TEST_F(ListsTest, AvatarTileChosenTwiceRaisesTwice) {
    AvatarsView avatars;
    ASSERT_NE(avatars.userList(), nullptr);
    ASSERT_GT(avatars.userList()->rowCount(), 0);
    QSignalSpy selected(UserSelectedEvent::hub(), &UserSelectedEvent::userSelected);
    // The index does not stay at 0 after a choice but returns to -1. Otherwise the second call
    // would set the value already there and a repeated tap would raise nothing.
    avatars.setSelectedIndex(0);
    avatars.setSelectedIndex(0);
    EXPECT_EQ(selected.count(), 2);
    EXPECT_EQ(avatars.selectedIndex(), -1);
}

TEST_F(ListsTest, HomeOpensPrivateChats) {
    Home home;
    EXPECT_EQ(home.currentState(), "normal");
    UserSelectedEvent::raise(404); // not registered
    EXPECT_EQ(home.currentState(), "normal");
    UserSelectedEvent::raise(8);
    EXPECT_EQ(home.currentState(), "privateChat");
    EXPECT_EQ(home.privateChatTitle(), "Private chat with bob");
    EXPECT_EQ(home.user(), 8);
    // A private message from someone else does not change the partner; a call invitation does.
    deliver(ServerEvent::MESSAGE_PRIVATE, "psst", 9, kLocalId, 0);
    EXPECT_EQ(home.privateChatTitle(), "Private chat with bob");
    deliver(ServerEvent::INVITE_PRIVATEVOICE, {}, 9, kLocalId, 0);
    EXPECT_EQ(home.privateChatTitle(), "Private chat with carol");
    home.closePrivateChat();
    EXPECT_EQ(home.currentState(), "normal");
    // A message opens nothing by itself; the notice's tap opens the writer's conversation.
    deliver(ServerEvent::MESSAGE_PRIVATE, "hello", 8, kLocalId, 0);
    EXPECT_EQ(home.currentState(), "normal");
    // The last chat open was with carol, but the message that came in after closing it is bob's.
    // The unread message decides who is shown, not the earlier partner.
    home.openUnreadPrivate();
    EXPECT_EQ(home.currentState(), "privateChat");
    EXPECT_EQ(home.privateChatTitle(), "Private chat with bob");
}

// The row removes its own client by id, also after the registry dropped him (he left) or holds
// another object for him (he came back).
TEST_F(ListRemovalTest, RowRemovesItsUserAfterHeLeftOrCameBack) {
    // Both lists are tried, each with bob gone from the registry and with bob registered again as
    // a new object.
    const struct {
        const char* type;
        const char* method;
        bool cameBack;
    } cases[] = {{"buddy", "ChatClientService.removeBuddy", false},
                 {"blocked", "ChatClientService.removeBlocked", false},
                 {"buddy", "ChatClientService.removeBuddy", true},
                 {"blocked", "ChatClientService.removeBlocked", true}};
    for (const auto& c : cases) {
        const QString type = c.type;
        // Each pass puts all three back into the room, because the pass before made bob leave.
        room->setChatClients({client(kLocalId, "alice"), client(8, "bob"), client(9, "carol")});
        const auto bob = ChatClient::getById(8);
        ASSERT_TRUE(bob);
        auto* buddies = BuddiesManager::getInstance();
        auto* blocked = BlockedManager::getInstance();
        // Bob is put on both lists in every pass, so a removal from the wrong one would leave him
        // on the list that is checked.
        buddies->setBuddies({client(8, "bob")});
        blocked->setBlocked({client(8, "bob")});
        const auto list = [&] {
            return type == "buddy" ? buddies->users() : blocked->users();
        };
        ASSERT_TRUE(list()->findByIdOrNick(8, {}));

        UsersOnlineRenderer row;
        row.setType(type);
        row.setData(list()->findByIdOrNick(8, {}).data());
        deliver(ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, {}, 8, kRoomId);
        ASSERT_FALSE(ChatClient::getById(8)) << "the registry dropped him";
        if (c.cameBack) {
            ChatClient::updateOrCreate(client(8, "bob"));
            // The registry has to hold another object than the row does, or this case would not
            // differ from an ordinary removal.
            ASSERT_NE(ChatClient::getById(8).data(), row.chatClient());
        }

        // Forgets the calls made during the preparation, so the count of one covers the tap alone.
        clearSent();
        row.deleteTapped();
        ASSERT_EQ(sent(c.method).size(), 1) << c.type << (c.cameBack ? " came back" : " left");
        // The id is the third value of the call. When bob has left, the registry cannot supply it,
        // so it has to come from the row.
        EXPECT_EQ(sent(c.method).value(0).value(2), 8);
        // Plays the server's consent; the list is checked only after it.
        reply(c.method, true);
        EXPECT_FALSE(list()->findByIdOrNick(8, {})) << c.type << (c.cameBack ? " came back" : " left");
    }
}
