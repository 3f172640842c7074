#include "BrivoApp.h"
#include "chat/client/Permissions.h"
#include "chat/client/models/ChatClient.h"
#include "views/support/RemoteVideoManager.h"
#include "views/support/VideoTiles.h"
#include "views/support/VideoView.h"

#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatRoom.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/PrivateChatView.h"
#include "views/users/UserSelectedEvent.h"
#include <QVideoSink>

#include "ScreensFixture.h"

#include <QMap>
#include <QRectF>
#include <QtQuickTest/quicktest.h>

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
    // The gag's answer is said in the panel, with its duration's unit.
    app->home()->privateNavigator()->setMinutesTextInput("5");
    tap("buttonGag");
    for (const auto& c : FakeCommandConnection::made().last()->m_held)
        if (c.method == "ChatRoomService.banText")
            c.onResult(true);
    ASSERT_TRUE(inWindow("manageResult"));
    EXPECT_EQ(item("manageResult")->property("text").toString(), "bob is gagged for 5 minutes.");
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

// Six webcams and the own camera share the room screen's webcam area: the tab bar, the room's
// title and the input stay uncovered at every size, each tile names its user, marks a muted one
// and rings a speaking one; a tile enlarges, pops out into a window and comes back.
TEST_F(LayoutScreens, SixWebcamsAsTilesOfTheRoom) {
    startSession();
    QVariantList members{clientRecord(7, "alice", 1, 1)};
    const QStringList names{"bob", "carol", "dave", "erin", "frank", "grace"};
    for (int i = 0; i < names.size(); ++i)
        members << clientRecord(8 + i, names[i], 1, i == 1 ? 0 : 1);
    RoomsManager::getInstance()->currentRoom()->setChatClients(members);
    ChatClient::getById(8)->setSpeaking(true);
    auto* videos = RemoteVideoManager::getInstance();
    for (int i = 0; i < names.size(); ++i) {
        auto* view = new VideoView;
        view->setTitle(names[i]);
        view->setChatClient(ChatClient::getById(8 + i));
        ASSERT_TRUE(videos->addNewVideo(view));
    }
    auto* own = new VideoView;
    own->setTitle("Own camera");
    own->setChatClient(ChatClient::getById(7));
    QObject source;
    own->setLocalSource(
        &source, [](QVideoSink*) {}, [](QVideoSink*) {});
    ASSERT_TRUE(videos->addNewVideo(own));

    const auto tiles = [this] {
        return shownItems("videoTile");
    };
    const auto rect = [](QQuickItem* i) {
        return i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
    };
    for (const QSize s : {QSize(400, 800), QSize(800, 400), QSize(1280, 800)}) {
        m_window->resize(s);
        QCoreApplication::processEvents();
        const QString at = QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
        ASSERT_TRUE(test::waitFor([&] { return tiles().size() == 7; })) << at.toStdString();
        QQuickItem* area = item("webcamTiles");
        for (QQuickItem* t : tiles()) {
            // Inside the webcam area (which may scroll), never over the controls around it.
            const QRectF r = rect(t).intersected(rect(area));
            for (const char* name :
                 {"chatAndListsTabs", "roomTitle", "mediaButton", "TIchatInput", "sendButton"})
                EXPECT_FALSE(r.intersects(rect(item(name)))) << name << " covered at " << at.toStdString();
            EXPECT_GE(t->width(), 76) << at.toStdString();
        }
        EXPECT_GE(item("textAreaChat")->height(), 3 * 20) << at.toStdString() << ": room for a few lines";
        save("room-six-webcams-" + at);
    }
    m_window->resize(400, 800);
    QCoreApplication::processEvents();

    // The tiles of bob (speaking) and carol (microphone off), and the own camera, smaller.
    QMap<QString, QQuickItem*> byName;
    for (QQuickItem* t : tiles())
        byName[t->property("view").value<VideoView*>()->title()] = t;
    ASSERT_EQ(byName.size(), 7);
    EXPECT_EQ(byName["bob"]->property("border").value<QObject*>()->property("width").toInt(), 3);
    EXPECT_EQ(byName["dave"]->property("border").value<QObject*>()->property("width").toInt(), 1);
    EXPECT_TRUE(byName["carol"]->findChild<QQuickItem*>("videoTileMuted")->isVisible());
    EXPECT_FALSE(byName["dave"]->findChild<QQuickItem*>("videoTileMuted")->isVisible());
    EXPECT_LT(byName["Own camera"]->width(), byName["dave"]->width());
    ChatClient::getById(8)->setSpeaking(false);
    EXPECT_EQ(byName["bob"]->property("border").value<QObject*>()->property("width").toInt(), 1);

    // A tap enlarges dave over the others; another brings him back. The tiles' Flow places them
    // at its next polish, after their sizes change: a click aimed before that hits an old spot.
    const qreal normal = byName["dave"]->width();
    const auto tapOn = [this](QQuickItem* i) {
        ASSERT_TRUE(QQuickTest::qWaitForPolish(m_window));
        QTest::mouseClick(m_window, Qt::LeftButton, {},
                          i->mapToScene(QPointF(i->width() / 3, i->height() / 2)).toPoint());
        QCoreApplication::processEvents();
    };
    tapOn(byName["dave"]);
    ASSERT_TRUE(test::waitFor([&] { return byName["dave"]->width() > 2 * normal; }));
    EXPECT_TRUE(test::waitFor([&] { return rect(byName["dave"]).right() <= m_window->width(); }));
    save("room-webcam-enlarged");
    tapOn(byName["dave"]);
    ASSERT_TRUE(test::waitFor([&] { return byName["dave"]->width() == normal; }));

    // Popped out, erin floats in a window of her own; docked, she is a tile again.
    auto* erinPop = byName["erin"]->findChild<QQuickItem*>("videoPopOutButton");
    ASSERT_TRUE(QQuickTest::qWaitForPolish(m_window));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, erinPop->mapToScene(QPointF(10, 10)).toPoint());
    ASSERT_TRUE(test::waitFor([this] { return item("videoWindow") && item("videoWindow")->isVisible(); }));
    EXPECT_EQ(tiles().size(), 6);
    save("room-webcam-popped-out");
    tap("videoDockButton");
    ASSERT_TRUE(test::waitFor([&] { return tiles().size() == 7; }));
    expectHidden({"videoWindow"});

    // Closing a tile drops its view from the registry.
    ASSERT_TRUE(QQuickTest::qWaitForPolish(m_window));
    auto* close = tiles().first()->findChild<QQuickItem*>("videoCloseButton");
    const QString first = tiles().first()->property("view").value<VideoView*>()->title();
    QTest::mouseClick(m_window, Qt::LeftButton, {}, close->mapToScene(QPointF(10, 10)).toPoint());
    ASSERT_TRUE(test::waitFor([&] { return tiles().size() == 6; }));
    EXPECT_EQ(videos->getVideo(first), nullptr);
}

