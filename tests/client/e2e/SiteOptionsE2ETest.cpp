// Every option of the settings screens, set from its screen by the administrator's session, and
// met where a user meets it, in this session or a second client's; turned off again, it has no
// effect.
#include "SessionE2EFixture.h"

#include "chat/client/models/ChatClient.h"
#include "protocol/RemoteMethods.h"
#include "server/ChatCore.h"
#include "server/storage/DemoSeeder.h"
#include "views/main/PrivateChatView.h"
#include "views/main/SettingsTab.h"
#include "views/renderers/UsersOnlineRenderer.h"
#include "views/settings/AdvertsView.h"
#include "views/settings/ChatOptionsView.h"
#include "views/settings/GroupsViews.h"
#include "views/settings/SiteOptionScreens.h"

#include <QTest>
#include <functional>

using namespace brivo;
using namespace brivo::test;
using amf::Value;
namespace R = brivo::protocol::ChatRoomService;

namespace {

// Drives the settings screens from the administrator's session and checks each option's effect
// through the running application and a real server. The first test is a table: a row's `set`
// edits a form, the form is saved, and its `check` looks for the effect, first with the option on
// and then off. Peers made by the fixture act as the other users, and they can enter only after
// the login, because the room they join is the application's current one. Most effects arrive
// asynchronously, so the helpers and checks poll with `waitFor`. The second test makes the server
// refuse saves by changing its store behind open screens.
class SiteOptionsE2E : public SessionE2E {
protected:
    SettingsTab* tab() const { return m_app->home()->settingsTab(); }
    static qint32 roomId() { return RoomsManager::getInstance()->currentRoom()->id(); }
    // Returns once the application itself knows the peer, not just the server, so later checks can
    // look the peer up by id. A timeout is recorded as a failure, but the peer is still returned.
    TestChatClient* here(TestChatClient* peer) {
        peer->enter(roomId());
        EXPECT_TRUE(waitFor([&] { return bool(ChatClient::getById(peer->id())); }));
        return peer;
    }
    // Hands back the whole outcome, so a caller can check the refusal's text as well as the
    // failure.
    static CallOutcome say(TestChatClient* peer, const QString& text) {
        return peer->call(R::SEND_MESSAGE,
                          {peer->tokenValue(), Value::number(roomId()), Value::string(text)});
    }
    // The receiver is the application's own user, so the message lands in this session's private
    // chat.
    static bool whisper(TestChatClient* peer, const QString& text) {
        return peer
            ->call(R::SEND_PRIVATE_MESSAGE, {peer->tokenValue(), peer->idValue(), Value::string(text),
                                             Value::number(Options::getInstance()->userId())})
            .ok;
    }
    static bool load(OptionsForm* form) {
        form->load();
        return waitFor([&] { return form->isLoaded(); });
    }
    static bool save(OptionsForm* form) {
        form->save();
        return waitFor([&] { return form->status() == "Saved."; });
    }
    // Counts lines holding the text, not occurrences: a line with it twice counts once.
    int countShown(const QString& text) const { return int(plainShown().filter(text).size()); }
};

TEST_F(SiteOptionsE2E, EachOptionActsWhereUsersMeetItAndNotWhenOff) {
    loginAsMember("admin");
    auto* alice = here(peerMember("alice"));
    auto* bob = here(peerMember("bob"));
    ChatOptionsView* chatOptions = tab()->view<ChatOptionsView>();
    SettingsChatView* site = tab()->view<SettingsChatView>();
    AdvertsView* adverts = tab()->view<AdvertsView>();
    ASSERT_TRUE(load(chatOptions) && load(site) && load(adverts));
    // Alice's mood, for the rows.
    ASSERT_TRUE(alice
                    ->call(protocol::ProfileService::SAVE_PROFILE,
                           {alice->tokenValue(), alice->idValue(), Value::string("{\"setMood\":\"Sunny\"}")})
                    .ok);
    // This is the application's own record of alice. The user rows are drawn from it, so her mood
    // must have arrived here before any row is checked.
    const auto aliceHere = ChatClient::getById(alice->id());
    ASSERT_TRUE(waitFor([&] { return aliceHere->profile().value("setMood") == "Sunny"; }));
    // These counters keep text unique between passes, since old lines stay in the chat. The bad
    // word check looks for "**** 1" when on and "Drat 2" when off, so neither pass can match the
    // other's line.
    int serial = 0;
    int guests = 0;

    const struct {
        const char* option;
        OptionsForm* form;
        std::function<void(bool on)> set;
        std::function<void(bool on)> check;
    } rows[] = {
        {"bad_words", chatOptions,
         [&](bool on) {
             // Both passes start from an empty list: "on" then adds one word without duplicates,
             // and "off" saves none.
             while (!chatOptions->badWords().isEmpty())
                 chatOptions->removeBad(0);
             if (on) {
                 chatOptions->addBad();
                 chatOptions->setNewBad("drat");
                 chatOptions->confirmBad();
             }
         },
         [&](bool on) {
             const QString n = QString::number(++serial);
             // Sent with a capital while the list holds "drat", so the match must ignore case.
             ASSERT_TRUE(say(alice, "Drat " + n).ok);
             EXPECT_TRUE(
                 waitFor([&] { return shownContains("alice: " + QString(on ? "**** " : "Drat ") + n); }));
         }},
        {"show_mood_status", site, [&](bool on) { site->setFlag("show_mood_status", on); },
         [&](bool on) {
             // The row is built only after the option has reached this session; earlier it could
             // show the previous state.
             ASSERT_TRUE(waitFor([&] { return Options::getInstance()->showMoodStatus() == on; }));
             UsersOnlineRenderer row;
             row.setData(aliceHere.data());
             EXPECT_EQ(row.mood(), on ? "Sunny" : "");
             EXPECT_EQ(row.avatarSize(), on ? 45 : 27);
         }},
        {"show_mood_status_time", site, [&](bool on) { site->setFlag("show_mood_status_time", on); },
         [&](bool on) {
             ASSERT_TRUE(waitFor([&] { return Options::getInstance()->showMoodStatusTime() == on; }));
             UsersOnlineRenderer row;
             row.setData(aliceHere.data());
             EXPECT_EQ(row.localTime().endsWith(" Local Time"), on) << row.localTime().toStdString();
         }},
        {"user_message_limit", site,
         [&](bool on) {
             // The limit stays 2 in both passes and only the flag changes, so the off pass shows
             // that the flag alone lifts it.
             site->setFlag("user_message_limit_enabled", on);
             site->setValue("user_message_limit", "2");
         },
         [&](bool on) {
             EXPECT_TRUE(say(bob, "a").ok);
             EXPECT_TRUE(say(bob, "b").ok);
             const CallOutcome third = say(bob, "c");
             EXPECT_EQ(third.ok, !on);
             if (on) {
                 EXPECT_EQ(third.error, "You may send at most 2 messages a minute. Wait a moment.");
             }
             // Moves the server's clock 61 seconds on, just past the minute the limit counts, so
             // these messages do not weigh on later ones.
             m_server.core().advanceClock(61'000);
         }},
        {"news_message", site, [&](bool on) { site->setValue("news_message", on ? "Party at <nine>" : ""); },
         [&](bool on) {
             if (on) {
                 EXPECT_TRUE(waitFor([&] { return countShown("News: Party at &lt;nine&gt;") == 1; }))
                     << plainShown().join('|').toStdString();
             } else {
                 // The line from the on pass stays in the chat, so the count remains 1. This
                 // relies on "on" running first.
                 ASSERT_TRUE(waitFor([] { return Options::getInstance()->option("news_message") == ""; }));
                 EXPECT_EQ(countShown("News:"), 1) << "nothing new";
             }
         }},
        {"adverts", adverts,
         [&](bool on) {
             adverts->setFlag("adverts_enabled", on);
             // The advert is created once and kept; the off pass clears only the flag, so a stored
             // advert must still stay hidden.
             if (on && adverts->adverts().isEmpty()) {
                 adverts->createButton();
                 adverts->setNewAdvert("Fresh bread daily", "https://bakery.example/");
                 adverts->confirmCreate();
             }
         },
         [&](bool on) {
             AdvertRotation* shown = chat()->adverts();
             EXPECT_TRUE(waitFor([&] { return shown->shown() == on; }));
             EXPECT_EQ(shown->text(), on ? "Fresh bread daily" : "");
             EXPECT_EQ(shown->link(), on ? "https://bakery.example/" : "");
         }},
        {"country_from_ip", site, [&](bool on) { site->setFlag("country_from_ip", on); },
         [&](bool on) {
             const QString nick = QStringLiteral("Visitor%1").arg(++guests);
             here(peerGuest(nick));
             ASSERT_TRUE(waitFor([&] { return shownContains(nick + " has entered the room."); }));
             // The administrators' group sees countries; loopback lies in none.
             EXPECT_EQ(shownContains(nick + " has entered the room. - unknown"), on);
         }},
        {"message_leave_room", chatOptions,
         [&](bool on) { chatOptions->setValue("message_leave_room", on ? "%username% went away." : ""); },
         [&](bool on) {
             const QString nick = QStringLiteral("Visitor%1").arg(++guests);
             auto* guest = here(peerGuest(nick));
             ASSERT_TRUE(waitFor([&] { return shownContains(nick + " has entered the room."); }));
             guest->call(protocol::ChatClientService::LOGOUT, {guest->tokenValue()});
             // With the option off there is no farewell to wait for, so both passes wait for the
             // guest to vanish from the room.
             ASSERT_TRUE(waitFor([&] {
                 return !RoomsManager::getInstance()->currentRoom()->hasChatClientWithId(guest->id());
             }));
             EXPECT_EQ(shownContains(nick + " went away."), on);
         }},
        {"isPrivateChatMessagesLimitEnabled", chatOptions,
         [&](bool on) {
             chatOptions->setFlag("isPrivateChatMessagesLimitEnabled", on);
             chatOptions->setValue("privateChatMessagesLimit", "2");
         },
         [&](bool on) {
             ASSERT_TRUE(waitFor([&] {
                 return Options::getInstance()->optionFlag("isPrivateChatMessagesLimitEnabled") == on;
             }));
             // The flag prints as 1 or 0, giving "psst 1 0" to "psst 1 2" when on. Waiting for the
             // one ending in 2 means all three were sent.
             for (int i = 0; i < 3; ++i)
                 ASSERT_TRUE(whisper(alice, QStringLiteral("psst %1 %2").arg(on).arg(i)));
             ASSERT_TRUE(waitFor([&] {
                 // The navigator can be null until a whisper opens it, so it is fetched again at
                 // each poll.
                 PrivateChatView* v = m_app->home()->privateNavigator();
                 return v && v->textAreaChat()->paragraphs().join('\n').contains(
                                 QStringLiteral("psst %1 2").arg(on));
             }));
             // Off asks only for more than 2, because paragraphs from the on pass may still be
             // there.
             const int kept = int(m_app->home()->privateNavigator()->textAreaChat()->paragraphs().size());
             if (on)
                 EXPECT_EQ(kept, 2);
             else
                 EXPECT_GT(kept, 2);
         }},
    };
    for (const auto& row : rows) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(std::string(row.option) + (on ? " on" : " off"));
            row.set(on);
            ASSERT_TRUE(save(row.form));
            // A failed ASSERT inside `check` leaves only that lambda, so the remaining passes
            // still run; a failed save above ends the whole test.
            row.check(on);
        }
    }
}

