// Settings screens say "Saved." only once the server confirmed; the adverts they set rotate.
#include "PrivateChatFixture.h"

#include "views/settings/GroupsViews.h"
#include "views/settings/SiteOptionScreens.h"
#include "views/support/AdvertRotation.h"

using namespace brivo;

namespace {

class SettingsSaveTest : public test::PrivateChatFixture {
protected:
    // Answers the newest recorded call of this method with an error. It returns void because
    // ASSERT_* needs that; a failed ASSERT leaves only this helper, and the calling test runs on.
    static void fault(const QString& method, const QString& why) {
        auto calls = nc()->sent(method);
        ASSERT_FALSE(calls.isEmpty()) << method.toStdString();
        ASSERT_TRUE(calls.last().onFault);
        calls.last().onFault(why);
    }
};

TEST_F(SettingsSaveTest, GroupRightsThenRuledGroupsAndOnlyThenSaved) {
    GroupsViews groups;
    groups.setSelectedIndex(1);
    groups.save();
    EXPECT_TRUE(sent("GroupsService.setRuledGroupsIds").isEmpty()) << "the ruled groups wait for the rights";
    fault("GroupsService.setGroupPermissions", "No such group.");
    EXPECT_EQ(groups.status(), "Refused: No such group.");
    EXPECT_TRUE(sent("GroupsService.setRuledGroupsIds").isEmpty());

    groups.save();
    // The second save starts again with the rights. Their confirmation alone leaves the status at
    // "Saving…", since it only releases the call for the ruled groups, whose own answer decides.
    reply("GroupsService.setGroupPermissions", true);
    EXPECT_EQ(groups.status(), "Saving…");
    ASSERT_EQ(sent("GroupsService.setRuledGroupsIds").size(), 1);
    reply("GroupsService.setRuledGroupsIds", true);
    EXPECT_EQ(groups.status(), "Saved.");
}

TEST_F(SettingsSaveTest, AnAnswerThatConfirmsNothingIsNotSaved) {
    const struct {
        QVariant answer;
        const char* status;
    } cases[] = {
        {1, "Saved."},
        {true, "Saved."},
        {0, "The server did not store this."},
        {false, "The server did not store this."},
        {QVariant(), "The server did not store this."},
    };
    // A new form for each answer, so a status left by one case cannot satisfy the next.
    for (const auto& c : cases) {
        SettingsChatView form;
        form.setFlag("show_mood_status", true);
        form.save();
        reply("DataService.setMultipleOptionValues", c.answer);
        EXPECT_EQ(form.status(), c.status) << c.answer.toString().toStdString();
    }
}

} // namespace

namespace {

// The room screen's adverts follow the options table: one at a time, the next after the
// configured seconds (never under five), none while switched off; links other than http(s) go.
TEST_F(SettingsSaveTest, AdvertsRotateAsTheOptionsSay) {
    // Of the four adverts, the second has a link that must be dropped while its text stays, and
    // the third has no text and must be passed over.
    auto setOptions = [](const QString& enabled, const QString& seconds) {
        Options::getInstance()->setAllOptions(QVariantMap{
            {"adverts_enabled", enabled},
            {"adverts_change_seconds", seconds},
            {"adverts",
             R"([{"text":"One","link":"https://one.example/"},{"text":"Two","link":"javascript:x"},)"
             R"({"text":""},{"text":"Three"}])"}});
    };
    setOptions("1", "10");
    AdvertRotation adverts;
    ASSERT_TRUE(adverts.shown());
    EXPECT_EQ(adverts.text(), "One");
    EXPECT_EQ(adverts.link(), "https://one.example/");
    // 9999 ms is one short of the configured 10 seconds, so the first advert must still stand; the
    // next millisecond brings the change.
    clock->advance(9999);
    EXPECT_EQ(adverts.text(), "One");
    clock->advance(1);
    EXPECT_EQ(adverts.text(), "Two");
    EXPECT_EQ(adverts.link(), "") << "only web links are followed";
    clock->advance(10000);
    EXPECT_EQ(adverts.text(), "Three") << "an advert without text is skipped";
    // Only three adverts can be shown, so the third change wraps round to the first.
    clock->advance(10000);
    EXPECT_EQ(adverts.text(), "One");

    // The same object must pick up the new options without being rebuilt; one second is raised to
    // the minimum.
    setOptions("1", "1");
    EXPECT_EQ(adverts.changeSeconds(), AdvertRotation::kMinSeconds);
    // Switching off must also empty the text, not just hide it.
    setOptions("0", "10");
    EXPECT_FALSE(adverts.shown());
    EXPECT_EQ(adverts.text(), "");
}

} // namespace
