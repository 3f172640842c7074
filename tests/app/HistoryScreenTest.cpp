/*
 * Drives the chat view through a room entry with replayed records and then one live message, and
 * compares the time labels on screen with strings worked out from the same instants. The session
 * has to start and the header has to show before the chat view is used.
 */
#include "BrivoApp.h"
#include "util/TimeSource.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/ChatView.h"

#include "ScreensFixture.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

QVariantMap said(const QString& login, const QString& words, const QDateTime& at) {
    return {{"login", login},
            {"body",
             QStringLiteral("<HTML><P><FONT COLOR=\"#2b6cb0\" SIZE=\"14\">%1</FONT></P></HTML>").arg(words)},
            {"time", at}};
}

} // namespace

// The replayed history has its times in the column, like the messages said since; a record
// without one (an older server) leaves the column empty.
TEST_F(Screens, TheRoomsHistoryShowsItsTimes) {
    BrivoApp::getInstance()->login()->setUsername("alice");
    auto* app = BrivoApp::getInstance();
    app->sessionStart(initialData());
    ASSERT_TRUE(test::waitFor([this] { return item("header") && item("header")->isVisible(); }));
    ChatView* chat = app->home()->chat();
    // Noon: a minute ago is today.
    ManualTimeSource clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)).toUTC());
    // The clock holds UTC, from local noon on 1 June: the records fall at 11:59 that day and on 30
    // May.
    const QDateTime now = clock.now();
    const QDateTime earlier = now.addSecs(-60);
    const QDateTime older = now.addDays(-2);
    chat->showRoomEntry(
        1, "Welcome to the Lobby, alice!",
        {said("bob", "two days ago", older), said("carol", "a minute ago", earlier),
         QVariantMap{{"login", "bob"},
                     {"body", "<HTML><P><FONT COLOR=\"#2b6cb0\" SIZE=\"14\">untimed</FONT></P></HTML>"}}});
    // A live message is passed without a time, so its label is expected to read the manual clock's
    // noon, 12:00.
    chat->receiveMessage("bob", R"(<HTML><P><FONT COLOR="#b83280" SIZE="14">just now</FONT></P></HTML>)");
    QCoreApplication::processEvents();

    QStringList times;
    for (QQuickItem* t : shownItems("messageTime"))
        times << t->property("text").toString();
    // Converts back to local time, since the instants are in UTC and the labels are expected in
    // the machine's zone.
    const auto hm = [](const QDateTime& at) {
        return QLocale().toString(at.toLocalTime().time(), "HH:mm");
    };
    // Only the record from another day is expected to carry a date line above its time, such as
    // "30 May" in an English locale.
    const QString day = QLocale().toString(older.toLocalTime().date(), "d MMM");
    EXPECT_TRUE(times.contains(day + "\n" + hm(older))) << times.join('|').toStdString();
    EXPECT_TRUE(times.contains(hm(earlier))) << times.join('|').toStdString();
    EXPECT_TRUE(times.contains(hm(now))) << times.join('|').toStdString();
    save("chat-history-times");
}