TEST(VideoTilesLayout, LargestTilesThatFit) {
    const struct {
        qreal width, height;
        int remote;
        bool own, enlarged;
        qreal tile, ownTile, enlargedTile;
    } rows[] = {
        // One webcam takes the width its height allows.
        {400, 360, 1, false, false, 392, 0, 0},
        {400, 200, 1, false, false, 256, 0, 0},
        // Six and the own camera on a phone: three across.
        {400, 360, 6, true, false, 128, 76.8, 0},
        // Too many for the area: the smallest tiles, and the area scrolls.
        {200, 100, 6, false, false, 96, 0, 0},
        // The own camera alone is small.
        {400, 360, 0, true, false, 0, 156.8, 0},
        // An enlarged tile takes the width, the others become thumbnails.
        {400, 560, 3, true, true, 98, 73.5, 392},
    };
    for (const auto& r : rows) {
        const auto s = VideoTiles::layout(r.width, r.height, r.remote, r.own, r.enlarged);
        EXPECT_NEAR(s.tile, r.tile, 0.01) << r.width << "x" << r.height << " " << r.remote;
        EXPECT_NEAR(s.own, r.ownTile, 0.01) << r.width << "x" << r.height << " " << r.remote;
        EXPECT_NEAR(s.enlarged, r.enlargedTile, 0.01) << r.width << "x" << r.height << " " << r.remote;
    }
}

// A smiley picked from the palette goes into the input, which keeps the focus: Enter sends.
TEST_F(LayoutScreens, PickingASmileyLeavesTheFocusInTheInput) {
    startSession();
    QQuickItem* input = item("TIchatInput");
    input->forceActiveFocus();
    tap("smileyButton");
    ASSERT_TRUE(test::waitFor([this] { return item("smileyCell") && item("smileyCell")->isVisible(); }));
    tap("smileyCell");
    ASSERT_TRUE(test::waitFor([input] { return input->property("text").toString().contains(":)"); }));
    EXPECT_TRUE(test::waitFor([input] { return input->hasActiveFocus(); }));
}

// A webcam popped out into its own window stays under the rooms drawer: the drawer covers it
// while open, and it is back over the room once the drawer closes.
TEST_F(LayoutScreens, APoppedOutWebcamStaysUnderTheRoomsDrawer) {
    startSession();
    auto* view = new VideoView;
    view->setTitle("bob");
    view->setChatClient(ChatClient::getById(8));
    ASSERT_TRUE(RemoteVideoManager::getInstance()->addNewVideo(view));
    VideoTiles::getInstance()->setFloating(0, true);
    ASSERT_TRUE(test::waitFor([this] { return !shownItems("videoWindow").isEmpty(); }));
    QQuickItem* popped = shownItems("videoWindow").first();
    const QRectF windowRect = popped->mapRectToScene(QRectF(0, 0, popped->width(), popped->height()));

    ASSERT_TRUE(QMetaObject::invokeMethod(item("btnRooms"), "clicked"));
    QCoreApplication::processEvents();
    QQuickItem* drawer = item("roomsDrawer");
    ASSERT_TRUE(drawer && drawer->isVisible());
    const QRectF both =
        windowRect.intersected(drawer->mapRectToScene(QRectF(0, 0, drawer->width(), drawer->height())));
    ASSERT_FALSE(both.isEmpty()) << "the window and the drawer should overlap here";
    // The window is black where it has no picture; under the drawer none of it shows.
    const QImage open = m_window->grabWindow();
    const QPoint at = both.center().toPoint();
    EXPECT_NE(open.pixelColor(at), QColor(Qt::black)) << "the window lies over the drawer";
    save("room-popped-webcam-under-drawer");

    // A tap beside the drawer closes it; the window is on top again.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(m_window->width() - 10, m_window->height() / 2));
    QCoreApplication::processEvents();
    ASSERT_FALSE(drawer->isVisible());
    EXPECT_EQ(m_window->grabWindow().pixelColor(at), QColor(Qt::black));
}
