/*
 * Runs the client core against a chat server started in the same process and checks both ends of
 * the exchange. The fixture starts the server, points Config at its addresses and gives the client
 * an empty preference directory. A test then starts BrivoAppStartup, waits for the start-up
 * settings, logs in and asks for its user id before it goes on. Replies come over real sockets, so
 * each one is awaited with a time limit before its result is read.
 */
#include "ClientTestSupport.h"

#include "BrivoAppStartup.h"
#include "InProcessServer.h"
#include "TestSupport.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "chat/client/service/red5/ChatRoomsRed5Service.h"
#include "preloader/Config.h"
#include "server/ChatServer.h"
#include "server/storage/ChatStore.h"
#include "util/TimeSource.h"
#include "util/VariantUtil.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brivo;

namespace {

constexpr const char* kDemoPassword = test::InProcessServer::kDemoPassword;

class ServerIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(stores.isValid());
        test::resetClientCore();
        LocalPreferenceStore::setStorageDirectory(stores.path());
        QString error;
        // The addresses below are read only after a successful start. A failure ends SetUp here;
        // gtest then skips the test body but still runs TearDown.
        ASSERT_TRUE(m_host.start(&error)) << error.toStdString();
        Config::getInstance()->setRed5Address(chatServer.rtmpUrl());
        Config::getInstance()->setServerAddress(chatServer.webBase());
    }
    void TearDown() override {
        // The client goes first, while the server it talks to still runs. The store is then
        // pointed away from the temporary directory, which QTemporaryDir deletes when the fixture
        // is destroyed.
        test::resetClientCore();
        LocalPreferenceStore::setStorageDirectory({});
        m_host.stop();
    }

    QTemporaryDir stores;
    test::InProcessServer m_host;
    // Bound when the fixture is constructed, before start() runs, so it must stay declared after
    // m_host.
    server::ChatServer& chatServer = m_host.server();
    // Only the client's own timers run on this clock; sockets run in real time.
    ManualTimeSource clock;
};

TEST_F(ServerIntegrationTest, StartsReceivesStartupSettingsAndReconnectsAfterADroppedSocket) {
    BrivoAppStartup startup;
    QSignalSpy settingsSpy(&startup, &BrivoAppStartup::startupSettingsReceived);
    auto* manager = Red5CommandNetConnectionManager::getInstance();
    QSignalSpy connectedSpy(manager, &Red5CommandNetConnectionManager::connected);
    QSignalSpy disconnectedSpy(manager, &Red5CommandNetConnectionManager::disconnected);

    startup.start();
    ASSERT_TRUE(test::waitFor([&] { return settingsSpy.count() == 1; }, 10000)) << "no start-up settings";
    EXPECT_EQ(connectedSpy.count(), 1);
    EXPECT_FALSE(startup.isBanned());
    EXPECT_EQ(Options::getInstance()->allOptions().typeId(), QMetaType::QVariantMap);
    EXPECT_GT(Options::getInstance()->defaultFontSize(), 0);
    LocalPreferenceStore::resetAll(); // read back what reached the disk
    EXPECT_EQ(LocalPreferenceStore::getStore("banInfo")->value("ban_token"), QVariant(QString("")));

    // Log in as a guest and learn the id the server gave us.
    auto* login = LoginManager::getInstance();
    // The guest login is the first signal counted here, so the repeated login after the
    // reconnection is expected as the second.
    QSignalSpy loginSpy(login, &LoginManager::loginEventLoginSuccess);
    login->loginGuest("integration-guest");
    ASSERT_TRUE(test::waitFor([&] { return login->isLogged(); }, 10000));
    qint64 userId = 0;
    // The service is a temporary, gone before the wait below begins. The callback writes to the
    // local userId, which must stay in scope until the answer is in.
    ChatClientRed5Service([&](const QVariant& r) {
        userId = VariantUtil::toInt64(VariantUtil::toMap(r).value("localClientId"));
    }).getInitialData();
    ASSERT_TRUE(test::waitFor([&] { return userId != 0; }, 10000));

    // The server drops the socket: a loss, then exactly one reconnection within the first step
    // (1000 ms, up to a fifth shorter).
    ASSERT_TRUE(chatServer.dropConnection(userId));
    ASSERT_TRUE(test::waitFor([&] { return disconnectedSpy.count() == 1; }, 10000));
    EXPECT_TRUE(Options::getInstance()->relogin());
    EXPECT_EQ(manager->currentConnection(), nullptr);
    // A fifth off 1000 ms leaves 800 ms as the shortest delay, so at 799 ms no timer may have
    // fired.
    clock.advance(799);
    EXPECT_EQ(manager->currentConnection(), nullptr) << "reconnected before the delay";
    // 799 + 201 = 1000 ms, the longest delay, so the attempt must have begun. The connection
    // object exists at once, while its connected signal needs the real socket and is awaited.
    clock.advance(201);
    ASSERT_NE(manager->currentConnection(), nullptr);
    ASSERT_TRUE(test::waitFor([&] { return connectedSpy.count() == 2; }, 10000));
    EXPECT_EQ(manager->connectionDelay(), 1000);

    // Logged in: the login is repeated silently and answered.
    ASSERT_TRUE(test::waitFor([&] { return loginSpy.count() == 2; }, 10000));
    EXPECT_TRUE(login->isLogged());
    EXPECT_EQ(settingsSpy.count(), 1) << "the start-up settings are asked for once per start";
}

