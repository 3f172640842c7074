/*
 * Drives the whole application in one window and checks what its QML screens show. A test changes
 * state through the C++ view objects and managers, through taps and keys, or by handing in server
 * events itself, then looks up QML items by object name, checks visibility and properties, and
 * saves a picture of the screen. The session tests share an order: user name first, then
 * sessionStart, then a wait for the main screen, and only then the room's members. Within a test
 * each step starts from the screen the previous one left, so steps cannot be moved freely.
 * Managers and options are singletons, and one helper reads video frames from their sinks.
 */
#include "AppSetup.h"

#include "BrivoApp.h"
#include "BrivoAppStartup.h"
#include "chat/client/Globals.h"
#include "chat/client/LocalCache.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/PrivateVoiceChatState.h"
#include "chat/client/SkinPreferences.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/InfoMessagesManager.h"
#include "chat/client/managers/MicrophoneManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/SmiliesManager.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/models/SuperImage.h"
#include "media/AudioMixer.h"
#include "media/Microphone.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/ChatView.h"
#include "views/main/ChatViewMediaControls.h"
#include "views/main/PrivateChatView.h"
#include "views/main/PrivateChatWindowsManager.h"
#include "views/main/RoomsView.h"
#include "views/main/SettingsTab.h"
#include "views/settings/ChatOptionsView.h"
#include "views/settings/ProfileView.h"
#include "views/support/GlobalMessageView.h"

#include "ClientTestSupport.h"
#include "ScreensFixture.h"
#include "TestPatternClip.h"
#include "TestSupport.h"
#include "chat/client/managers/MediaManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/UserVolumes.h"
#include "chat/client/models/ChatRoom.h"
#include "media/TestPattern.h"
#include "media/VideoFrames.h"
#include "views/support/RemoteVideoManager.h"
#include "views/support/VideoTiles.h"
#include "views/support/VideoView.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <gtest/gtest.h>
#include <optional>

using namespace brivo;

using namespace brivo::test;

