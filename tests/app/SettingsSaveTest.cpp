// A settings screen says "Saved." only once the server confirmed every call of the save.
#include "PrivateChatFixture.h"

#include "views/settings/GroupsViews.h"
#include "views/settings/SiteOptionScreens.h"

using namespace brivo;

namespace {

class SettingsSaveTest : public test::PrivateChatFixture {
protected:
    // Refuses the latest call of the method, so after several saves the newest one fails. The
    // assertions here leave only this helper, and the test that called it goes on.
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

    // Saving again starts over with the rights. Once they are confirmed the status stays at
    // "Saving…", because the ruled groups are sent only then and still await their answer.
    groups.save();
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
    // Each answer gets a new form, so no status is left from the case before. Both 1 and true
    // confirm the save, while 0, false and an empty answer do not.
    for (const auto& c : cases) {
        SettingsChatView form;
        form.setFlag("show_mood_status", true);
        form.save();
        reply("DataService.setMultipleOptionValues", c.answer);
        EXPECT_EQ(form.status(), c.status) << c.answer.toString().toStdString();
    }
}

} // namespace
