/*
 * Drives the application's login, chat, room and moderation screens against a chat server running
 * in the same process, and checks both what the user is shown and what the server has stored or
 * sent. The fixture's SetUp leaves a running server and a started application on its login screen.
 * A test then logs the local user in and, where it needs other users, adds them as plain RTMP
 * clients. What one side does reaches the other over a connection, so tests act, wait with waitFor
 * or a QSignalSpy, and then compare. Managers reached through getInstance hold the state of the
 * current session, which resetSession ends.
 */
#include "BrivoApp.h"
#include "BrivoAppStartup.h"
#include "chat/client/Globals.h"
#include "chat/client/LocalCache.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/SoundType.h"
#include "chat/client/managers/InfoMessagesManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/SoundsManager.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/models/ClientListModel.h"
#include "media/AudioMixer.h"
#include "media/SoundClips.h"
#include "preloader/Config.h"
#include "protocol/RemoteMethods.h"
#include "server/ChatServer.h"
#include "server/storage/ChatStore.h"
#include "server/storage/OptionStore.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/ChatView.h"
#include "views/main/RoomsView.h"
#include "views/support/ChatInputGroup.h"
#include "views/support/ConnectionBanner.h"
#include "views/support/ConversationModel.h"
#include "views/support/GlobalMessageHolder.h"
#include "views/support/GlobalMessageView.h"
#include "views/users/UserLists.h"

#include "SessionE2EFixture.h"
#include "TestChatClient.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brivo;
using amf::Value;
using test::kPassword;
using test::SessionE2E;

// One message goes each way between the application and a plain client. The incoming one is
// checked for its drawn line and its sound, the outgoing one for its escaped body and for not
// being drawn twice.
TEST_F(SessionE2E, GuestAndMemberChatSeeEachOtherAndHearSounds) {
    loginAsGuest("visitor");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    EXPECT_TRUE(shownContains("visitor")) << plainShown().join('\n').toStdString(); // the welcome line
    // Sounds are checked through the mixer's log of started clips. The log is polled, so the clip
    // need not have started by the time the login helper returns.
    ASSERT_TRUE(test::waitFor([&] { return m_mixer.startedLog().contains(SoundType::WELCOME_MESSAGE); }));

    // The member has to be in the guest's room before writing. Waiting for the entry line also
    // shows that room events already reach the guest's screen.
    auto* peer = peerMember("alice");
    peer->enter(roomId);
    ASSERT_TRUE(test::waitFor([&] { return shownContains("alice has entered the room."); }))
        << plainShown().join('\n').toStdString();

    // The member's message reaches the guest once, with the member's name inside its markup.
    const QString markup = R"(<HTML><P><FONT COLOR="#336699" SIZE="12"><B>hello guest</B></FONT></P></HTML>)";
    // An ok reply says that the server took the call, not that the guest has the message, so the
    // display is awaited separately.
    ASSERT_TRUE(peer->call(protocol::ChatRoomService::SEND_MESSAGE,
                           {peer->tokenValue(), Value::number(roomId), Value::string(markup)})
                    .ok);
    // plainShown strips the tags, so the name and the text can be matched as one run although
    // markup lies between them.
    ASSERT_TRUE(test::waitFor([&] { return shownContains("alice: hello guest"); }))
        << plainShown().join('\n').toStdString();
    // The wait above would pass with two copies as well. Counting over all the lines joined
    // together tells one from two.
    EXPECT_EQ(plainShown().join('\n').count("hello guest"), 1);
    ASSERT_TRUE(
        test::waitFor([&] { return m_mixer.startedLog().count(SoundType::PUBLIC_MESSAGE_RECEIVED) >= 1; }));

    // The guest's own message: shown once here, delivered to the member as the typed text.
    peer->clearEvents();
    // The "<" is typed on purpose: it has to travel as text and not open a tag in the receiver's
    // markup.
    chat()->inputGroup()->input()->setText("hi alice <3");
    chat()->inputGroup()->enterPressed();
    // There is no wait here: the sender's own line must be on screen as soon as enterPressed
    // returns. The search text stops before "<3" because plainShown turns back only &amp;, so an
    // escaped "<" would not match as typed.
    EXPECT_TRUE(shownContains("visitor: hi alice"));
    ASSERT_TRUE(peer->waitEvent("message.room"));
    // The outer ">" and "<" belong to the surrounding tags, so the typed text must fill its
    // element exactly: "hi alice <3" arrives as ">hi alice &lt;3<". With no event, value(0) gives
    // an empty variant and the check fails without reading past the list.
    EXPECT_TRUE(peer->eventsOf("message.room")
                    .value(0)
                    .toMap()
                    .value("body")
                    .toString()
                    .contains(">hi alice &lt;3<"));
    // The count follows an exchange with the server. Taken straight after the key press, it could
    // pass before an echo had the chance to appear.
    peer->sync();
    EXPECT_EQ(plainShown().join('\n').count("hi alice"), 1) << "the server's echo is not shown again";
}

