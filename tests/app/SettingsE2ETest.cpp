// The settings area against brivo-server in process: what each user is offered, and changes made
// there reaching the server and the other users.
#include "SessionE2EFixture.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/ClientSettings.h"
#include "chat/client/TabsPermissions.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/models/ChatClient.h"
#include "protocol/ServerEventTypes.h"
#include "server/storage/DemoSeeder.h"
#include "views/main/SettingsTab.h"
#include "views/settings/ChatOptionsView.h"
#include "views/settings/SettingsView.h"

using namespace brivo;
using namespace brivo::test;
using amf::Value;
namespace Ev = brivo::protocol::ServerEventTypes;

namespace {

// Reads the settings tab through the running app on each call, so the tests see the menu as it
// stands at that moment and not a copy taken at login.
class SettingsE2E : public SessionE2E {
protected:
    SettingsTab* tab() const { return m_app->home()->settingsTab(); }
    // Names come in the tab's own order, so comparing with a list checks the order of the screens
    // as well as which ones are there.
    QStringList offered() const {
        QStringList names;
        for (const QVariant& s : tab()->screens())
            names << s.toMap().value("name").toString();
        return names;
    }
};

TEST_F(SettingsE2E, MemberIsOfferedOnlyHisOwnScreens) {
    loginAsMember("alice");
    tab()->refresh();
    EXPECT_EQ(offered(), (QStringList{"ProfileView", "SettingsView", "ChangePasswordView"}));
    // A screen that is not in the member's menu is refused even when asked for by name, and the
    // refusal leaves no screen open.
    EXPECT_FALSE(tab()->open("ChatOptionsView"));
    EXPECT_TRUE(tab()->current().isEmpty());
    ASSERT_TRUE(tab()->open("SettingsView"));
    EXPECT_EQ(tab()->currentTitle(), "Settings");
}

TEST_F(SettingsE2E, AdministratorChangesChatOptionsThatOthersReceive) {
    loginAsMember("admin");
    tab()->refresh();
    EXPECT_EQ(offered().size(), 14);
    // The guest joins before the save, so that he is there to receive the notification it causes.
    auto* watcher = peerGuest("Watcher");

    ChatOptionsView* form = tab()->chatOptionsView();
    ASSERT_TRUE(tab()->open("ChatOptionsView"));
    // The options arrive from the server after the screen opens. Reading or editing the form
    // before that would not be working on the server's values.
    ASSERT_TRUE(waitFor([&] { return form->isLoaded(); }));
    EXPECT_EQ(form->text("globalChatMessagesLimit"), "200");
    EXPECT_TRUE(form->flag("voice"));
    form->setValue("globalChatMessagesLimit", "42");
    form->setFlag("video", false);
    // A new word takes three steps: open an entry, fill it in, confirm it. All three come before
    // save(), which sends the list along with the other options.
    form->addBad();
    form->setNewBad("drat");
    form->confirmBad();
    form->save();
    ASSERT_TRUE(waitFor([&] { return form->status() == "Saved."; }));

    auto& options = m_server.store().options();
    // The store holds options as text: the number as "42", the cleared flag as "0" and the word
    // list as a JSON array.
    EXPECT_EQ(options.text("globalChatMessagesLimit"), "42");
    EXPECT_EQ(options.text("video"), "0");
    EXPECT_EQ(options.text("bad_words"), "[\"drat\"]");
    ASSERT_TRUE(watcher->waitEvent(Ev::NOTIFICATION_OPTIONS_CHANGED));
    EXPECT_EQ(watcher->eventsOf(Ev::NOTIFICATION_OPTIONS_CHANGED)
                  .first()
                  .toMap()
                  .value("body")
                  .toMap()
                  .value("video"),
              "0");
    // The administrator's own session takes the change too.
    ASSERT_TRUE(waitFor([] { return !Options::getInstance()->video(); }));
    EXPECT_EQ(Options::getInstance()->option("globalChatMessagesLimit"), "42");

    // Loaded again, the screen shows what the server keeps.
    ChatOptionsView again;
    // A second view shares no edits with the first, so the word it shows can only have come
    // through load().
    again.load();
    ASSERT_TRUE(waitFor([&] { return again.isLoaded(); }));
    EXPECT_EQ(again.badWords(), QStringList{"drat"});
}

TEST_F(SettingsE2E, PersonalSettingsAreStoredAndAnnounced) {
    loginAsMember("alice");
    // Bob is connected before alice saves, since he must both hear of the change and then try to
    // write to her.
    auto* bob = peerMember("bob");
    tab()->refresh();
    SettingsView* view = tab()->settingsView();
    ASSERT_TRUE(tab()->open("SettingsView"));
    // The setting starts as true, so the false saved below is a real change.
    EXPECT_TRUE(view->inviteToWebcam());
    view->setInviteToWebcam(false);
    view->setWhoCanSendPrivateMessage(-3);
    view->save();
    ASSERT_TRUE(waitFor([&] { return view->status() == "Saved."; }));
    // A user's settings are kept as one JSON string. The checks below look for exact fragments of
    // it, so a space after a colon would make them fail.
    const QString stored =
        m_server.store().users().byId(Options::getInstance()->userId())->value("settings").toString();
    EXPECT_TRUE(stored.contains("\"allowOthersInviteToWebcam\":false")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("\"whoCanSendPrivateMessage\":-3")) << stored.toStdString();
    ASSERT_TRUE(bob->waitEvent(Ev::NOTIFICATION_USER_SETTINGS_CHANGED));
    // Nobody may now write to alice: bob's private message is refused by the server.
    EXPECT_FALSE(bob->call(protocol::ChatRoomService::SEND_PRIVATE_MESSAGE,
                           {bob->tokenValue(), bob->idValue(), Value::string("hi"),
                            Value::number(Options::getInstance()->userId())})
                     .ok);
}

TEST_F(SettingsE2E, GroupChangesReachTheSessionAndItsMenu) {
    loginAsMember("alice");
    tab()->refresh();
    auto* admin = peerMember("admin");
    // The administrator gives members the logs tab; alice's menu follows without a new login.
    const qint32 tabs = TabsPermissions::TAB_PROFILE | TabsPermissions::TAB_SETTINGS |
                        TabsPermissions::TAB_CHANGEPASSWORD | TabsPermissions::TAB_LOGS;
    // The tabs are put straight into the store. The colour call that follows goes through the
    // server, and alice's menu is awaited only after it.
    m_server.store().groups().setTabsPermissions(server::DemoSeeder::kMembers, tabs);
    ASSERT_TRUE(admin
                    ->call(protocol::GroupsService::SET_GROUP_COLOR,
                           {Value::number(server::DemoSeeder::kMembers), Value::string("ff")})
                    .ok);
    // The tab is not refreshed by hand here: offered() is read again until the menu has changed by
    // itself.
    ASSERT_TRUE(waitFor([&] { return offered().contains("LogsView"); }));
    // The colour was sent as the hex text "ff" and is held as a number, 255.
    EXPECT_EQ(GroupsManager::getInstance()->getGroupById(server::DemoSeeder::kMembers)->color(), 0xFFu);
}

} // namespace
