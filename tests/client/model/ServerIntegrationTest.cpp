// The model against the reference server in process: log in, fetch the initial data, switch
// rooms, and see another client enter and leave through the real event path.
#include "ModelTestSupport.h"

#include "InProcessServer.h"

#include "TestSupport.h"
#include "amf/AmfValue.h"
#include "chat/client/Options.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "rtmp/NetConnection.h"
#include "server/ChatServer.h"
#include "util/VariantUtil.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace brivo;

namespace {

// A second user, speaking the wire directly.
class OtherUser {
public:
    // The test makes its first call right after construction and waits for replies only, so
    // nothing here reports whether the connection itself came up.
    explicit OtherUser(const QString& url) { m_nc.connectTo(url); }

    /// Sends `method` with the one array of values; the reply lands in `reply`.
    void call(const QString& method, const QVariantList& values) {
        // Cleared before sending, or waitReply would return at once on the answer to the previous
        // call. One flag serves all calls, so a second call must wait until the first has been
        // answered.
        replied = false;
        // The callback writes into this object, so an OtherUser has to outlive the replies it is
        // waiting for.
        m_nc.call(method, {amf::Value::fromVariant(QVariant(values))}, [this](const amf::Value& r) {
            reply = r.toVariant();
            replied = true;
        });
    }
    bool waitReply() {
        // Gives false after ten seconds, and reply then still holds the answer to an earlier call.
        return test::waitFor([this] { return replied; }, 10000);
    }

    QVariant reply;
    bool replied = false;

private:
    rtmp::NetConnection m_nc;
};

// Each test gets its own server and fresh client singletons, so ids, rooms and login state don't
// leak from one test into the next.
class ServerIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetClientCore();
        GroupsManager::resetInstance();
        QString error;
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_host.start(&error)) << error.toStdString();
        // The address is asked for once the server has started, and stored before the connection
        // manager is initialized.
        Options::getInstance()->setRealtimeRed5(server.rtmpUrl());
        Red5CommandNetConnectionManager::getInstance()->initialize();
    }
    void TearDown() override {
        // The reverse of SetUp: the client side is dropped while the server still runs, and the
        // server stops last.
        test::resetClientCore();
        GroupsManager::resetInstance();
        m_host.stop();
    }

    test::InProcessServer m_host;
    // Bound to an object inside m_host, so it must stay declared after it: members are initialized
    // in order of declaration.
    server::ChatServer& server = m_host.server();
};

TEST_F(ServerIntegrationTest, LoginSwitchAndSeeAnotherUserComeAndGo) {
    auto* login = LoginManager::getInstance();
    // Both spies are attached before the login starts, so neither outcome can be missed, and a
    // refusal ends the wait at once instead of after ten seconds.
    QSignalSpy success(login, &LoginManager::loginEventLoginSuccess);
    QSignalSpy failed(login, &LoginManager::loginEventLoginFailed);
    login->loginGuest("tester");
    ASSERT_TRUE(test::waitFor([&] { return success.count() + failed.count() > 0; }, 10000));
    ASSERT_EQ(success.count(), 1) << (failed.isEmpty() ? "" : failed.at(0).at(0).toString().toStdString());
    EXPECT_TRUE(login->isLogged());

    // What the shell does with the initial data.
    const QVariantMap data = success.at(0).at(0).value<LoginEvent>().initialData.toMap();
    Options::getInstance()->setUserId(VariantUtil::toInt(data.value("localClientId")));
    ASSERT_NE(Options::getInstance()->userId(), 0);
    auto* rooms = RoomsManager::getInstance();
    rooms->setRooms(VariantUtil::toList(data.value("rooms")));
    GroupsManager::getInstance()->setGroups(VariantUtil::toList(data.value("groups")));
    ASSERT_GE(rooms->roomList().size(), 1);
    EXPECT_GE(GroupsManager::getInstance()->groups()->count(), 1);
    // The startup room may not be among the rooms just set. The first room then stands in, which
    // exists because the list was asserted to hold at least one.
    auto start = ChatRoom::getById(VariantUtil::toInt(data.value("startupRoomId")));
    if (!start)
        start = rooms->roomList().first();
    bool registered = false;
    QObject context;
    // The service is a temporary, gone at the end of this statement, while the reply comes later.
    // What the callback needs, registered and context, lives until the test ends.
    ChatClientRed5Service(&context, [&](const QVariant&) { registered = true; }).registerChatClient();
    ASSERT_TRUE(test::waitFor([&] { return registered; }, 10000));

    QSignalSpy switched(rooms, &RoomsManager::roomSwitched);
    rooms->switchRoom(start);
    ASSERT_TRUE(test::waitFor([&] { return switched.count() == 1; }, 10000));
    ASSERT_EQ(rooms->currentRoom(), start);
    // Attached before the visitor arrives, so its entering and leaving are both checked for
    // consistent model signals. Fatal mode aborts on the first violation.
    QAbstractItemModelTester tester(start->clients(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto me = ChatClient::getLocalChatClient();
    ASSERT_TRUE(me);
    EXPECT_EQ(me->nickName(), "tester");
    EXPECT_TRUE(start->hasChatClient(me));
    const int before = start->clientsCount();

    // Another guest logs in and enters the same room.
    OtherUser other(server.rtmpUrl());
    other.call("ChatClientService.loginGuest", {"visitor", 0, "false"});
    ASSERT_TRUE(other.waitReply());
    // The token from the login goes first in each later call of the visitor, which is why the
    // calls are made one after another.
    const QString token = other.reply.toMap().value("accessToken").toString();
    ASSERT_FALSE(token.isEmpty());
    other.call("ChatClientService.getInitialData", {token});
    ASSERT_TRUE(other.waitReply());
    const int otherId = VariantUtil::toInt(other.reply.toMap().value("localClientId"));
    other.call("ChatClientService.registerChatClient",
               {token, otherId, false, QDateTime::currentDateTimeUtc()});
    ASSERT_TRUE(other.waitReply());
    // The third value is null because the visitor is in no room yet. When it moves on below, that
    // place holds the id of the room it leaves.
    other.call("ChatRoomsService.switchRoom",
               {token, otherId, QVariant(), start->id(), QDateTime::currentDateTimeUtc()});
    ASSERT_TRUE(other.waitReply());

    // The visitor's reply comes over its own connection. The tester's client hears of the arrival
    // over another, so that needs a wait of its own.
    ASSERT_TRUE(test::waitFor([&] { return start->hasChatClientWithId(otherId); }, 10000));
    EXPECT_EQ(ChatClient::getById(otherId)->nickName(), "visitor");
    EXPECT_EQ(start->clientsCount(), before + 1);

    // And leaves it for another room, or logs out when there is none.
    const auto rest = rooms->roomList();
    QSharedPointer<ChatRoom> elsewhere;
    // Keeps the last room that isn't start, or stays null when start is the only one.
    for (const auto& r : rest)
        if (r != start)
            elsewhere = r;
    if (elsewhere)
        other.call("ChatRoomsService.switchRoom",
                   {token, otherId, start->id(), elsewhere->id(), QDateTime::currentDateTimeUtc()});
    else
        other.call("ChatClientService.logout", {token});
    ASSERT_TRUE(test::waitFor([&] { return !start->hasChatClientWithId(otherId); }, 10000));
    EXPECT_EQ(start->clientsCount(), before);
    EXPECT_TRUE(start->hasChatClient(me));
}

} // namespace