// A refused message must survive on the user's side: the reason appears at the input and at the
// message's row, and a retry from that row stores it.
TEST_F(SessionE2E, AMessageTheServerCouldNotStoreIsKeptWithTheReasonAndSentAgain) {
    loginAsGuest("visitor");
    // With query_only set, SQLite refuses writes but still answers reads, so the server can go on
    // working and the store can be queried below.
    ASSERT_TRUE(m_server.store().database().exec("PRAGMA query_only = 1")); // as a full disk would
    chat()->inputGroup()->input()->setText("keep me");
    chat()->inputGroup()->enterPressed();
    ASSERT_TRUE(test::waitFor([&] { return !chat()->inputGroup()->refusal().isEmpty(); }));
    EXPECT_EQ(chat()->inputGroup()->refusal(), "Not sent: The message could not be saved. Try again later.");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    // This is also the starting point for the retry: with nothing stored in the room, the first
    // message found later can only be the one sent again.
    EXPECT_TRUE(m_server.store().messages().last(roomId, 10).isEmpty());
    // The text is kept at its row, which says why and sends it again on a tap.
    auto* model = chat()->textAreaChat();
    // Nothing was added after the refused message, so its row is the last one. The same index is
    // handed to retryMessage below.
    const int row = model->rowCount() - 1;
    EXPECT_EQ(model->data(model->index(row), ConversationModel::KindRole).toString(), "failed");
    EXPECT_EQ(model->data(model->index(row), ConversationModel::StatusRole).toString(),
              "Not sent: The message could not be saved. Try again later. Tap to send again.");
    // Writing has to be allowed again before the retry, or the message would be refused a second
    // time.
    ASSERT_TRUE(m_server.store().database().exec("PRAGMA query_only = 0"));
    chat()->retryMessage(row);
    ASSERT_TRUE(test::waitFor([&] { return !m_server.store().messages().last(roomId, 10).isEmpty(); }));
    EXPECT_TRUE(m_server.store()
                    .messages()
                    .last(roomId, 10)
                    .first()
                    .toMap()
                    .value("body")
                    .toString()
                    .contains("keep me"));
}

// The kick shows in steps: the application changes to its login screen with the notice, and the
// login view reaches its own "guest" state once the logout is through. The two states belong to
// different objects and are awaited separately.
TEST_F(SessionE2E, KickedGuestSeesTheNoticeThenTheLoginScreen) {
    loginAsGuest("visitor");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    auto* admin = adminEnters(roomId);
    ASSERT_TRUE(admin);
    ASSERT_TRUE(moderateMe(admin, protocol::ChatRoomService::KICK_CLIENT, roomId));
    // The notice and the emptied conversation are read only after this state change, as the kick
    // reaches the application as an event.
    ASSERT_TRUE(test::waitFor([&] { return m_app->currentState() == "login"; }));
    EXPECT_TRUE(m_app->login()->sessionNotice().contains("visitor kicked by admin"))
        << m_app->login()->sessionNotice().toStdString();
    EXPECT_TRUE(plainShown().isEmpty()) << "the session's conversation is gone";
    ASSERT_TRUE(test::waitFor([&] { return m_app->login()->currentState() == "guest"; }))
        << "logout never completed";
}

