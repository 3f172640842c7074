#include "ScreenFixture.h"

#include "BrivoApp.h"
#include "BrivoAppStartup.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/SoundType.h"
#include "chat/client/managers/LoginManager.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/ChatView.h"
#include "views/support/GlobalMessageHolder.h"
#include "views/support/GlobalMessageView.h"

#include <QTemporaryDir>

using namespace brivo;

namespace {

class BrivoAppTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_TRUE(m_prefs.isValid());
        LocalPreferenceStore::resetAll();
        LocalPreferenceStore::setStorageDirectory(m_prefs.path());
        BrivoApp::resetInstance();
        app = BrivoApp::getInstance();
        app->sessionStart({{"localClientId", kLocalId}, {"startupRoomId", kRoomId}});
    }
    void TearDown() override {
        BrivoApp::resetInstance();
        ScreenFixture::TearDown();
    }
    void session(const QString& type, const QVariant& body) {
        ServerEvent e(type, 1, body, 8, kRoomId);
        emit app->startup()->sessionServerEvent(&e);
        lastBody = e.body();
    }

    QTemporaryDir m_prefs;
    BrivoApp* app = nullptr;
    QVariant lastBody;
};

QVariantMap roomRecord(int id, int index, int max, int count) {
    return {{"id", id},
            {"name", QString("r%1").arg(id)},
            {"room_index", index},
            {"max_users", max},
            {"clientsCount", count}};
}

} // namespace

TEST_F(BrivoAppTest, StartupRoomChoice) {
    const struct {
        const char* name;
        QVariantList rooms;
        qint32 requested;
        qint32 chosen;
    } cases[] = {
        {"not full", {roomRecord(5, 1, 20, 3)}, 5, 5},
        {"exactly full: first other in index order",
         {roomRecord(5, 1, 20, 20), roomRecord(6, 3, 10, 1), roomRecord(7, 2, 10, 10),
          roomRecord(8, 4, 10, 0)},
         5,
         6},
        {"over its maximum counts as not full", {roomRecord(5, 1, 20, 21)}, 5, 5},
        {"every other room full", {roomRecord(5, 1, 20, 20), roomRecord(6, 2, 1, 1)}, 5, 0},
        {"unknown room: the first one not full", {roomRecord(6, 2, 5, 1), roomRecord(7, 1, 5, 5)}, 99, 6},
        {"no maximum: an empty room is not full", {roomRecord(5, 1, 0, 0), roomRecord(6, 2, 0, 0)}, 5, 5},
        {"no maximum as the other room", {roomRecord(5, 1, 2, 2), roomRecord(6, 2, 0, 0)}, 5, 6},
    };
    for (const auto& c : cases) {
        RoomsManager::resetInstance();
        RoomsManager::getInstance()->setRooms(c.rooms);
        EXPECT_EQ(BrivoApp::chooseStartupRoom(c.requested), c.chosen) << c.name;
    }
}

TEST_F(BrivoAppTest, ForcedExitOnlyForTheLocalUser) {
    ASSERT_EQ(app->currentState(), "home");
    session(ServerEvent::NOTIFICATION_USER_KICKED, 9);
    EXPECT_EQ(app->currentState(), "home");
    session(ServerEvent::NOTIFICATION_USER_DELETED, QString::number(kLocalId)); // digits text counts
    EXPECT_EQ(app->currentState(), "login");
    EXPECT_EQ(app->login()->currentState(), "home");
}

TEST_F(BrivoAppTest, RefusedLoginAgainShowsTheLoginFormWithTheReason) {
    ASSERT_EQ(app->currentState(), "home");
    emit LoginManager::getInstance()->loginEventLoginFailed("Your session has expired.");
    EXPECT_EQ(app->currentState(), "login");
    EXPECT_EQ(app->login()->currentState(), "error");
    EXPECT_EQ(app->login()->errorMessage(), "Your session has expired.");
}

TEST_F(BrivoAppTest, BanStoresTheTokenBeforeLeaving) {
    session(ServerEvent::NOTIFICATION_USER_BANNED, QVariantMap{{"clientId", 9}, {"token", "other"}});
    EXPECT_EQ(app->currentState(), "home");
    session(ServerEvent::NOTIFICATION_USER_BANNED, QVariantMap{{"clientId", kLocalId}, {"token", "tok-1"}});
    EXPECT_EQ(app->currentState(), "login");
    EXPECT_TRUE(app->startup()->isBanned());
    EXPECT_EQ(lastBody, QVariant(kLocalId)) << "later subscribers see the bare id";
    // On disk, as the next start reads it.
    LocalPreferenceStore::resetAll();
    LocalPreferenceStore::setStorageDirectory(m_prefs.path());
    EXPECT_EQ(LocalPreferenceStore::getStore(LocalPreferenceStore::BAN_INFO)->value("ban_token").toString(),
              "tok-1");
}

TEST_F(BrivoAppTest, GlobalMessagesAndBack) {
    session(ServerEvent::MESSAGE_GLOBAL_PRIVATE, QVariantMap{{"nickname", "admin"}, {"message", "first"}});
    ASSERT_EQ(app->currentState(), "adminMessage");
    session(ServerEvent::MESSAGE_GLOBAL_PRIVATE,
            QVariantMap{{"nickname", "admin"}, {"message", "<B>second</B>"}});
    EXPECT_EQ(app->globalMessageView()->textArea()->paragraphs(),
              QStringList({"admin: first", "admin: <b>second</b>"}));
    app->globalMessageView()->back();
    EXPECT_EQ(app->currentState(), "home") << "the second message did not change where back leads";
}

TEST_F(BrivoAppTest, WelcomeMessageGetsTheLoginNameOnce) {
    app->login()->setUsername("alice");
    RoomsManager::getInstance()->setRooms(
        {QVariantMap{{"id", kRoomId}, {"name", "Lobby"}, {"welcome_message", "Hi %username% %username%"}}});
    RoomsManager::getInstance()->setCurrentRoom(ChatRoom::getById(kRoomId));
    QSignalSpy entered(app, &BrivoApp::firstRoomEntered);
    app->firstRoomReply(QVariant()); // refused: nothing shown, no first room
    EXPECT_EQ(entered.count(), 0);
    QVariantList last{QVariantMap{{"login", "bob"}, {"body", "<HTML><P><B>earlier</B></P></HTML>"}}};
    app->firstRoomReply(
        QVariantMap{{"clientsOnline", QVariantList{client(kLocalId, "alice")}}, {"lastMessages", last}});
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(app->home()->chat()->textAreaChat()->paragraphs(),
              QStringList({"Hi alice %username%", "", "<b>bob: earlier</b>"}));
    EXPECT_EQ(soundNames(), QStringList({SoundType::WELCOME_MESSAGE, SoundType::PUBLIC_MESSAGE_RECEIVED}));
}
