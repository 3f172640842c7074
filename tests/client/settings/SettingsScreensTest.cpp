/*
 * Checks the logic behind the settings screens without drawing any of them. A bit mask decides
 * which screens the settings tab offers, and changing it also decides whether the open screen may
 * stay. The option and profile views are small state machines that leave "normal" for an entry or
 * an error and come back to it. The upload, countdown and limit rules are static functions, tested
 * by tables of input and result.
 */
#include "views/main/SettingsTab.h"
#include "views/settings/ChatOptionsView.h"
#include "views/settings/FileUpload.h"
#include "views/settings/ProfileView.h"

#include <QDate>
#include <QSet>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

// Each mask is a sum of bits and each bit brings one screen: 4097 is 4096 + 1 and offers two. The
// names come in the fixed order of the screens and not by the value of the bits, since 4096
// belongs to one of the first three.
TEST(SettingsTabTest, TabBitsOfferExactlyTheirScreens) {
    const struct {
        qint32 tabs;
        QStringList offered;
    } cases[] = {
        {0, {}},
        {4097, {"ProfileView", "ChangePasswordView"}},
        {2, {"SettingsView"}},
        {512 | 16, {"ChatView", "ChatOptionsView"}},
        {64 | 1024 | 2048 | 8192, {"TemplateView", "AdvertsView", "SocialView", "LogsView"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsTab::offeredScreens(c.tabs), c.offered) << c.tabs;
    // All fourteen bits offer all fourteen screens; the one without a bit never.
    const QStringList all = SettingsTab::offeredScreens(0x3FFF);
    EXPECT_EQ(all.size(), 14);
    EXPECT_FALSE(all.contains("WindowsView"));
}

TEST(SettingsTabTest, TitlesAsTheScreensShowThem) {
    SettingsTab tab;
    tab.setTabs(0x3FFF);
    QStringList titles;
    for (const QVariant& s : tab.screens())
        titles << s.toMap().value("title").toString();
    // Titles a user reads, not the screens' identifiers.
    EXPECT_EQ(titles, (QStringList{"Profile", "Settings", "Change password", "Users", "Bans", "Groups",
                                   "Rooms", "Chat settings", "Chat options", "Smileys", "Appearance",
                                   "Adverts", "Social logins", "Logs"}));
    ASSERT_TRUE(tab.open("TemplateView"));
    EXPECT_EQ(tab.currentTitle(), "Appearance");
    // Losing the bit closes the open screen.
    tab.setTabs(1);
    EXPECT_TRUE(tab.current().isEmpty());
    EXPECT_FALSE(tab.open("TemplateView"));
}

TEST(ChatOptionsViewTest, BadWordEntryStates) {
    ChatOptionsView v;
    EXPECT_EQ(v.currentState(), "normal");
    // An empty entry adds nothing.
    v.addBad();
    EXPECT_EQ(v.currentState(), "newBad");
    // Confirming leaves the entry state even when there was nothing to add.
    v.confirmBad();
    EXPECT_EQ(v.currentState(), "normal");
    EXPECT_TRUE(v.badWords().isEmpty());
    // The entry keeps its text after confirming, so the same word twice is listed twice, unchanged.
    v.addBad();
    // The spaces around the word are there to show that nothing is trimmed.
    v.setNewBad(" heck ");
    v.confirmBad();
    v.addBad();
    EXPECT_EQ(v.newBad(), " heck ");
    v.confirmBad();
    EXPECT_EQ(v.badWords(), (QStringList{" heck ", " heck "}));
    // Cancel empties the entry.
    v.addBad();
    v.cancelBad();
    EXPECT_EQ(v.currentState(), "normal");
    EXPECT_TRUE(v.newBad().isEmpty());
    // Cancelling touches only the entry; words already listed stay.
    EXPECT_EQ(v.badWords().size(), 2);
}

} // namespace

namespace {

TEST(ProfileViewTest, UploadPathCountdownAndLimitRules) {
    // The extension is compared as written: "clip.flv" takes the other path than "CLIP.FLV". A
    // name without a dot has no extension, so "flv" goes where the images go.
    const struct {
        const char* file;
        const char* path;
    } uploads[] = {
        {"CLIP.FLV", "/upload_image.php"},   {"clip.flv", "/upload_swf.php"},
        {"photo.jpeg", "/upload_image.php"}, {"anim.gif", "/upload_swf.php"},
        {"a.png", "/upload_image.php"},      {"flv", "/upload_image.php"},
    };
    for (const auto& u : uploads)
        EXPECT_EQ(FileUpload::uploadPath(u.file), u.path) << u.file;
    // File choosers answer addresses; typed paths stay as they are.
    EXPECT_EQ(FileUpload::localPath("file:///tmp/my%20photo.jpg"), "/tmp/my photo.jpg");
    EXPECT_EQ(FileUpload::localPath("/tmp/clip.flv"), "/tmp/clip.flv");
    // The "C:" of a drive looks like the scheme of an address and must not be read as one.
    EXPECT_EQ(FileUpload::localPath("C:/pictures/a.png"), "C:/pictures/a.png");
    EXPECT_EQ(ProfileView::countdownText(10), "0:10");
    // Minutes and seconds without padding: 65 is 1 times 60 and 5 over, hence "1:5".
    EXPECT_EQ(ProfileView::countdownText(65), "1:5");
    EXPECT_EQ(ProfileView::countdownText(0), "0:0");
    // Zero, a missing value, a word and a negative number all fall back to 10; a number given as
    // text is accepted.
    for (const QVariant& v : {QVariant(0), QVariant(), QVariant("ten"), QVariant("-3")})
        EXPECT_EQ(ProfileView::recordingLimit(v), 10) << v.toString().toStdString();
    EXPECT_EQ(ProfileView::recordingLimit("25"), 25);
}

TEST(ProfileViewTest, ListsOfTheEditor) {
    ProfileView view;
    const QStringList countries = view.countries();
    EXPECT_EQ(countries.size(), 248);
    // A set drops duplicates, so the equal size shows that no country is listed twice.
    EXPECT_EQ(QSet<QString>(countries.begin(), countries.end()).size(), 248);
    EXPECT_EQ(countries.first(), "Afghanistan");
    EXPECT_TRUE(countries.contains("Curacao"));
    EXPECT_FALSE(countries.contains("South Sudan"));
    EXPECT_EQ(view.years().first(), 1900);
    EXPECT_EQ(view.years().last(), QDate::currentDate().year());
    EXPECT_EQ(view.countdownText(), "00:00"); // before the options arrive
    // The error box returns to the state it came from.
    view.showError("no camera");
    EXPECT_EQ(view.currentState(), "error");
    view.closeError();
    EXPECT_EQ(view.currentState(), "normal");
}

} // namespace
