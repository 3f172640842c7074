/*
 * Checks that status lines on the screens disappear when they stop being true. Each test brings a
 * line up through the app's own objects, reads it from the shown item, then changes the state
 * behind it and looks again. A ban runs out on a clock the test moves by hand, a full room loses a
 * user, and a saved form is edited. Events are processed after most changes so that the screen can
 * catch up before it is read.
 */
#include "BrivoApp.h"
#include "BrivoAppStartup.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatRoom.h"
#include "util/TimeSource.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/RoomsView.h"
#include "views/main/SettingsTab.h"
#include "views/settings/SettingsView.h"

#include "ScreensFixture.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

// A missing item gives a text of its own, so a comparison fails with a readable message and is not
// mistaken for an empty line.
QString textOf(QQuickItem* item) {
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace

// The login screen says a ban until its end, and no longer.
TEST_F(Screens, TheBanLineGoesWhenTheBanEnds) {
    // Noon: the end falls on the same day, said as a time alone.
    ManualTimeSource clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)).toUTC());
    auto* startup = BrivoApp::getInstance()->startup();
    // Noon plus 300 seconds makes the line name 12:05 in local time.
    const QDateTime end = clock.now().addSecs(5 * 60);
    startup->handleStartupReply(QVariantMap{{"banned", true}, {"until", end}});
    QCoreApplication::processEvents();
    expectShown({"LAbanned"});
    EXPECT_EQ(textOf(item("LAbanned")),
              "You are banned from this chat until " +
                  QLocale().toString(end.toLocalTime().time(), QLocale::ShortFormat) + ".");
    save("login-banned-until");
    // Stops at 299,999 ms, one short of the end, where the ban still shows. The next millisecond
    // reaches the end and removes it.
    clock.advance(5 * 60 * 1000 - 1);
    expectShown({"LAbanned"});
    clock.advance(1);
    QCoreApplication::processEvents();
    expectHidden({"LAbanned"});

    // A ban the server gave no end for stays said, as before.
    startup->setBanned(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf(item("LAbanned")), "You are banned from this chat for now.");
    clock.advance(24LL * 3600 * 1000);
    expectShown({"LAbanned"});
}

// "Tiny is full" goes as soon as somebody leaves it.
TEST_F(Screens, TheRoomIsFullLineGoesWhenThereIsRoom) {
    QVariantMap data = initialData();
    QVariantList rooms = data["rooms"].toList();
    rooms << QVariantMap{{"id", 3}, {"name", "Tiny"}, {"max_users", 2}, {"room_index", 3}};
    data["rooms"] = rooms;
    auto* app = BrivoApp::getInstance();
    app->login()->setUsername("alice");
    app->sessionStart(data);
    ASSERT_TRUE(test::waitFor([this] { return item("header") && item("header")->isVisible(); }));
    ASSERT_TRUE(QMetaObject::invokeMethod(item("btnRooms"), "clicked"));
    const auto tiny = ChatRoom::getById(3);
    ASSERT_TRUE(tiny);
    tiny->setClientsCount(2);
    RoomsView* view = app->home()->roomsView();
    int row = 0;
    // The view selects by row and not by room id, so the row is searched for. The limit of 10
    // fails the test if the room is not listed, where the loop would otherwise not end.
    while (RoomsManager::getInstance()->rooms()->idAt(row) != 3)
        ASSERT_LT(++row, 10);
    view->setSelectedIndex(row);
    QCoreApplication::processEvents();
    expectShown({"roomRefusal"});
    EXPECT_EQ(textOf(item("roomRefusal")), "Tiny is full (2 of 2).");
    save("rooms-full");
    // One user of two leaves a place free, so the refusal must go while the room stays selected.
    tiny->setClientsCount(1);
    QCoreApplication::processEvents();
    expectHidden({"roomRefusal"});
    save("rooms-full-gone");
}

// "Saved." is true until the next change to the form.
TEST_F(Screens, SavedGoesWithTheNextEdit) {
    SettingsTab* tab = openOwnSettings("SettingsView");
    ASSERT_NE(tab, nullptr);
    expectShown({"CBinviteToWebcam", "btnSaveSettings"});

    tap("CBinviteToWebcam");
    tap("btnSaveSettings");
    EXPECT_EQ(textOf(item("settingsStatus")), "Saving…");
    // The server stores it.
    auto* connection = FakeCommandConnection::made().last().data();
    ASSERT_TRUE(connection);
    // The save's call is looked for only once its connection has succeeded, and "Saved." waits for
    // the answer to that call.
    connection->succeed();
    const auto calls = connection->sent("ProfileService.saveSettings");
    ASSERT_EQ(calls.size(), 1);
    calls.last().onResult(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf(item("settingsStatus")), "Saved.");
    save("settings-saved");

    // The second tap puts the box back as it was before the test, yet it still counts as an edit
    // and empties the line.
    tap("CBinviteToWebcam");
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf(item("settingsStatus")), "");
    save("settings-edited-after-save");
}