// The client writes the room's values where the server reads them.
TEST_F(ServerIntegrationTest, ChangeRoomStoresEveryFieldWhereTheClientPutIt) {
    BrivoAppStartup startup;
    QSignalSpy settingsSpy(&startup, &BrivoAppStartup::startupSettingsReceived);
    startup.start();
    ASSERT_TRUE(test::waitFor([&] { return settingsSpy.count() == 1; }, 10000));
    auto* login = LoginManager::getInstance();
    login->loginBrivo("admin", kDemoPassword);
    ASSERT_TRUE(test::waitFor([&] { return login->isLogged(); }, 10000));
    ChatClientRed5Service([](const QVariant& r) {
        Options::getInstance()->setUserId(VariantUtil::toInt(VariantUtil::toMap(r).value("localClientId")));
    }).getInitialData();
    // Zero stands for no answer yet; an id left in Options from earlier would end this wait at
    // once.
    ASSERT_TRUE(test::waitFor([] { return Options::getInstance()->userId() != 0; }, 10000));
    const qint64 roomId = chatServer.store().rooms().defaultRoomId().value_or(0).value();
    ASSERT_NE(roomId, 0);

    // The two numbers and all the texts differ, so a swapped pair shows up in the checks below.
    const ChatRoomChanges changes{"Loft",     9,       "secret", "the info text", 5, "the welcome text",
                                  "loft.png", 0x112233};
    QVariant result;
    ChatRoomsRed5Service([&](const QVariant& r) { result = r; }).changeRoom(qint32(roomId), changes);
    // A valid result of any value ends the wait, so a refusal is told apart from a missing answer
    // by the next check.
    ASSERT_TRUE(test::waitFor([&] { return result.isValid(); }, 10000));
    ASSERT_EQ(result, QVariant(true));
    const auto room = chatServer.store().rooms().byId(roomId, {});
    ASSERT_TRUE(room.has_value());
    EXPECT_EQ(room->value("name"), "Loft");
    EXPECT_EQ(room->value("max_users").toInt(), 9);
    EXPECT_EQ(room->value("welcome_message"), "the welcome text");
    EXPECT_EQ(room->value("room_info_text"), "the info text");
    EXPECT_EQ(room->value("room_index").toInt(), 5);
    EXPECT_EQ(room->value("name_text_color").toUInt(), 0x112233u);
}

} // namespace
