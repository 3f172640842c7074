#include "BrivoApp.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "protocol/ServerEventTypes.h"
#include "views/Login.h"

#include "ScreensFixture.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

void deliver(const QString& type, qint32 sender, const QVariant& body = {}) {
    // An entering user's record is taken in before the event goes round, as the event manager does.
    if (type == QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_ENTER_ROOM))
        ChatClient::updateOrCreate(body);
    ServerEvent e(type, 0, body, sender, 0);
    ServerEventsManager::getInstance()->dispatch(e);
}

} // namespace

class UserMarks : public Screens {
protected:
    void startSession(QVariantMap data = initialData()) {
        auto* app = BrivoApp::getInstance();
        app->login()->setUsername("alice");
        app->sessionStart(data);
        ASSERT_TRUE(test::waitFor([this] { return item("header") && item("header")->isVisible(); }));
    }

    // The shown rows' items of this name, by the nickname of their row.
    QMap<QString, QQuickItem*> byNickname(const char* name) const {
        QMap<QString, QQuickItem*> out;
        for (QQuickItem* mark : shownItems(name)) {
            for (QQuickItem* up = mark; up; up = up->parentItem()) {
                const QVariant client = up->property("chatClient");
                if (auto* c = client.value<QObject*>()) {
                    out[qobject_cast<ChatClient*>(c)->nickName()] = mark;
                    break;
                }
            }
        }
        return out;
    }
};

// The Avatars tab's webcam mark is on while its user publishes, and goes with the camera.
TEST_F(UserMarks, TheAvatarsWebcamMarkFollowsWhoPublishes) {
    startSession();
    RoomsManager::getInstance()->currentRoom()->setChatClients(
        {clientRecord(7, "alice"), clientRecord(8, "bob"), clientRecord(9, "carol", 1, 1)});
    tap("tabAvatars");
    ASSERT_TRUE(test::waitFor([this] { return shownItems("labelNickname").size() == 3; }));
    EXPECT_EQ(shownItems("imageWebcam").size(), 1); // carol's
    ChatClient::getById(8)->setVideo(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownItems("imageWebcam").size(), 2);
    save("avatars-webcam-marks");
    ChatClient::getById(9)->setVideo(false);
    ChatClient::getById(8)->setVideo(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownItems("imageWebcam").isEmpty());
}

// Whoever speaks is ringed on his row and on his avatar tile, and only while he speaks.
TEST_F(UserMarks, ASpeakerIsRingedOnHisRowAndAvatarTile) {
    startSession();
    RoomsManager::getInstance()->currentRoom()->setChatClients(
        {clientRecord(7, "alice"), clientRecord(8, "bob"), clientRecord(9, "carol")});
    for (const char* tab : {"tabUsersOnline", "tabAvatars"}) {
        tap(tab);
        ASSERT_TRUE(test::waitFor([this] { return byNickname("imageAvatar").contains("carol"); })) << tab;
        EXPECT_TRUE(shownItems("speakingRing").isEmpty()) << tab;
        ChatClient::getById(8)->setSpeaking(true);
        ASSERT_TRUE(test::waitFor([this] { return shownItems("speakingRing").size() == 1; })) << tab;
        EXPECT_EQ(byNickname("speakingRing").keys(), QStringList{"bob"}) << tab;
        save(QString("speaking-ring-%1").arg(tab));
        ChatClient::getById(8)->setSpeaking(false);
        EXPECT_TRUE(test::waitFor([this] { return shownItems("speakingRing").isEmpty(); })) << tab;
    }
}

// A buddy who is not logged in reads "Offline", faded; he is online once he enters a room, and
// offline again when he logs out or his connection goes.
TEST_F(UserMarks, OfflineBuddiesLookOffline) {
    QVariantMap data = initialData();
    QVariantMap bob = data["buddies"].toList().value(0).toMap();
    bob["status"] = "Available";
    bob["online"] = false;
    data["buddies"] = QVariantList{bob};
    startSession(data);
    tap("tabBuddies");
    ASSERT_TRUE(test::waitFor([this] { return byNickname("labelStatus").contains("bob"); }));
    const auto status = [this] {
        QQuickItem* label = byNickname("labelStatus").value("bob");
        return label ? label->property("text").toString() : QString("<none>");
    };
    EXPECT_EQ(status(), "Offline");
    EXPECT_LT(byNickname("imageAvatar").value("bob")->opacity(), 0.5);
    save("buddies-offline");

    deliver(protocol::ServerEventTypes::NOTIFICATION_USER_ENTER_ROOM, 8, clientRecord(8, "bob"));
    EXPECT_TRUE(test::waitFor([&] { return status() == "Away"; })) << status().toStdString(); // his own
    EXPECT_EQ(byNickname("imageAvatar").value("bob")->opacity(), 1.0);

    for (const char* gone : {protocol::ServerEventTypes::NOTIFICATION_USER_LOGGED_OUT,
                             protocol::ServerEventTypes::NOTIFICATION_USER_TIMED_OUT}) {
        deliver(protocol::ServerEventTypes::NOTIFICATION_USER_ENTER_ROOM, 8, clientRecord(8, "bob"));
        deliver(gone, 8);
        EXPECT_TRUE(test::waitFor([&] { return status() == "Offline"; })) << gone;
    }
}

// The eye says who watches the user's webcam when tapped, in a full touch target.
TEST_F(UserMarks, TheEyeMarkSaysWhoWatchesWhenTapped) {
    startSession();
    RoomsManager::getInstance()->currentRoom()->setChatClients(
        {clientRecord(7, "alice"), clientRecord(8, "bob"), clientRecord(9, "carol")});
    tap("tabUsersOnline");
    deliver(protocol::ServerEventTypes::NOTIFICATION_USER_START_WATCH_VIDEO, 8);
    ASSERT_TRUE(test::waitFor([this] { return byNickname("imageEye").contains("bob"); }));
    QQuickItem* eye = byNickname("imageEye").value("bob");
    EXPECT_GE(eye->width(), 48);
    EXPECT_GE(eye->height(), 48);
    auto* tip = eye->findChild<QObject*>("markTip");
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->property("opened").toBool());
    tap("imageEye");
    ASSERT_TRUE(test::waitFor([&] { return tip->property("opened").toBool(); }));
    EXPECT_EQ(tip->property("text").toString(), "bob is watching your webcam");
    save("users-eye-explained");
}