// Two server events act on a user who stays logged in: a gag, which sets a global flag and adds a
// line to the room, and a global message, which replaces the home screen until it is dismissed.
TEST_F(SessionE2E, TextBanSetsTheGagAndGlobalMessageTakesOverTheScreen) {
    loginAsGuest("visitor");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    auto* admin = adminEnters(roomId);
    ASSERT_TRUE(admin);
    // The 5 is appended after the target's id as the length of the gag in minutes, long enough not
    // to run out during the test.
    ASSERT_TRUE(moderateMe(admin, protocol::ChatRoomService::BAN_TEXT, roomId, {Value::number(5)}));
    ASSERT_TRUE(test::waitFor([] { return Globals::getInstance()->bGagged(); }))
        << plainShown().join('\n').toStdString();
    EXPECT_TRUE(shownContains("visitor has been gagged by admin"));

    // The event is pushed straight from the server object, so this part depends on how the
    // application handles it and not on a moderator's call. The view joins the two fields into
    // "admin: Closing soon".
    m_server.pushEvent(
        2, "message.global.private",
        Value::object({{"nickname", Value::string("admin")}, {"message", Value::string("Closing soon")}}),
        admin->id(), 0);
    ASSERT_TRUE(test::waitFor([&] { return m_app->currentState() == "adminMessage"; }));
    EXPECT_EQ(m_app->globalMessageView()->textArea()->paragraphs(), QStringList{"admin: Closing soon"});
    m_app->globalMessageView()->back();
    EXPECT_EQ(m_app->currentState(), "home");
}

