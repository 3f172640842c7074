#include "BrivoApp.h"
#include "chat/client/Permissions.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatRoom.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/PrivateChatView.h"
#include "views/users/UserSelectedEvent.h"

#include "ScreensFixture.h"

#include <QMap>
#include <QRectF>

using namespace brivo;
using namespace brivo::test;

namespace {

// The items whose place tells whether a screen is laid out: the shell, the room, the lists and
// the rooms-and-settings container.
const char* const kLaidOut[] = {"header",       "btnRooms",         "btnLogout",        "chatAndListsTabs",
                                "chat",         "roomHeader",       "roomTitle",        "mediaButton",
                                "textAreaChat", "TIchatInput",      "sendButton",       "roomsSide",
                                "roomsDrawer",  "roomsAndSettings", "settingsSelector", "roomsView"};

} // namespace

class LayoutScreens : public Screens {
protected:
    void startSession() {
        auto* app = BrivoApp::getInstance();
        app->login()->setUsername("alice");
        app->sessionStart(initialData());
        ASSERT_TRUE(test::waitFor([this] { return item("header") && item("header")->isVisible(); }));
        RoomsManager::getInstance()->currentRoom()->setChatClients(
            {clientRecord(7, "alice"), clientRecord(8, "bob", 1, 1), clientRecord(9, "carol")});
    }

    // Where each item is on the window, and whether it is shown ("hidden" for an item not shown).
    QMap<QString, QString> geometry() {
        QCoreApplication::processEvents();
        QMap<QString, QString> at;
        for (const char* name : kLaidOut) {
            QQuickItem* i = item(name);
            if (!i || !i->isVisible()) {
                at[name] = "hidden";
                continue;
            }
            const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
            at[name] = QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        return at;
    }
};

// Rotating and resizing across the wide-layout width and back, any number of times, lands on the
// screen a new start at that size shows.
TEST_F(LayoutScreens, ResizingLandsOnTheLayoutOfAFreshStart) {
    startSession();
    const QSize sizes[] = {{400, 800}, {800, 400}, {400, 800}, {1280, 800}, {400, 800}};
    QList<QMap<QString, QString>> resized;
    for (const QSize& s : sizes) {
        m_window->resize(s);
        resized << geometry();
        save(QStringLiteral("resized-%1x%2-%3").arg(s.width()).arg(s.height()).arg(resized.size()));
    }
    for (int n = 0; n < int(std::size(sizes)); ++n) {
        const QSize s = sizes[n];
        restartAt(s.width(), s.height());
        const auto fresh = geometry();
        for (auto it = fresh.begin(); it != fresh.end(); ++it)
            EXPECT_EQ(resized[n].value(it.key()).toStdString(), it.value().toStdString())
                << it.key().toStdString() << " after resizing to " << s.width() << "x" << s.height()
                << " (step " << n << ")";
        save(QStringLiteral("fresh-%1x%2").arg(s.width()).arg(s.height()));
    }
}

// A moderator's private chat on a phone: Close and Send stay on the window, and every other action
// is in the overflow menu, inside the window too.
TEST_F(LayoutScreens, ModeratorPrivateChatFitsAPhone) {
    QVariantMap data = initialData();
    data["groups"] = QVariantList{QVariantMap{
        {"id", 1}, {"name", "members"}, {"permissions", 64 | 256 | 4096 | Permissions::GLOBAL_MESSAGES}}};
    auto* app = BrivoApp::getInstance();
    app->login()->setUsername("alice");
    app->sessionStart(data);
    RoomsManager::getInstance()->currentRoom()->setChatClients(
        {clientRecord(7, "alice"), clientRecord(8, "bob", 1, 1)});
    m_window->resize(400, 800);
    UserSelectedEvent::raise(8);
    ASSERT_EQ(app->home()->currentState(), "privateChat");
    // The server grants every moderation right over bob.
    for (const auto& c : FakeCommandConnection::made().last()->m_held)
        if (c.method == "ChatClientService.getActivePermissions")
            c.onResult(QVariantMap{{"canKick", true},
                                   {"canBan", true},
                                   {"canBanAudio", true},
                                   {"canBanText", true},
                                   {"canSwitchRoom", true}});
    ASSERT_TRUE(app->home()->privateNavigator()->buttonManageVisible());
    const auto inWindow = [this](const char* name) {
        QQuickItem* i = item(name);
        if (!i || !i->isVisible())
            return false;
        const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        return r.left() >= 0 && r.right() <= m_window->width() && r.bottom() <= m_window->height();
    };
    for (const char* name :
         {"btnClosePrivate", "sendButton", "TIchatInput", "callButton", "privateMoreButton"})
        EXPECT_TRUE(inWindow(name)) << name;
    save("private-moderator-400");
    tap("privateMoreButton");
    ASSERT_TRUE(test::waitFor([this] { return item("buttonManage") && item("buttonManage")->isVisible(); }));
    for (const char* name : {"removeBuddyIcon", "blockIcon", "buttonInviteUser", "buttonInviteToWebcam",
                             "buttonManage", "buttonGlobalMessage", "buttonClear"})
        EXPECT_TRUE(inWindow(name)) << name;
    save("private-moderator-400-menu");
    tap("buttonManage");
    ASSERT_EQ(app->home()->privateNavigator()->currentState(), "manage");
    for (const char* name : {"btnClosePrivate", "buttonKick", "buttonBan", "buttonGag", "buttonMuteMic",
                             "buttonMuteWebcam", "availableRooms", "buttonSwitchRoom", "manageBack"})
        EXPECT_TRUE(inWindow(name)) << name;
    save("private-moderator-400-manage");

    // Wide enough, the actions are buttons again.
    tap("manageBack");
    m_window->resize(1280, 800);
    QTest::qWait(200);
    for (const char* name :
         {"btnClosePrivate", "sendButton", "buttonManage", "buttonGlobalMessage", "buttonClear"})
        EXPECT_TRUE(inWindow(name)) << name;
    expectHidden({"privateMoreButton"});
    qreal right = 0;
    for (const char* name :
         {"removeBuddyIcon", "blockIcon", "buttonInviteUser", "buttonManage", "buttonClear"}) {
        QQuickItem* i = item(name);
        const qreal left = i->mapToScene(QPointF(0, 0)).x();
        EXPECT_GE(left, right) << name << " overlaps the button before it";
        right = left + i->width();
    }
    save("private-moderator-1280");
}