// A save the server refuses never says "Saved.": the screen shows the server's words.
TEST_F(SiteOptionsE2E, RefusedSavesShowTheServersWords) {
    loginAsMember("admin");
    tab()->refresh();
    GroupsViews* groups = tab()->view<GroupsViews>();
    ASSERT_TRUE(tab()->open("GroupsViews"));
    // Stays -1 if no group is called "Guests", which the assertion below catches before the index
    // is used.
    int guests = -1;
    for (int i = 0; i < groups->groups().size(); ++i)
        if (groups->groups().at(i).toMap().value("name") == "Guests")
            guests = i;
    ASSERT_GE(guests, 0);
    // Selected before the removal, so the screen still holds a group that the store no longer has.
    groups->setSelectedIndex(guests);
    // The group goes meanwhile: its rights cannot be stored, so nothing after them is either.
    ASSERT_TRUE(m_server.store().groups().remove(server::DemoSeeder::kGuests, server::DemoSeeder::kMembers));
    groups->save();
    ASSERT_TRUE(waitFor([&] { return groups->status().startsWith("Refused"); }));
    // Leaves time for a late reply to overwrite the refusal; the status must still be the same
    // afterwards.
    QTest::qWait(300);
    EXPECT_EQ(groups->status(), "Refused: No such group.");

    SettingsChatView* site = tab()->view<SettingsChatView>();
    site->setFlag("show_mood_status", true);
    // Takes the administrators' tab rights directly in the store while the session stays logged
    // in, so the refusal comes at the save.
    m_server.store().groups().setTabsPermissions(server::DemoSeeder::kAdministrators, 0);
    site->save();
    ASSERT_TRUE(waitFor([&] { return site->status().startsWith("Refused"); }));
    QTest::qWait(200);
    EXPECT_NE(site->status(), "Saved.");
}

} // namespace