// Presence is checked from both sides, then two ways of changing rooms: the user's own choice in
// the list and a moderator's move. Both must end in the same currentRoom.
TEST_F(SessionE2E, UsersSeeEachOtherSwitchRoomsAndAreMovedByAModerator) {
    loginAsGuest("visitor");
    const auto lobby = RoomsManager::getInstance()->currentRoom();
    auto* admin = peerMember("admin");
    const QVariantMap reply = admin->enter(lobby->id()).toMap();
    const qint32 me = Options::getInstance()->userId();
    bool adminSeesMe = false;
    // The flag stays true once a match is found, so the guest's place in the reply does not
    // matter.
    for (const QVariant& c : reply.value("clientsOnline").toList())
        adminSeesMe = adminSeesMe || c.toMap().value("id").toInt() == me;
    EXPECT_TRUE(adminSeesMe);
    // The guest's Users Online list gets the member's row.
    QAbstractItemModel* users = m_app->home()->userListView()->userList();
    ASSERT_NE(users, nullptr);
    // Looks a user up by id in the list model. It reads the rows afresh on each call, so it can be
    // polled while the list is still filling.
    auto listed = [users](qint32 id) {
        for (int r = 0; r < users->rowCount(); ++r) {
            if (users->data(users->index(r, 0), ClientListModel::ClientIdRole).toInt() == id)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(test::waitFor([&] { return listed(admin->id()); }));
    EXPECT_TRUE(listed(me));

    // A tap on another room in the rooms list switches there; the settings container shows its
    // first tab again.
    m_app->home()->setSettingsSelectorIndex(1);
    const auto rooms = RoomsManager::getInstance()->roomList();
    // setSelectedIndex takes a position in the list, not a room id. The -1 remains if no room has
    // that name, and the assertion then stops the test before a bad index is used.
    int music = -1;
    for (int i = 0; i < rooms.size(); ++i)
        music = rooms[i]->name() == "Music" ? i : music;
    ASSERT_GE(music, 0);
    m_app->home()->roomsView()->setSelectedIndex(music);
    ASSERT_TRUE(test::waitFor([] { return RoomsManager::getInstance()->currentRoom()->name() == "Music"; }));
    // The greeting must be the first line, so the lines of the previous room have to be gone.
    EXPECT_EQ(plainShown().value(0), "Hello visitor, tell us what is playing.");
    EXPECT_EQ(m_app->home()->settingsSelectorIndex(), 0);
    // One welcome clip comes from the login and one from this switch, hence exactly two.
    EXPECT_TRUE(test::waitFor([&] { return m_mixer.startedLog().count(SoundType::WELCOME_MESSAGE) == 2; }));

    // The moderator moves the guest back to the Lobby.
    ASSERT_TRUE(
        admin
            ->call(protocol::DataService::CHANGE_CLIENT_ROOM,
                   {admin->tokenValue(), admin->idValue(), Value::number(me), Value::number(lobby->id())})
            .ok);
    ASSERT_TRUE(
        test::waitFor([&] { return RoomsManager::getInstance()->currentRoom()->id() == lobby->id(); }));
    EXPECT_TRUE(shownContains("Welcome to the Lobby, visitor!"));

    // Another user's time-out is announced in the room.
    m_server.pushEvent(1, "notification.user.timedout", Value::null(), admin->id(), lobby->id());
    EXPECT_TRUE(test::waitFor([&] { return shownContains("admin has timed out."); }))
        << plainShown().join('\n').toStdString();
}

// Registers an account and then logs in with it, with a second attempt at the same name in
// between. That refusal must leave the form open and the first account usable.
TEST_F(SessionE2E, RegisteredMemberLogsInWithTheSamePassword) {
    Login* login = m_app->login();
    login->registerButton();
    // The spaces around the name are deliberate: the account must be made as "newbie", which the
    // message and the prefilled user name below confirm.
    login->setRegistrationForm("  newbie  ", "s3cret pass", "s3cret pass", "new+bie@example.org", true);
    login->registerSubmit();
    ASSERT_TRUE(test::waitFor([&] { return login->currentState() == "home"; }))
        << login->currentState().toStdString();
    EXPECT_EQ(login->infoMessage(), "Your account newbie is made: log in with it.");
    EXPECT_EQ(login->username(), "newbie");

    // The same name again: the server's words in the form, which stays.
    login->registerButton();
    EXPECT_TRUE(login->infoMessage().isEmpty());
    // Password and address differ from the first attempt, so the name is the only thing left to
    // refuse.
    login->setRegistrationForm("newbie", "other pass", "other pass", "other@example.org", true);
    login->registerSubmit();
    ASSERT_TRUE(test::waitFor([&] { return !login->registerMessage().isEmpty(); }));
    EXPECT_EQ(login->registerMessage(), "This user name is taken.");
    EXPECT_EQ(login->currentState(), "register");
    login->registerCancel();

    // The spy is made before the button is pressed, since it records only signals emitted after it
    // is connected.
    QSignalSpy entered(m_app, &BrivoApp::firstRoomEntered);
    login->setUsername("newbie");
    login->setPassword("s3cret pass");
    login->loginButton();
    ASSERT_TRUE(entered.wait(5000)) << login->errorMessage().toStdString();
    EXPECT_EQ(m_app->currentState(), "home");
}

// A refused login changes the login view's state to "error" while the application's own state
// stays "login". Going back returns to the form without a new session.
TEST_F(SessionE2E, WrongPasswordShowsTheServersTextAndBackLeadsToTheForm) {
    Login* login = m_app->login();
    login->setUsername("alice");
    login->setPassword("not the password");
    login->loginButton();
    ASSERT_TRUE(test::waitFor([&] { return login->currentState() == "error"; }));
    EXPECT_FALSE(login->errorMessage().isEmpty());
    EXPECT_EQ(m_app->currentState(), "login");
    login->errorBack();
    EXPECT_EQ(login->currentState(), "home");
}

TEST_F(SessionE2E, RegistrationWithVerificationAsksTheWebServerForTheMail) {
    // The option is set on the running server before the form is sent, so this registration falls
    // under it.
    ASSERT_TRUE(m_server.store().options().set("email_verification", "1"));
    Login* login = m_app->login();
    login->setGuest(
        true); // registering from the guest form: back there, then home when the mail is asked for
    login->registerButton();
    login->setRegistrationForm("verifier", "pw-12345", "pw-12345", "ver+ify&co@example.org", true);
    login->registerSubmit();
    ASSERT_TRUE(test::waitFor([&] { return login->currentState() == "home"; }))
        << login->currentState().toStdString();
    // The spool holds the message to the address as typed, "+" and "&" included.
    const QString spool = m_dir.path() + "/server/mail";
    // The form may return home before the mail is written, so the spool is polled until a file
    // appears.
    ASSERT_TRUE(test::waitFor([&] { return !QDir(spool).entryList(QDir::Files).isEmpty(); }));
    QString all;
    // All files are joined, so the check depends neither on file names nor on how many there are.
    for (const QString& f : QDir(spool).entryList(QDir::Files)) {
        QFile file(spool + "/" + f);
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    // Form encoding gives "+" and "&" a meaning of their own: sent raw, "ver+ify&co" would decode
    // as "ver ify" and be cut at the "&". Finding the address whole shows that it was escaped on
    // the way.
    EXPECT_TRUE(all.contains("ver+ify&co@example.org")) << all.toStdString();
}

// Checks a ban twice: in the session it ends, and in a fresh start that knows of it only through
// the token kept in the preferences.
TEST_F(SessionE2E, BannedGuestKeepsTheTokenAndTheNextStartIsBanned) {
    loginAsGuest("visitor");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    auto* admin = adminEnters(roomId);
    ASSERT_TRUE(admin);
    ASSERT_TRUE(moderateMe(admin, protocol::ChatRoomService::BAN_CLIENT, roomId, {Value::number(30)}));
    ASSERT_TRUE(test::waitFor([&] { return m_app->currentState() == "login"; }));
    EXPECT_TRUE(m_app->login()->sessionNotice().contains("visitor banned by admin"))
        << m_app->login()->sessionNotice().toStdString();
    EXPECT_TRUE(m_app->startup()->isBanned());
    // Its end comes with it, and again with the next start: the login screen says it, then forgets it.
    const auto endsInAboutHalfAnHour = [&] {
        // The ban of 30 minutes is 1800 seconds, and the remaining time may differ by less than
        // 60: 1795 seconds left gives 5 and passes. An invalid date gives 0 seconds and fails by
        // 1800. m_app is read at each call, so the check also works for the second start.
        return std::abs(QDateTime::currentDateTimeUtc().secsTo(m_app->startup()->bannedUntil()) - 30 * 60) <
               60;
    };
    EXPECT_TRUE(endsInAboutHalfAnHour()) << m_app->startup()->bannedUntil().toString().toStdString();
    const QString token =
        LocalPreferenceStore::getStore(LocalPreferenceStore::BAN_INFO)->value("ban_token").toString();
    EXPECT_FALSE(token.isEmpty());

    // A new start of the application sends the stored token and learns that it is banned.
    resetSession();
    LocalPreferenceStore::resetAll();
    // This is the directory SetUp used, so the new start finds the ban token stored by the first
    // one.
    LocalPreferenceStore::setStorageDirectory(m_dir.path() + "/prefs");
    Config::getInstance()->setServerAddress(m_server.webBase());
    Config::getInstance()->setRed5Address(m_server.rtmpUrl());
    // The reset ended the old session, so the application object is fetched anew before use. The
    // order follows SetUp: addresses first, then the object, the spy and the start.
    m_app = BrivoApp::getInstance();
    QSignalSpy started(m_app->startup(), &BrivoAppStartup::startupSettingsReceived);
    m_app->start();
    ASSERT_TRUE(started.wait(5000));
    EXPECT_TRUE(m_app->startup()->isBanned());
    EXPECT_TRUE(endsInAboutHalfAnHour()) << m_app->startup()->bannedUntil().toString().toStdString();
}

// The user moves away from the first room before the cut. Otherwise, returning to the default room
// could not be told from returning to the same room.
TEST_F(SessionE2E, LostConnectionLogsInAgainIntoTheSameRoom) {
    loginAsGuest("visitor");
    const auto rooms = RoomsManager::getInstance()->roomList();
    QSharedPointer<ChatRoom> music;
    for (const auto& r : rooms)
        music = r->name() == "Music" ? r : music;
    ASSERT_TRUE(music);
    QSignalSpy switched(RoomsManager::getInstance(), &RoomsManager::roomSwitched);
    RoomsManager::getInstance()->switchRoom(music);
    ASSERT_TRUE(switched.wait(5000));
    ASSERT_EQ(RoomsManager::getInstance()->currentRoom()->id(), music->id());

    // Made after the first login, this spy can be satisfied only by the silent one that follows
    // the cut.
    QSignalSpy entered(m_app, &BrivoApp::firstRoomEntered);
    ASSERT_TRUE(m_server.dropConnection(Options::getInstance()->userId()));
    ASSERT_TRUE(entered.wait(10000)) << "no silent login after the reconnection";
    EXPECT_EQ(RoomsManager::getInstance()->currentRoom()->id(), music->id());
    EXPECT_EQ(m_app->currentState(), "home");
    // The words come from the Music room's greeting, so the conversation shown belongs to the room
    // returned to.
    EXPECT_TRUE(shownContains("Hello visitor")) << plainShown().join('\n').toStdString();
}

// Takes the password prompt through an empty, a wrong and the right entry, then cuts the
// connection to check that the accepted password is used again without a prompt.
TEST_F(SessionE2E, PasswordRoomAsksForItsPasswordAndTheReloginSendsItAgain) {
    loginAsMember("alice");
    const qint32 first = RoomsManager::getInstance()->currentRoom()->id();
    RoomsView* rooms = m_app->home()->roomsView();
    const auto list = RoomsManager::getInstance()->roomList();
    int row = -1;
    // The room is found by its password flag, not by name; with several such rooms the last one is
    // taken.
    for (int i = 0; i < list.size(); ++i)
        row = list[i]->hasPassword() ? i : row;
    ASSERT_GE(row, 0);
    const auto lounge = list[row];

    // The tap asks first; nothing goes to the server yet.
    rooms->setSelectedIndex(row);
    EXPECT_EQ(rooms->passwordRoomName(), lounge->name());
    EXPECT_TRUE(rooms->passwordError().isEmpty());
    rooms->enterPassword("");
    EXPECT_EQ(rooms->passwordError(), "Type the room's password.");

    // A wrong password: the server's words in the prompt, still in the first room.
    rooms->enterPassword("guess");
    // The wait is for the exact words. The prompt may still hold the error from the empty entry,
    // so waiting for any text could pass before the server has answered.
    ASSERT_TRUE(test::waitFor([&] { return rooms->passwordError() == "Wrong password."; }))
        << rooms->passwordError().toStdString();
    EXPECT_EQ(RoomsManager::getInstance()->currentRoom()->id(), first);
    EXPECT_EQ(rooms->passwordRoomName(), lounge->name());

    // The demo password that opens the member's account is also the one for this room.
    rooms->enterPassword(QString::fromLatin1(kPassword));
    ASSERT_TRUE(
        test::waitFor([&] { return RoomsManager::getInstance()->currentRoom()->id() == lounge->id(); }));
    EXPECT_TRUE(rooms->passwordRoomName().isEmpty()) << "the prompt closes once inside";

    // The silent login after a lost connection enters the room again without asking.
    QSignalSpy entered(m_app, &BrivoApp::firstRoomEntered);
    ASSERT_TRUE(m_server.dropConnection(Options::getInstance()->userId()));
    ASSERT_TRUE(entered.wait(10000)) << "not let into the password room again";
    EXPECT_EQ(RoomsManager::getInstance()->currentRoom()->id(), lounge->id());
    EXPECT_TRUE(rooms->passwordRoomName().isEmpty());
}

// Counts of other rooms must change while the user stays in the first one. The same ChatRoom
// object is polled throughout, so updates have to reach the object already in the list.
TEST_F(SessionE2E, RoomsListFollowsCountsOfRoomsTheUserIsNotIn) {
    loginAsGuest("visitor");
    QSharedPointer<ChatRoom> music;
    for (const auto& r : RoomsManager::getInstance()->roomList())
        music = r->name() == "Music" ? r : music;
    ASSERT_TRUE(music);
    ASSERT_NE(RoomsManager::getInstance()->currentRoom()->id(), music->id());
    // The room must start empty for the expected 1 and the later 0 to mean this listener's arrival
    // and removal.
    ASSERT_EQ(music->clientsCount(), 0);

    auto* listener = peerGuest("listener");
    listener->enter(music->id());
    ASSERT_TRUE(test::waitFor([&] { return music->clientsCount() == 1; }));

    // A kick in a room the visitor is not in: this server's pushed count is what the list shows.
    auto* admin = peerMember("admin");
    ASSERT_TRUE(admin
                    ->call(protocol::ChatRoomService::KICK_CLIENT,
                           {admin->tokenValue(), Value::number(0), admin->idValue(), listener->idValue()})
                    .ok);
    EXPECT_TRUE(test::waitFor([&] { return music->clientsCount() == 0; })) << music->clientsCount();
}

// Moves the server's clock instead of waiting. The gag must hold before its end, be lifted after
// it without a moderator's call, and leave writing possible.
TEST_F(SessionE2E, AGagIsLiftedWhenItsTimeIsOver) {
    loginAsGuest("visitor");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    auto* admin = adminEnters(roomId);
    ASSERT_TRUE(admin);
    // Two minutes are 120 000 ms. The first step below reaches 60 000, still inside; the second
    // adds 61 000 and makes 121 000, just past the end.
    ASSERT_TRUE(moderateMe(admin, protocol::ChatRoomService::BAN_TEXT, roomId, {Value::number(2)}));
    ASSERT_TRUE(test::waitFor([] { return Globals::getInstance()->bGagged(); }));

    // A minute in, still gagged; past the two minutes (the server's clock seam), lifted and said.
    m_server.advanceClock(60 * 1000);
    // An exchange with the server comes before the check that nothing has changed, to give a
    // lifting sent too early time to arrive.
    admin->sync();
    EXPECT_TRUE(Globals::getInstance()->bGagged());
    m_server.advanceClock(61 * 1000);
    ASSERT_TRUE(test::waitFor([] { return !Globals::getInstance()->bGagged(); }))
        << plainShown().join('\n').toStdString();
    EXPECT_TRUE(shownContains("Your gag is over: you may write again."));

    // Writing works again: the message reaches the admin.
    chat()->inputGroup()->input()->setText("back");
    chat()->inputGroup()->enterPressed();
    EXPECT_TRUE(admin->waitEvent(protocol::ServerEventTypes::MESSAGE_ROOM));
}

// Covers a full stop and restart of the server, with one message sent before and one typed during
// the outage. The reconnection must deliver the waiting message and must not repeat lines already
// on screen.
TEST_F(SessionE2E, ServerRestartShowsTheBannerSendsThePendingMessageAndRepeatsNoHistory) {
    loginAsGuest("visitor");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    // Asks the server's store, while shownTimes below asks the screen. Both are needed, as a
    // message can be drawn without having been stored.
    auto stored = [&](const QString& text) {
        for (const QVariant& m : m_server.store().messages().last(roomId, 50))
            if (m.toMap().value("body").toString().contains(text))
                return true;
        return false;
    };
    // Counts lines, not occurrences: a line holding the text twice adds one, and a repeated line
    // adds another.
    auto shownTimes = [&](const QString& text) {
        int n = 0;
        for (const QString& line : plainShown())
            n += line.contains(text) ? 1 : 0;
        return n;
    };
    chat()->inputGroup()->input()->setText("before the cut");
    chat()->inputGroup()->enterPressed();
    ASSERT_TRUE(test::waitFor([&] { return stored("before the cut"); }));
    ASSERT_EQ(shownTimes("Welcome to the Lobby"), 1);

    // The server goes away: the banner says so, and a message typed now waits.
    const quint16 rtmpPort = m_server.rtmpPort();
    const quint16 httpPort = m_server.httpPort();
    m_server.stop();
    ConnectionBanner* banner = m_app->home()->connectionBanner();
    ASSERT_TRUE(test::waitFor([&] { return banner->shown(); }, 10000));
    EXPECT_TRUE(banner->text().startsWith("Connection lost")) << banner->text().toStdString();
    chat()->inputGroup()->input()->setText("while it was down");
    chat()->inputGroup()->enterPressed();
    auto* shown = chat()->textAreaChat();
    ASSERT_GT(shown->rowCount(), 0);
    // With the server down, the typed message must still get a row at the end, marked as waiting.
    EXPECT_EQ(shown->kindAt(shown->rowCount() - 1), ConversationModel::Kind::Pending);

    // The same server comes back on the same ports and data.
    ASSERT_NO_FATAL_FAILURE(startAgainOn(rtmpPort, httpPort));
    // A fatal assertion inside startAgainOn returns only from that helper, so the call above is
    // wrapped to end the test as well.
    QSignalSpy entered(m_app, &BrivoApp::firstRoomEntered);
    // Retrying at once shortens the test where the banner offers it. Otherwise the application's
    // own next attempt has to come within the 35 seconds allowed.
    if (banner->canRetry())
        banner->retryNow();
    ASSERT_TRUE(entered.wait(35000)) << "no silent login after the restart";
    EXPECT_TRUE(test::waitFor([&] { return stored("while it was down"); })) << "the waiting message went";
    EXPECT_TRUE(test::waitFor([&] { return !banner->shown(); }));

    // Nothing already shown came again: not the old message, not the welcome line.
    EXPECT_EQ(shownTimes("before the cut"), 1) << plainShown().join('\n').toStdString();
    // The row shown while waiting must be the one that is sent: a second row for the delivered
    // message would make this 2.
    EXPECT_EQ(shownTimes("while it was down"), 1);
    EXPECT_EQ(shownTimes("Welcome to the Lobby"), 1) << plainShown().join('\n').toStdString();
    EXPECT_NE(shown->kindAt(shown->rowCount() - 1), ConversationModel::Kind::Pending);
}