// Walks one user through a whole visit in a single window: login forms, room, drawer, global
// message, private chat, call, resizing, lost connection and logout. The object pointers taken on
// the way (login, chat, home) are used again much later, so they have to stay valid across these
// screen changes.
TEST_F(Screens, LoginStatesHomeTabsAndGlobalMessage) {
    Login* login = BrivoApp::getInstance()->login();
    expectShown({"loginForm", "TIusername", "TIpasswd", "CBguest", "CBremember", "btnLogin", "btnRegister",
                 "linkForgotPassword", "imageBanner"});
    save("login-home");

    login->setGuest(true);
    expectShown({"TIusername", "CBguest", "btnLogin"});
    expectHidden({"TIpasswd"});
    save("login-guest");
    // Guest mode hid the password field; it is switched off again so that the register and recover
    // steps start from the ordinary form.
    login->setGuest(false);

    login->registerButton();
    expectShown({"registerForm", "TIRegisterUser", "TIRegisterPass", "TIRegisterConfirmPasswd", "TIemail",
                 "CBagreeWithTerms", "btnRegisterSubmit", "btnRegisterCancel"});
    expectHidden({"loginForm"});
    save("login-register");
    // A form the checks stop says why, in the form.
    login->setRegistrationForm("newbie", "pw", "pW", "a@b.c", true);
    // The two passwords differ only in the case of one letter, pw against pW, so the refusal also
    // shows that the comparison respects case. The other fields are filled and the terms accepted,
    // which leaves the mismatch as the reason that is reported.
    login->registerSubmit();
    expectShown({"LAregisterMessage"});
    EXPECT_EQ(item("LAregisterMessage")->property("text").toString(), "The two passwords are different.");
    save("login-register-refused");
    login->registerCancel();

    login->forgotPassword();
    expectShown({"recoverForm", "TIemailRecover", "btnRecoverSend", "btnRecoverCancel"});
    save("login-recover");
    login->recoveryCancel();

    // The state is set by name, without a login request, so the waiting notice can be looked at
    // for as long as the checks take.
    login->setCurrentState("stateLoggingIn");
    expectShown({"loggingInNotice"});
    expectHidden({"btnLogin", "registerForm"});
    save("login-logging-in");

    login->setErrorMessage("Wrong user name or password.");
    // The error state shows the login form again with the message in it, so the user can correct
    // the entry in place. Going back to home afterwards leaves the ordinary form for the session
    // start.
    login->setCurrentState("error");
    expectShown({"loginForm", "LAerrorMessage", "TIusername", "btnLogin"});
    login->setCurrentState("home");

    // A session, made from initial data as a login would.
    login->setUsername("alice");
    auto* app = BrivoApp::getInstance();
    app->sessionStart(initialData());
    ASSERT_EQ(app->currentState(), "home");
    // The item is tested for null before its visibility because the main screen may not have been
    // built yet when the first look is taken. The same two-part condition is used wherever an item
    // may still be on its way.
    ASSERT_TRUE(test::waitFor([this] { return item("header") && item("header")->isVisible(); }));
    // Three members give the "3 in the room" checked further down. Their ids are used by the later
    // events: 7 is alice, the user herself, 8 is bob, who writes and calls, and 9 is carol, who
    // gets the separate window.
    RoomsManager::getInstance()->currentRoom()->setChatClients(
        {clientRecord(7, "alice"), clientRecord(8, "bob", 1, 1), clientRecord(9, "carol")});
    InfoMessagesManager::getInstance()->addMessage(InfoMessagesManager::ENTER_ROOM,
                                                   "%username% has entered the room");
    ChatView* chat = app->home()->chat();
    chat->addMessage("Welcome to the Lobby, alice!");
    chat->addMessage({});
    chat->receiveMessage("bob",
                         R"(<HTML><P><FONT COLOR="#b83280" SIZE="14"><B>hi everyone, see https links: )"
                         R"(<A HREF="https://example.org">example.org</A></B></FONT></P></HTML>)");
    // Mixes nested formatting with a script element, so the saved picture shows how the
    // conversation renders both.
    chat->receiveMessage("carol",
                         R"(<HTML><P><FONT COLOR="#2f855a" SIZE="13"><I>hello <U>bob</U></I></FONT></P>)"
                         R"(<SCRIPT>x</SCRIPT></HTML>)");
    ServerEvent enter(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 1, clientRecord(9, "carol"), 9, 1);
    // Dispatching the event by hand takes the path from the events manager to the conversation
    // without a server. The notice text was registered just before, with %username% as the place
    // for the name.
    ServerEventsManager::getInstance()->dispatch(enter);
    ASSERT_TRUE(chat->textAreaChat()->paragraphs().last().contains("carol")) << "the enter notice";
    // A narrow window gives the conversation the width; the rooms wait in a drawer.
    expectShown({"header", "imageBanner", "btnLogout", "btnRooms", "chatAndListsTabs", "chat", "textAreaChat",
                 "TIchatInput", "sendButton"});
    expectHidden({"roomsDrawer", "roomsView"});
    save("home-chat");
    // The site's advert shows above the conversation while adverts are on.
    Options::getInstance()->setAllOptions(QVariantMap{
        {"adverts_enabled", "1"}, {"adverts", R"([{"text":"Fresh bread daily at the corner"}])"}});
    expectShown({"advertBanner"});
    EXPECT_EQ(item("advertBanner")->property("text").toString(), "Fresh bread daily at the corner");
    save("home-chat-advert");
    // Setting an empty map takes the advert options away again, and the banner has to go at once,
    // without a new session.
    Options::getInstance()->setAllOptions(QVariantMap{});
    expectHidden({"advertBanner"});
    EXPECT_EQ(item("roomTitle")->property("text").toString(), "Lobby");
    EXPECT_EQ(item("roomMembers")->property("text").toString(), "3 in the room");
    // A refused message stays in the input, and the reason is said there.
    Globals::getInstance()->setBGagged(true);
    // The text is put into the input object and Enter is called on the group, so the refusal path
    // runs without key events. The QML field is read afterwards to show that the text stayed there
    // too.
    chat->inputGroup()->input()->setText("let me speak");
    chat->inputGroup()->enterPressed();
    expectShown({"sendRefusal"});
    EXPECT_EQ(item("sendRefusal")->property("text").toString(),
              "You are gagged: your messages are not sent for now.");
    EXPECT_EQ(item("TIchatInput")->property("text").toString(), "let me speak");
    save("home-send-refused");
    Globals::getInstance()->setBGagged(false);
    // Lifting the gag does not by itself take the refusal away in this sequence; the input is
    // emptied and textEdited is called as typing would do, and then the refusal must be gone.
    chat->inputGroup()->input()->setText({});
    chat->inputGroup()->textEdited();
    expectHidden({"sendRefusal"});
    // From here until the tap on the scrim the drawer stays open; the password prompt, the list
    // tabs and the settings are all looked at in that state.
    tap("btnRooms");
    expectShown({"roomsDrawer", "settingsSelector", "roomsView", "listRooms"});
    save("home-rooms-drawer");
    // A room with a password asks for it over the screen; an empty one is said in words.
    ChatRoom::getById(2)->setPassword("********");
    RoomsView* rooms = app->home()->roomsView();
    // Index 1 is the second row of the list, which is the room with id 2 that was just given a
    // password. Selecting it must bring up the prompt instead of entering the room.
    rooms->setSelectedIndex(1);
    expectShown({"TIroomPassword", "btnEnterPassword", "btnCancelPassword"});
    rooms->enterPassword({});
    expectShown({"roomPasswordError"});
    EXPECT_EQ(item("roomPasswordError")->property("text").toString(), "Type the room's password.");
    save("home-room-password");
    // Cancelling closes the prompt, and the password is taken off the room afterwards so that
    // later steps find it open again.
    rooms->cancelPassword();
    expectHidden({"TIroomPassword"});
    ChatRoom::getById(2)->setPassword({});

    auto* tabs = item("chatAndListsTabs");
    const char* lists[] = {"userListView", "buddyListView", "blockListView", "avatarsView"};
    const char* files[] = {"home-users-online", "home-buddies", "home-blocked", "home-avatars"};
    // Tab 0 is the conversation, so list i sits at tab i + 1: for i = 0 tab 1 is opened,
    // userListView must show, and the picture is home-users-online. The two arrays have to keep
    // the same order as the tabs.
    for (int i = 0; i < 4; ++i) {
        tabs->setProperty("currentIndex", i + 1);
        expectShown({lists[i]});
        if (i == 1 || i == 2)
            expectShown({"imageDelete"}); // buddy and blocked rows remove their user
        save(files[i]);
    }
    tabs->setProperty("currentIndex", 0);
    item("settingsSelector")->setProperty("currentIndex", 1);
    expectShown({"settingsView"});
    save("home-settings");
    // The selector is put back to the rooms before the drawer closes, because the wide layouts
    // later expect roomsView and not the settings beside the conversation.
    item("settingsSelector")->setProperty("currentIndex", 0);
    // The second argument places the tap along the item's width. At 0.95 it lands near the far end
    // of the scrim, beside the drawer rather than on it, and so closes the drawer.
    tap("roomsScrim", 0.95);
    expectHidden({"roomsDrawer"});

    chat->fontButton();
    expectShown({"fontPanel", "CBbold", "CBitalic", "CBunder", "rSlider", "gSlider", "bSlider"});
    save("home-font-panel");
    chat->fontBack();

    // A global message takes over the screen; back returns to home.
    ServerEvent global(
        ServerEvent::MESSAGE_GLOBAL_PRIVATE, 2,
        QVariantMap{
            {"nickname", "admin"},
            {"message", R"(<HTML><P><FONT COLOR="#c53030"><B>Maintenance at 22:00</B></FONT></P></HTML>)"}},
        1, 0);
    // The signal is raised directly on the startup object, with the address of an event that lives
    // on this stack. The state is checked on the next statement, so the handler has to run inside
    // the emit.
    emit app->startup()->sessionServerEvent(&global);
    ASSERT_EQ(app->currentState(), "adminMessage");
    ASSERT_TRUE(
        test::waitFor([this] { return item("TAglobalMessage") && item("TAglobalMessage")->isVisible(); }));
    expectShown({"TAglobalMessage", "btnGlobalBack"});
    expectHidden({"header"});
    save("global-message");
    app->globalMessageView()->back();
    EXPECT_EQ(app->currentState(), "home");
    expectShown({"header"});

    // A private message leaves the user in the room, with a badge and a notice naming the writer;
    // a tap on the notice opens the conversation.
    auto deliver = [](const QString& type, const QVariant& body, int sender) {
        ServerEvent e(type, 0, body, sender, 7);
        ServerEventsManager::getInstance()->dispatch(e);
    };
    deliver(ServerEvent::MESSAGE_PRIVATE,
            R"(<HTML><P><FONT COLOR="#2b6cb0" SIZE="14"><B>are you there?</B></FONT></P></HTML>)", 8);
    Home* home = app->home();
    // The home screen must still be in its normal state: an arriving message announces itself but
    // does not pull the user out of the room.
    ASSERT_EQ(home->currentState(), "normal");
    expectShown({"chat", "textAreaChat", "privateBadge", "privateNotice", "btnOpenPrivate"});
    EXPECT_EQ(item("privateNoticeText")->property("text").toString(), "New private message from bob");
    save("private-message-notice");
    tap("privateNoticeText");
    ASSERT_EQ(home->currentState(), "privateChat");
    // Opening the conversation counts as reading it, so both the badge and the notice have to
    // disappear together.
    expectHidden({"privateBadge", "privateNotice"});
    PrivateChatView* pv = home->privateNavigator();
    ASSERT_TRUE(pv);
    // Typing is signalled by an event without a body; the sender id 8 alone leads to the "bob is
    // typing..." label.
    deliver(ServerEvent::NOTIFICATION_USER_TYPE_START, {}, 8);
    ASSERT_TRUE(test::waitFor([this] { return item("labelTyping") && item("labelTyping")->isVisible(); }));
    EXPECT_EQ(item("labelTyping")->property("text").toString(), "bob is typing...");
    EXPECT_TRUE(item("privateChatTitle")->property("text").toString().endsWith("with bob"));
    expectShown({"privateChatNav", "textAreaChat", "TIchatInput", "callButton", "privateMoreButton"});
    expectHidden({"callDisplay"});
    // The private input, typed into: a key signals typing; Enter sends and, with its release,
    // counts two flood steps, as the room's input does.
    {
        ChatInputGroup* group = pv->chatInputGroup();
        // The spy has to exist before the key is pressed, since it records only signals raised
        // after it was made.
        QSignalSpy typing(group, &ChatInputGroup::typeStart);
        // Key events are sent to the window, which passes them to the item with active focus.
        // Without this line the letter and Enter would not reach the private input.
        item("TIchatInput")->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_H);
        EXPECT_EQ(typing.count(), 1);
        // The count is read after the letter was typed, so only Enter is measured. keyClick sends
        // a press and a release, each adding one step: a count of n before becomes n + 2 after.
        const int steps = group->floodCount();
        QTest::keyClick(m_window, Qt::Key_Return);
        EXPECT_EQ(group->floodCount(), steps + 2);
        EXPECT_TRUE(group->input()->text().isEmpty());
    }
    tap("privateMoreButton");
    // Bob is offered for unblocking neither here nor for adding as a buddy: the menu shows one
    // entry of each pair, chosen by his present state, so he is a buddy and not blocked.
    expectShown({"blockIcon", "removeBuddyIcon"});
    expectHidden({"addBuddyIcon", "unblockIcon"});
    // Closes the menu again, so it does not cover the conversation in the picture or take the next
    // input.
    QTest::keyClick(m_window, Qt::Key_Escape);
    expectShown({"privateMessageTime"}); // each message with its time
    save("private-chat");

    pv->buttonManage();
    expectShown({"managePanel", "buttonKick", "buttonBan", "minutesTextInput", "availableRooms", "ipText"});
    EXPECT_EQ(item("availableRooms")->property("displayText").toString(), "Choose a room");
    EXPECT_FALSE(item("buttonKick")->isEnabled()) << "no permission granted";
    save("private-manage");
    // Opens the message form from within the manage panel; the call to back() further down leaves
    // these panels before the call is started.
    pv->buttonGlobalMessage();
    expectShown({"globalPrivatePanel", "TAglobalMessage", "buttonSendGlobal"});
    save("private-global");
    pv->back();

    // The call panel in each of its states.
    pv->buttonCall();
    expectShown({"callDisplay", "endCallButton", "callStatus"});
    EXPECT_EQ(item("callStatus")->property("text").toString(), "Calling...");
    save("call-waiting-remote");
    // The outgoing call is ended first, so that the invitation that follows is shown as an
    // incoming call and not mixed with one already being set up.
    pv->buttonEndCall();
    expectHidden({"callDisplay"});
    deliver(ServerEvent::INVITE_PRIVATEVOICE, QString(), 8);
    expectShown({"acceptButton", "dismissButton"});
    EXPECT_EQ(item("callStatus")->property("text").toString(), "Incoming voice call");
    save("call-waiting-local");
    // Accepting moves the call to IN_PROGRESS at once; the state is asserted without waiting
    // because the checks after it only make sense during a running call.
    pv->callDisplay()->accept();
    ASSERT_EQ(pv->privateVoiceChatState(), PrivateVoiceChatState::IN_PROGRESS);
    expectShown({"callTime", "endCallButton", "buttonMuteMic"});
    expectHidden({"acceptButton"});
    EXPECT_EQ(item("buttonMuteMic")->property("text").toString(), "Mute");
    // The button names what a press will do, not the present state: it reads Mute while the
    // microphone is live and Unmute after it was muted.
    pv->callDisplay()->toggleMute();
    EXPECT_EQ(item("buttonMuteMic")->property("text").toString(), "Unmute");
    // The clock shows whole seconds from the start of the call, so this check belongs close after
    // accept(); a long wait put in between would make it read something later than 00:00.
    EXPECT_EQ(item("callTime")->property("text").toString(), "00:00");
    save("call-in-progress");
    pv->buttonShowChat();
    expectShown({"textAreaChat"});
    expectHidden({"callDisplay"});
    save("call-showing-chat");
    pv->close();
    EXPECT_EQ(home->currentState(), "normal");

    // A conversation window over the main screen.
    PrivateChatView* w = PrivateChatWindowsManager::getInstance()->startConversation(9);
    ASSERT_TRUE(w);
    w->addMessage("carol: a window of our own");
    // The window is taken as 360 by 480, and its right and lower edges must stay inside the main
    // one. In a main window 400 wide, for example, x may be 40 at most, since 40 + 360 = 400.
    const QPointF at = PrivateChatWindowsManager::getInstance()->windowPosition(w);
    EXPECT_LE(at.x() + 360, m_window->width()) << "placed on the main screen";
    EXPECT_LE(at.y() + 480, m_window->height());
    ASSERT_TRUE(
        test::waitFor([this] { return item("privateChatTitle") && item("privateChatTitle")->isVisible(); }));
    save("private-window");
    w->close();

    // Objects given to deleteLater are not destroyed by an ordinary processEvents call here, so
    // their deletion is forced. The closed conversation has items with the same names as the
    // room's, such as TIchatInput, and a lookup by name in the next steps could otherwise find the
    // old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed window's items

    // Phone sizes with the keyboard's area kept free: the input stays above it; a wide window
    // puts the rooms beside the conversation.
    struct Size {
        // Pixels of the window and of its lower part taken by the on-screen keyboard; 0 stands for
        // no keyboard.
        int width, height, keyboard;
        const char* file;
    };
    for (const Size& size :
         {Size{400, 720, 0, "room-portrait-400x720"}, Size{360, 640, 260, "room-portrait-360x640-keyboard"},
          Size{720, 400, 180, "room-landscape-720x400-keyboard"}, Size{1000, 640, 0, "room-wide-1000x640"}}) {
        m_window->resize(size.width, size.height);
        // The keyboard's height is handed to the window as a property, so no real on-screen
        // keyboard is needed to test the layout.
        m_window->setProperty("keyboardHeight", size.keyboard);
        // Lets the resize and the layout that follows from it happen before positions are
        // measured; otherwise the sizes of the previous round could be read.
        QCoreApplication::processEvents();
        // The table has two widths on each side of the limit: 360 and 400 keep the rooms in the
        // drawer, 720 and 1000 show them beside the conversation. The 720 by 400 case is a phone
        // held sideways, so width alone decides, not the shape of the device.
        const bool wide = size.width >= 700;
        expectShown({"chat", "textAreaChat", "TIchatInput", "sendButton"});
        if (wide)
            expectShown({"roomsSide", "roomsView"});
        else
            expectHidden({"roomsView"});
        QQuickItem* input = item("TIchatInput");
        // The lower edge is mapped to scene coordinates, because the item's own y is relative to
        // its parent and could not be compared with the window's height.
        const QPointF bottom = input->mapToScene(QPointF(0, input->height()));
        // For 360 by 640 with a keyboard of 260 the input must end at 380 or higher up; for 720 by
        // 400 with 180 it must end at 220 or higher up.
        EXPECT_LE(bottom.y(), size.height - size.keyboard) << size.file;
        // Counts a line as 20 pixels, so the conversation must keep at least 60 even in the lowest
        // window with the keyboard open.
        EXPECT_GE(item("textAreaChat")->height(), 3 * 20) << size.file << ": room for a few lines";
        save(size.file);
    }

    // A lost connection shows over the room until the connection is back.
    m_window->resize(400, 720);
    m_window->setProperty("keyboardHeight", 0);
    auto* connection = Red5CommandNetConnectionManager::getInstance();
    // Only the signal is raised, the connection itself is not cut; the banner depends on the two
    // signals, disconnected and connected. Just the start of its text is compared, so the rest may
    // vary.
    emit connection->disconnected();
    expectShown({"connectionBanner", "connectionBannerText"});
    EXPECT_TRUE(item("connectionBannerText")
                    ->property("text")
                    .toString()
                    .startsWith("Connection lost, reconnecting"));
    save("home-connection-lost");
    emit connection->connected();
    expectHidden({"connectionBanner"});

    // Logging out ends the session on screen: conversation, room, lists and password.
    ASSERT_EQ(login, app->login());
    // A password is put in first, since an empty one after logout would prove nothing if it had
    // been empty before.
    login->setPassword("secret");
    app->home()->logout();
    ASSERT_EQ(app->currentState(), "login");
    EXPECT_EQ(chat->textAreaChat()->count(), 0);
    EXPECT_EQ(RoomsManager::getInstance()->currentRoom(), nullptr)
        << "the next login is not put into this room";
    EXPECT_TRUE(login->password().isEmpty());
    expectShown({"loginForm", "TIpasswd"});
    // The object's password and the visible field are checked separately: clearing the one does
    // not show that the other followed.
    EXPECT_TRUE(item("TIpasswd")->property("text").toString().isEmpty());
    save("login-after-logout");
}

// Opens each settings screen in the demo look and again in the dark one, then tries the avatar
// upload and the colour picker. The loop ends with the dark template in force, which is why the
// pictures after it carry the dark suffix.
TEST_F(Screens, SettingsScreensInTheDemoAndTheDarkTemplate) {
    QVariantMap data = initialData();
    QVariantList groups{
        QVariantMap{{"id", 1}, {"name", "members"}, {"permissions", 64}, {"tabs_permissions", 0x3FFF}}};
    // Replaces the groups of the initial data before the session starts. The value 0x3FFF has its
    // lowest 14 bits set, which matches the 14 screens expected from the settings tab below.
    data["groups"] = groups;
    auto* app = BrivoApp::getInstance();
    app->login()->setUsername("alice");
    app->sessionStart(data);
    ASSERT_TRUE(test::waitFor([this] { return item("header") && item("header")->isVisible(); }));
    RoomsManager::getInstance()->currentRoom()->setChatClients(
        {clientRecord(7, "alice"), clientRecord(8, "bob")});
    SettingsTab* tab = app->home()->settingsTab();
    // A phone-sized window holds the rooms and settings in the drawer.
    ASSERT_TRUE(QMetaObject::invokeMethod(item("btnRooms"), "clicked"));
    item("settingsSelector")->setProperty("currentIndex", 1);
    // Has the tab work out its screens again now that the session and its groups are in place; the
    // count that follows depends on it.
    tab->refresh();
    ASSERT_EQ(tab->screens().size(), 14);

    ChatOptionsView* options = tab->view<ChatOptionsView>();
    // Sets known values directly on the options object, so the controls can be compared without a
    // server answering. It is called after the screen is opened in each round, so what is compared
    // does not depend on what opening put there.
    const auto fill = [options] {
        options->setFlag("voice", true);
        options->setValue("globalChatMessagesLimit", "200");
        options->setValue("message_enter_room", "%username% has entered the room.");
    };
    for (const char* skin : {"demo", "dark"}) {
        // The first round runs in the look the session came up with; only the second changes the
        // template, while the settings are on screen, so it also tests the change at run time.
        if (QLatin1String(skin) == QLatin1String("dark")) {
            ASSERT_TRUE(SkinPreferences::getInstance()->setSkinInstance(SkinPreferences::darkTemplate()));
        }
        // The first round ends on the last screen of the table, so the menu has to be brought back
        // before it can be checked again.
        tab->back();
        expectShown({"settingsMenu"});
        EXPECT_EQ(item("settingsMenu")->property("count"), 14);
        save(QStringLiteral("settings-menu-%1").arg(skin));

        ASSERT_TRUE(tab->open("SettingsView"));
        expectShown({"settingsTitle", "CBinviteToWebcam", "DDLwhoCanMessage", "btnSaveSettings"});
        EXPECT_EQ(item("settingsTitle")->property("text"), "Settings");
        save(QStringLiteral("settings-personal-%1").arg(skin));

        ASSERT_TRUE(tab->open("ChatOptionsView"));
        fill();
        expectShown({"CBenableVoiceChat", "TIglobalLimit", "listWords", "btnAddBad"});
        EXPECT_EQ(item("CBenableVoiceChat")->property("checked"), true);
        EXPECT_EQ(item("TIglobalLimitInput")->property("text"), "200");
        // One word is added and confirmed, then the entry row is opened a second time and left
        // unfinished. The list must count 1, as a word that is still being typed is not part of
        // it.
        options->addBad();
        options->setNewBad("drat");
        options->confirmBad();
        options->addBad();
        expectShown({"TInewBad", "btnConfirmBad"});
        expectHidden({"btnAddBad"});
        EXPECT_EQ(item("listWords")->property("count"), 1);
        save(QStringLiteral("settings-chat-options-%1").arg(skin));
        options->cancelBad();
        // Takes the confirmed word out again. The second round adds the same word to the same
        // object, and its count would be 2 instead of 1 if this one stayed.
        options->removeBad(0);

        // The other screens with their main control; their lists stay empty without a server.
        const struct {
            // The name that the tab's open() accepts for the screen; in lower case it also becomes
            // part of the picture's file name.
            const char* screen;
            // The object name of one control that proves the right screen was loaded, and not just
            // its heading changed. The same control is used to test the width.
            const char* control;
            const char* title;
        } others[] = {
            {"ChangePasswordView", "TIconfirmNewPWD", "Change password"},
            {"UsersView", "TIuser", "Users"},
            {"BannedViews", "btnUnban", "Bans"},
            {"GroupsViews", "CBswitchRoom", "Groups"},
            {"RoomsView", "TAwelcome", "Rooms"},
            {"ChatView", "isVideoAvatarRecordEnabled", "Chat settings"},
            {"SocialView", "twitter_secret", "Social logins"},
            {"TemplateView", "templateEntries", "Appearance"},
            {"LogsView", "listLogs", "Logs"},
            {"ProfileView", "countryInfoComboBox", "Profile"},
            {"EmoticonsView", "TIemoticonText", "Smileys"},
            {"AdvertsView", "BsaveCommon", "Adverts"},
        };
        // Twelve screens here and the two opened above make up the 14 of the menu. A new screen
        // needs a row in the table as well as new counts above.
        for (const auto& o : others) {
            ASSERT_TRUE(tab->open(o.screen)) << o.screen;
            expectShown({"settingsTitle", o.control});
            EXPECT_EQ(item("settingsTitle")->property("text"), o.title);
            if (QLatin1String(o.screen) == QLatin1String("ChangePasswordView"))
                expectShown({"btnShowPassword"}); // each password can be read back
            if (QLatin1String(o.screen) == QLatin1String("RoomsView")) {
                // The room shown is the one whose fields are filled.
                EXPECT_EQ(item("listRooms")->property("displayText").toString(), "Lobby");
                EXPECT_EQ(item("TIname")->property("text").toString(), "Lobby");
                EXPECT_EQ(item("TImaxUsers")->property("text").toString(), "50");
            }
            // Long labels wrap: no screen reaches past the drawer of a phone.
            QQuickItem* control = item(o.control);
            // The control's right edge is mapped to the scene and compared with the drawer's
            // width, which treats the drawer as starting at the scene's left edge.
            EXPECT_LE(control->mapToScene(QPointF(control->width(), 0)).x(), item("roomsDrawer")->width())
                << o.screen;
            save(QStringLiteral("settings-%1-%2")
                     .arg(QString::fromLatin1(o.screen).toLower(), QLatin1String(skin)));
        }
    }

    // The profile's upload button opens the file chooser; the file chosen there is uploaded.
    ASSERT_TRUE(tab->open("ProfileView"));
    // The picture lives in the fixture's temporary folder, so the chooser lists a folder whose
    // contents the test controls.
    const QString picture = m_store.path() + "/me.png";
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(picture));
    auto* chooser = item("selectFileButton")->property("dialog").value<QObject*>();
    ASSERT_NE(chooser, nullptr);
    // The folder is set on the desktop dialog, which is not opened here; the phone chooser takes
    // its starting folder from it when the button is tapped.
    chooser->setProperty("currentFolder", QUrl::fromLocalFile(m_store.path()));
    chooser->setProperty("selectedFile", QUrl::fromLocalFile(picture));
    EXPECT_EQ(chooser->property("nameFilters").toStringList(),
              QStringList{"Supported files (*.jpg *.jpeg *.png *.gif *.flv)"});
    // A phone-sized window gets the chooser made for it, in the same folder.
    tap("selectFileButton");
    auto* phone = item("selectFileButton")->property("phoneDialog").value<QObject*>();
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(test::waitFor([phone] { return phone->property("opened").toBool(); }));
    // The phone chooser needs bare patterns, so the single entry "Supported files (*.jpg ...)"
    // must come out as a list of the five patterns inside the brackets, in the same order.
    EXPECT_EQ(phone->property("nameFilters").toStringList(),
              (QStringList{"*.jpg", "*.jpeg", "*.png", "*.gif", "*.flv"}));
    // The folder is read in the background, so the rows can appear some time after the chooser
    // itself has opened.
    ASSERT_TRUE(test::waitFor([this] { return !shownItems("fileRow").isEmpty(); }));
    save("settings-profile-file-chooser-dark");
    QQuickItem* row = nullptr;
    // Looks through the visible rows for the picture by name, since other files may be listed too.
    // Without a match the pointer stays null, and the assertion below stops the test before it is
    // used.
    for (QQuickItem* r : shownItems("fileRow"))
        row = r->property("fileName").toString() == "me.png" ? r : row;
    ASSERT_NE(row, nullptr);
    // The click is sent to the window, so the middle of the row is first turned into window
    // coordinates.
    QTest::mouseClick(m_window, Qt::LeftButton, {},
                      row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    ProfileView* profile = tab->view<ProfileView>();
    // Progress 0 means that an upload has begun, and a negative value that none is running. It is
    // read straight after the click, before the failure has had time to set it below zero.
    EXPECT_EQ(profile->uploadProgress(), 0) << "the chosen file is being sent";
    expectShown({"uploadProgress"});
    // No web server here: the upload fails and the avatar stays as it was.
    ASSERT_TRUE(test::waitFor([profile] { return profile->uploadProgress() < 0; }));
    EXPECT_EQ(profile->status(), "The upload was not accepted.");
    // The failure is told in the profile's own status text; the general error box must not open as
    // well.
    expectHidden({"errorBox"});

    // A template colour picked in the colour picker is previewed at once.
    ASSERT_TRUE(tab->open("TemplateView"));
    tap("swatch_commonChatPanelColor");
    // One picker belongs to the parent of the entry list and serves the swatches; its key property
    // tells which template entry the chosen colour goes to.
    auto* picker = item("templateEntries")->parentItem()->property("picker").value<QObject*>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(test::waitFor([picker] { return picker->property("visible").toBool(); }));
    EXPECT_EQ(picker->property("key"), "commonChatPanelColor");
    save("settings-template-colour-picker-dark");
    // The colour is set and accept is invoked by hand, so the test does not depend on how the
    // dialog itself is drawn. The template stores the plain number 0x336699, while the swatch
    // holds it as an opaque QColor.
    picker->setProperty("selectedColor", QColor(0x336699));
    ASSERT_TRUE(QMetaObject::invokeMethod(picker, "accept"));
    EXPECT_EQ(SkinPreferences::getInstance()->value("commonChatPanelColor"), 0x336699u);
    EXPECT_EQ(item("swatch_commonChatPanelColor")->property("color").value<QColor>(), QColor(0x336699));
}

// The main screens dress themselves from the appearance template and follow a new one at once.
TEST_F(Screens, MainScreensFollowTheTemplateLive) {
    auto* skin = SkinPreferences::getInstance();
    auto* app = BrivoApp::getInstance();
    // Gives a colour as text with its alpha first and in lower case: an opaque 0x2B3448 reads
    // #ff2b3448. A panel that turned transparent would therefore fail the comparison too.
    const auto colour = [this](const char* name) {
        return item(name)->property("color").value<QColor>().name(QColor::HexArgb);
    };
    expectShown({"loginPanel"});
    EXPECT_EQ(item("loginPanel")->property("color1").value<QColor>(), QColor(0x93B5DB));
    ASSERT_TRUE(skin->setSkinInstance(SkinPreferences::darkTemplate()));
    // There is no wait between setting the template and reading the colour, so the panel has to
    // follow within the same call.
    EXPECT_EQ(item("loginPanel")->property("color1").value<QColor>(), QColor(0x2B3448));
    save("login-home-dark");

    app->login()->setUsername("alice");
    app->sessionStart(initialData());
    ASSERT_TRUE(test::waitFor([this] { return item("header") && item("header")->isVisible(); }));
    RoomsManager::getInstance()->currentRoom()->setChatClients(
        {clientRecord(7, "alice"), clientRecord(8, "bob", 1, 1), clientRecord(9, "carol")});
    ChatView* chat = app->home()->chat();
    chat->addMessage("Welcome to the Lobby, alice!");
    chat->receiveMessage("bob",
                         R"(<HTML><P><FONT COLOR="#f6ad55" SIZE="14"><B>hi everyone</B></FONT></P></HTML>)");
    // A notice's nickname in the template's text colour, not black on the dark panel.
    InfoMessagesManager::getInstance()->addMessage(InfoMessagesManager::ENTER_ROOM,
                                                   "%username% has entered the room");
    ServerEvent enter(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 1, clientRecord(9, "carol"), 9, 1);
    ServerEventsManager::getInstance()->dispatch(enter);
    EXPECT_EQ(colour("chatInputPanel"), "#ff2b3448");
    // Lightness runs from 0 to 255; the test asks for a clearly light title rather than one exact
    // shade, so the template's text colour can be adjusted without breaking it.
    EXPECT_EQ(item("roomTitle")->property("color").value<QColor>().lightness() > 160, true)
        << "light text on the dark template";
    save("home-chat-dark");
    auto* tabs = item("chatAndListsTabs");
    tabs->setProperty("currentIndex", 1);
    save("home-users-online-dark");
    tabs->setProperty("currentIndex", 4);
    save("home-avatars-dark");
    // Returns to the conversation first, so that the wide picture shows the room and not the
    // avatars.
    tabs->setProperty("currentIndex", 0);
    m_window->resize(1000, 640);
    save("room-wide-1000x640-dark");

    // A private conversation on the dark template.
    ServerEvent message(ServerEvent::MESSAGE_PRIVATE, 0, R"(<HTML><P>are you there?</P></HTML>)", 8, 7);
    ServerEventsManager::getInstance()->dispatch(message);
    save("private-message-notice-dark");
    app->home()->openUnreadPrivate();
    ASSERT_EQ(app->home()->currentState(), "privateChat");
    ASSERT_TRUE(test::waitFor(
        [this] { return item("privateInputPanel") && item("privateInputPanel")->isVisible(); }));
    EXPECT_EQ(colour("privateInputPanel"), "#ff252b38");
    save("private-chat-dark");

    // Back to the built-in look without a restart: the screens follow.
    skin->reset();
    EXPECT_EQ(colour("privateInputPanel"), "#ffffffff");
    app->home()->privateNavigator()->close();
    EXPECT_EQ(colour("chatInputPanel"), "#ff93b5db");
    save("room-wide-1000x640-demo");
}

// A smiley code in a message is drawn as the site's picture from the local cache; a code without a
// picture and a message's own image are not.
TEST_F(Screens, MessageShowsSmileyPictures) {
    auto* app = BrivoApp::getInstance();
    app->login()->setUsername("alice");
    app->sessionStart(initialData());
    ASSERT_TRUE(test::waitFor([this] { return item("roomTitle") && item("roomTitle")->isVisible(); }));
    // The tests below count pixels of exactly this colour, so it must not occur anywhere else on
    // the screen; the count of 0 before the smiley arrives confirms that.
    const QColor mark(0x12, 0xfe, 0x34);
    QImage grin(32, 32, QImage::Format_RGB32);
    // The picture is one solid colour, so scaling it down leaves its inner pixels at the exact
    // value that is searched for.
    grin.fill(mark);
    const QString file = m_store.path() + "/grin.png";
    ASSERT_TRUE(grin.save(file));
    auto* smilies = SmiliesManager::getInstance();
    // The second code has no picture on purpose: it is a known smiley that must stay text.
    smilies->setSmileys({QVariantMap{{"text", ":D"}, {"image", "grin.png"}}, QVariantMap{{"text", ":)"}}});
    // The cache is filled under the address the first smiley, :D, will ask for, with an image read
    // from the local file. The lookup then succeeds without a web server.
    LocalCache::getInstance()->addImage(smilies->smilies().first().imageUrl(),
                                        QSharedPointer<SuperImage>::create(QUrl::fromLocalFile(file), 0, 0));
    // Renders the window to an image and counts the pixels that match exactly; each comparison
    // adds 1 or 0.
    const auto marked = [this, mark] {
        const QImage shot = m_window->grabWindow();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += shot.pixelColor(x, y) == mark;
        return n;
    };
    ChatView* chat = app->home()->chat();
    // The message's own image points to the very same file, so if it were drawn its pixels would
    // be counted and the check for 0 would fail.
    chat->receiveMessage("bob", QStringLiteral(R"(<HTML><P>no picture :) <IMG SRC="%1"/></P></HTML>)")
                                    .arg(QUrl::fromLocalFile(file).toString()));
    // Gives the window a chance to handle the new message before counting, so that an image drawn
    // by mistake could show up.
    QCoreApplication::processEvents();
    EXPECT_EQ(marked(), 0) << "only a code of the list shows a picture";
    chat->receiveMessage("bob", "<HTML><P>great :D</P></HTML>");
    // The picture may appear a little later, hence the wait. The source has 32 x 32 = 1024 pixels;
    // more than 100 still allows a smaller size, such as 16 x 16 = 256.
    EXPECT_TRUE(test::waitFor([&] { return marked() > 100; })) << "the smiley's picture is shown";
    EXPECT_TRUE(chat->textAreaChat()->paragraphs().last().contains("great <img")) << "in place of its code";
    save("room-message-smiley");
}

// Only a moderator has the room menu; its entry clears the conversation for everyone in the room.
TEST_F(Screens, RoomMenuClearsTheTextForModerators) {
    auto* app = BrivoApp::getInstance();
    app->login()->setUsername("alice");
    app->sessionStart(initialData());
    ASSERT_TRUE(test::waitFor([this] { return item("roomTitle") && item("roomTitle")->isVisible(); }));
    RoomsManager::getInstance()->currentRoom()->setChatClients(
        {clientRecord(7, "alice"), clientRecord(8, "bob")});
    ChatView* chat = app->home()->chat();
    chat->receiveMessage("bob", R"(<HTML><P>buy cheap pills</P></HTML>)");
    // Checked before the groups are changed, so that the later appearance of the button can be put
    // down to the new permissions alone.
    expectHidden({"roomMenuButton"});

    // Group 1 gets new permissions while the session is running, 16 + 64 + 256 + 4096 = 4432 as
    // one number. The menu button has to appear without a new login.
    GroupsManager::getInstance()->setGroups(
        {QVariantMap{{"id", 1}, {"name", "members"}, {"permissions", 64 | 256 | 4096 | 16}}});
    ASSERT_TRUE(
        test::waitFor([this] { return item("roomMenuButton") && item("roomMenuButton")->isVisible(); }));
    tap("roomMenuButton");
    ASSERT_TRUE(
        test::waitFor([this] { return item("clearTextItem") && item("clearTextItem")->isVisible(); }));
    save("room-menu-clear-text");
    tap("clearTextItem");
    // The most recently made fake connection is the one this session uses. It keeps the calls made
    // on it, so what would have gone to the server can be read back.
    auto* connection = test::FakeCommandConnection::made().last().data();
    ASSERT_NE(connection, nullptr);
    QStringList methods;
    for (const auto& c : connection->m_held)
        methods << c.method;
    // Other calls may have been made as well, so the test looks for the method anywhere in the
    // list and prints all names if it is absent.
    EXPECT_TRUE(methods.contains("DataService.postEvent")) << methods.join(", ").toStdString();

    // The server hands the event to the whole room, the moderator too.
    ServerEvent cleared(ServerEvent::CONTROL_ROOM_CLEAR_TEXT, 1, QVariant(), 7, 1);
    ServerEventsManager::getInstance()->dispatch(cleared);
    // The whole list is compared, so bob's message must be gone and the notice must be the only
    // line. The name in it comes from the event's sender, client 7.
    EXPECT_EQ(chat->textAreaChat()->paragraphs(), QStringList{"alice cleared the screen for all users."});
    save("room-text-cleared");
}

// Without a site template the screens follow the system's dark mode as it changes.
TEST_F(Screens, SystemDarkModeFollowedWithoutASiteTemplate) {
    auto* skin = SkinPreferences::getInstance();
    skin->followSystemLook();
    // Looks the panel up again at each call, so the value is the colour at that moment and not one
    // remembered from before the change.
    const auto panel = [this] {
        return item("loginPanel")->property("color1").value<QColor>();
    };
    EXPECT_EQ(panel(), QColor(0x93B5DB));
    // The palette belongs to the whole application, not to this window. The original is kept both
    // to test the way back and to leave the other tests the look they expect.
    const QPalette light = QGuiApplication::palette();
    QPalette dark = light;
    // Only the window background is changed; that is enough for the system look to count as dark.
    dark.setColor(QPalette::Window, QColor(0x202020));
    QGuiApplication::setPalette(dark);
    // The change of palette may be noticed only when events are handled, so the test waits for the
    // state first and compares the colour after that.
    ASSERT_TRUE(test::waitFor([&] { return skin->isDark(); }));
    EXPECT_EQ(panel(), QColor(0x2B3448));
    save("login-home-system-dark");
    QGuiApplication::setPalette(light);
    ASSERT_TRUE(test::waitFor([&] { return !skin->isDark(); }));
    EXPECT_EQ(panel(), QColor(0x93B5DB));
}

// The room screen's webcam area and device settings panel, with the synthetic devices listed.
TEST_F(Screens, RoomMediaControlsAndDevicePanel) {
    // Set before the session starts, so that real cameras and microphones do not enter the lists
    // and the results are the same on each machine. It is removed at the end because the
    // environment is shared by the whole process.
    qputenv("BRIVO_NO_CAPTURE_DEVICES", "1");
    Options::getInstance()->setAllOptions(QVariantMap{{"voice", "1"}, {"video", "1"}});
    BrivoApp::getInstance()->login()->setUsername("alice");
    auto* app = BrivoApp::getInstance();
    app->sessionStart(initialData());
    ASSERT_TRUE(test::waitFor([this] { return item("mediaButton") && item("mediaButton")->isVisible(); }));
    tap("mediaButton");
    ASSERT_TRUE(
        test::waitFor([this] { return item("CBtoggleCamera") && item("CBtoggleCamera")->isVisible(); }));
    expectShown({"webcamCaption", "CBtoggleCamera", "CBtoggleVoice", "CBtoggleHandsfree", "talkButton",
                 "buttonMute", "buttonUnmuteAll", "mediaSettingsButton"});
    EXPECT_EQ(item("webcamCaption")->property("text").toString(), "My Webcam");
    EXPECT_FALSE(item("talkButton")->isEnabled()) << "no public audio yet";
    save("room-media-controls");
    // Called on the media object instead of tapping the checkbox; the meter has to appear from the
    // state alone.
    app->home()->chat()->media()->toggleVoice(true);
    expectShown({"micMeter"});
    save("room-media-controls-voice");
    app->home()->chat()->media()->toggleVoice(false);
    // The Media button closes what it opened, and opens it again.
    tap("mediaButton");
    // Closing hides the controls but keeps the item, so its visibility can be read without testing
    // for null again.
    EXPECT_TRUE(test::waitFor([this] { return !item("CBtoggleCamera")->isVisible(); }));
    tap("mediaButton");
    ASSERT_TRUE(test::waitFor([this] { return item("CBtoggleCamera")->isVisible(); }));
    tap("mediaSettingsButton");
    ASSERT_TRUE(test::waitFor(
        [this] { return item("mediaSettingsPanel") && item("mediaSettingsPanel")->isVisible(); }));
    expectShown(
        {"selectedCamera", "microphone", "HSspeakerLevel", "HSmicrophoneLevel", "mediaSave", "mediaCancel"});
    EXPECT_EQ(item("selectedCamera")->property("displayText").toString(), "Test pattern");
    // The meters move with the microphone while it captures (the test tone here); the switches
    // start on; a machine without an output device says so.
    expectShown({"micLevelMeter", "outputLevelMeter", "CBechoCancellation", "CBnoiseSuppression",
                 "CBautomaticGain", "CBvoiceActivity"});
    EXPECT_TRUE(item("CBnoiseSuppression")->property("checked").toBool());
    // Stands for a user of the microphone: the same object is passed to acquire and release, and
    // has to exist for as long as the microphone is held.
    QObject holder;
    media::Microphone* mic = MicrophoneManager::getInstance()->microphone();
    ASSERT_NE(mic, nullptr);
    mic->acquire(&holder);
    // The meter follows the synthetic tone while the microphone is held, and the wait gives it
    // time to rise above the middle.
    EXPECT_TRUE(test::waitFor([this] { return item("micLevelMeter")->property("value").toDouble() > 0.5; }));
    // Whether there is an output device depends on the machine, so the notice is checked only
    // where none was found.
    if (media::AudioMixer::instance()->outputMissing()) {
        EXPECT_TRUE(item("audioNotice")->isVisible());
    }
    save("room-media-settings");
    mic->release(&holder);
    tap("mediaCancel");
    EXPECT_TRUE(test::waitFor([this] { return !item("mediaSettingsPanel")->isVisible(); }));
    qunsetenv("BRIVO_NO_CAPTURE_DEVICES");
}

namespace {
// The offscreen software scene graph draws no video surfaces, so what a surface would show is
// read from its sink: the test pattern's counter, and the picture saved beside the screenshot.
std::optional<quint32> sinkCounter(QVideoSink* sink, const QString& pngPath) {
    // A null sink is turned into an empty frame, so the validity test below covers both a missing
    // sink and one that has not received a picture yet.
    QVideoFrame frame = sink ? sink->videoFrame() : QVideoFrame();
    if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly))
        return std::nullopt;
    // The stamp is read from the first plane, and the row length is passed along because rows in
    // memory may be longer than the picture is wide.
    const auto stamp =
        media::TestPattern::readStamp(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0));
    // The mapped memory must not be used after this, so the stamp is read before it. The picture
    // is saved even when no stamp was found, which leaves something to look at after a failure.
    frame.unmap();
    frame.toImage().save(pngPath);
    if (!stamp)
        return std::nullopt;
    return stamp->counter;
}
} // namespace

// A member's recorded video avatar playing in his row; his volume menu, opened by a finger held
// on the row; the device panel's live preview of the synthetic camera; and two video views on top
// of the room, each showing the test pattern it was given.
TEST_F(Screens, VideoAvatarUserVolumePreviewAndTwoVideoViews) {
    qputenv("BRIVO_NO_CAPTURE_DEVICES", "1");
    Options::getInstance()->setAllOptions(QVariantMap{{"voice", "1"}, {"video", "1"}});
    auto* app = BrivoApp::getInstance();
    app->login()->setUsername("alice");
    app->sessionStart(initialData());
    ASSERT_TRUE(test::waitFor([this] { return item("header") && item("header")->isVisible(); }));
    QTemporaryDir web;
    ASSERT_TRUE(QDir().mkpath(web.path() + "/static/videoavatar"));
    // The clip has 15 frames and lies under the name that carol's profile gives. Their counters
    // start at 0, so the frame read later must have a number below 15.
    ASSERT_TRUE(test::writeTestPatternClip(web.path() + "/static/videoavatar/videoavatar9.flv", 15));
    // A local folder takes the place of the web server. The address is set before the members
    // arrive, because their avatar addresses are built on it; the folder must last until the test
    // ends.
    Options::getInstance()->setServerAddress(QUrl::fromLocalFile(web.path()).toString());
    QVariantMap carol = clientRecord(9, "carol");
    // The profile is JSON text inside the record, as one string, and not a nested map.
    carol["profile"] = R"({"avatarType":4,"avatarUrl":"videoavatar9.flv"})";
    RoomsManager::getInstance()->currentRoom()->setChatClients(
        {clientRecord(7, "alice"), clientRecord(8, "bob", 1, 1), carol});
    item("chatAndListsTabs")->setProperty("currentIndex", 1);
    // Visible is not enough: the avatar also has to report that its clip is ready, or the sink
    // could still be without a frame.
    ASSERT_TRUE(test::waitFor([this] {
        QQuickItem* v = item("videoAvatar");
        return v && v->isVisible() && v->property("ready").toBool();
    })) << "carol's clip on her row";
    save("users-video-avatar");
    // The sink sits on the video item inside the avatar, so that child is looked up first by its
    // own object name.
    auto* avatarSink = item("videoAvatar")
                           ->findChild<QQuickItem*>("superImageVideo")
                           ->property("videoSink")
                           .value<QVideoSink*>();
    const auto shown = sinkCounter(avatarSink, outDir() + "/users-video-avatar-frame.png");
    ASSERT_TRUE(shown) << "the clip's picture is on carol's avatar";
    EXPECT_LT(*shown, 15u);

    // Held, not tapped: the menu with her volume; a tap along the slider sets and stores it.
    QQuickItem* avatar = item("videoAvatar");
    const QPoint at = avatar->mapToScene(QPointF(avatar->width() / 2, avatar->height() / 2)).toPoint();
    // Static, so one touch device is made for the process and used for each touch in this test,
    // including the talk button.
    static QPointingDevice* finger = QTest::createTouchDevice();
    // The finger stays down while the test waits for the menu, so it must open from the hold
    // itself and not from the release.
    QTest::touchEvent(m_window, finger).press(0, at);
    ASSERT_TRUE(
        test::waitFor([this] { return item("labelUserVolume") && item("labelUserVolume")->isVisible(); }));
    QTest::touchEvent(m_window, finger).release(0, at);
    EXPECT_EQ(item("labelUserVolume")->property("text").toString(), "Volume of carol: 100 %");
    tap("sliderUserVolume", 0.8);
    // Reads the stored value for client 9 and expects the label to show the same number. Tapping
    // at 0.8 of the width must give more than 120, so the slider goes past the normal 100 percent.
    const int volume = UserVolumes::getInstance()->percent(9);
    EXPECT_GT(volume, 120);
    EXPECT_EQ(item("labelUserVolume")->property("text").toString(),
              QStringLiteral("Volume of carol: %1 %").arg(volume));
    save("users-volume-menu");
    QTest::keyClick(m_window, Qt::Key_Escape);
    EXPECT_TRUE(test::waitFor([this] { return !item("labelUserVolume")->isVisible(); }));
    item("chatAndListsTabs")->setProperty("currentIndex", 0);

    // The device panel's preview shows what the synthetic camera captures.
    tap("mediaButton");
    ASSERT_TRUE(test::waitFor(
        [this] { return item("mediaSettingsButton") && item("mediaSettingsButton")->isVisible(); }));
    // The talk button speaks while a finger is held on it, moving a little as fingers do; it
    // waits for the microphone to be switched on.
    emit MediaManager::getInstance()->publicAudioOpened();
    // The audio channel alone does not enable the button. The signal is raised a second time after
    // the microphone is switched on, and only with both does the button become usable.
    EXPECT_FALSE(item("talkButton")->isEnabled()) << "the microphone is off";
    tap("CBtoggleVoice");
    emit MediaManager::getInstance()->publicAudioOpened();
    ASSERT_TRUE(test::waitFor([this] { return item("talkButton")->isEnabled(); }));
    QQuickItem* talk = item("talkButton");
    const QPoint onTalk = talk->mapToScene(QPointF(talk->width() / 2, talk->height() / 2)).toPoint();
    QTest::touchEvent(m_window, finger).press(0, onTalk);
    EXPECT_TRUE(test::waitFor([talk] { return talk->property("text").toString() == "Talking"; }));
    // Moves the finger by 4 and 2 pixels while it is down; such a small drift must not count as
    // letting go, or speech would be cut off.
    QTest::touchEvent(m_window, finger).move(0, onTalk + QPoint(4, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(talk->property("text").toString(), "Talking");
    save("room-talk-held");
    QTest::touchEvent(m_window, finger).release(0, onTalk + QPoint(4, 2));
    EXPECT_TRUE(test::waitFor([talk] { return talk->property("text").toString() == "Hold to talk"; }));
    tap("mediaSettingsButton");
    ASSERT_TRUE(test::waitFor(
        [this] { return item("mediaSettingsPanel") && item("mediaSettingsPanel")->isVisible(); }));
    auto* preview = item("videoView")->property("videoSink").value<QVideoSink*>();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(test::waitFor([preview] { return preview->videoFrame().isValid(); })) << "a live preview";
    save("room-media-settings-preview");
    const auto first = sinkCounter(preview, outDir() + "/room-media-settings-preview-frame.png");
    ASSERT_TRUE(first) << "the synthetic camera's picture";
    EXPECT_TRUE(test::waitFor([&] {
        // An empty result compares as less than any number, so a frame that could not be read does
        // not pass for a newer one. Each attempt writes the picture again, so the last one tried
        // is kept.
        return sinkCounter(preview, outDir() + "/room-media-settings-preview-later.png") > first;
    })) << "the preview is live";
    tap("mediaCancel");

    // Two video views, put on screen by the shell as tiles of the room.
    auto* videos = RemoteVideoManager::getInstance();
    // Each view gets its own number: bob's frame carries 40 and carol's 41. The checks at the end
    // would then notice if the two pictures were swapped.
    int counter = 40;
    for (const char* title : {"bob", "carol"}) {
        auto* view = new VideoView;
        view->setTitle(QString::fromLatin1(title));
        ASSERT_TRUE(videos->addNewVideo(view));
        // A new view has no sink until its tile has been built on screen, and a frame can be shown
        // only after that.
        ASSERT_TRUE(test::waitFor([view] { return view->videoSink() != nullptr; }));
        const media::CaptureFrame frame = media::TestPattern::frame({quint32(counter++), 0});
        // Each view receives a single frame, so its counter stays the same until it is read back
        // below.
        media::showI420(view->videoSink(), frame.width, frame.height, frame.y());
    }
    QCoreApplication::processEvents();
    const QList<QQuickItem*> tiles = shownItems("videoTile");
    ASSERT_EQ(tiles.size(), 2);
    for (QQuickItem* t : tiles) {
        EXPECT_GE(t->width(), VideoTiles::kMinTile) << "tiles of the room's webcam area";
        // The height follows from the width, rounded down to a whole pixel, so the tiles keep
        // their shape at whatever width the room gives them.
        EXPECT_EQ(t->height(), std::floor(t->width() * VideoTiles::kAspect));
    }
    save("room-two-video-views");
    EXPECT_EQ(sinkCounter(videos->getVideo("bob")->videoSink(), outDir() + "/room-video-view-bob.png"), 40u);
    EXPECT_EQ(sinkCounter(videos->getVideo("carol")->videoSink(), outDir() + "/room-video-view-carol.png"),
              41u);
    // Closing takes the view out of the manager a little later, so the test waits until the lookup
    // by title finds nothing.
    videos->getVideo("bob")->close();
    EXPECT_TRUE(test::waitFor([videos] { return videos->getVideo("bob") == nullptr; }));
    qunsetenv("BRIVO_NO_CAPTURE_DEVICES");
}
