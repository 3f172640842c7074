#include "PrivateChatFixture.h"

#include "chat/client/SoundType.h"
#include "views/Home.h"

#include <QRegularExpression>

using namespace brivo;

namespace {

const QString kMsg = R"(<HTML><P><FONT COLOR="#000000" SIZE="12"><B>hi</B></FONT></P></HTML>)";

class PrivateChatViewTest : public test::PrivateChatFixture {
protected:
    void SetUp() override {
        PrivateChatFixture::SetUp();
        PrivateChatClientsManager::getInstance()->setPrivateChatRemoteClient(ChatClient::getById(8));
        view = std::make_unique<PrivateChatView>();
        view->create();
    }
    void TearDown() override {
        view.reset();
        PrivateChatFixture::TearDown();
    }
    QString shown() const {
        return view->textAreaChat()->paragraphs().join('\n').remove(QRegularExpression("<[^>]*>"));
    }
    void send(const QString& text) {
        view->chatInputGroup()->input()->setText(text);
        view->chatInputGroup()->enterPressed();
    }
    static void fromBob(const QString& type, const QVariant& body = QString(), qint32 sender = 8) {
        deliver(type, body, sender, kLocalId, 0);
    }

    std::unique_ptr<PrivateChatView> view;
};

} // namespace

TEST_F(PrivateChatViewTest, ShowsMessagesFromAnySenderUnderTheirNames) {
    fromBob(ServerEvent::MESSAGE_PRIVATE, kMsg);
    fromBob(ServerEvent::MESSAGE_PRIVATE, kMsg, 9);
    EXPECT_EQ(shown(), "bob: hi\ncarol: hi");
    EXPECT_TRUE(soundNames().isEmpty());
}

TEST_F(PrivateChatViewTest, SendingFollowsThePartnersSetting) {
    struct Case {
        qint32 who;
        bool sent;
    } cases[] = {{-3, false}, {2, false}, {1, true} /* the local user's group */, {-1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        clearSent();
        setWho(8, c.who);
        send("hello");
        EXPECT_EQ(sent("ChatRoomService.sendPrivateMessage").size(), c.sent ? 1 : 0);
    }
    // Every message is shown locally, sent or not.
    EXPECT_EQ(shown().count("alice: hello"), 4);
    const auto values = sent("ChatRoomService.sendPrivateMessage").value(0);
    EXPECT_EQ(values.value(1), QVariant(kLocalId));
    EXPECT_EQ(values.value(3), QVariant(8));
}

TEST_F(PrivateChatViewTest, FriendsOnlyWaitsForTheServersBuddyAnswer) {
    setWho(8, -2);
    send("one");
    send("two");
    ASSERT_TRUE(sent("ChatRoomService.sendPrivateMessage").isEmpty());
    const auto asked = sent("ChatClientService.isBuddy");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].mid(1), (QVariantList{8, kLocalId})); // the partner's list, the local user
    nc()->sent("ChatClientService.isBuddy")[0].onResult(true);
    nc()->sent("ChatClientService.isBuddy")[1].onResult(false);
    const auto messages = sent("ChatRoomService.sendPrivateMessage");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].value(2).toString().contains("one"));
}

TEST_F(PrivateChatViewTest, AModeratorWhoMayKickMessagesANobodyUser) {
    room->setChatClients({client(kLocalId, "alice"), client(8, "bob", "mutes"), client(9, "carol")});
    Options::getInstance()->setActivePermissions({{2, 1}}); // kick over "mutes"
    setWho(8, -3);
    send("move along");
    EXPECT_EQ(sent("ChatRoomService.sendPrivateMessage").size(), 1);
}

TEST_F(PrivateChatViewTest, TypingGoesToThePartnerAndOnlyThePartnersLabelShows) {
    view->chatInputGroup()->input()->setText("h");
    view->chatInputGroup()->textEdited();
    ASSERT_EQ(sent("ChatClientService.typeStart").size(), 1);
    EXPECT_EQ(sent("ChatClientService.typeStart")[0].mid(1), (QVariantList{kLocalId, 8}));

    fromBob(ServerEvent::NOTIFICATION_USER_TYPE_START, {}, 9);
    EXPECT_EQ(view->labelTyping(), "");
    fromBob(ServerEvent::NOTIFICATION_USER_TYPE_START);
    EXPECT_EQ(view->labelTyping(), "bob is typing...");
    send("still there?");
    EXPECT_EQ(view->labelTyping(), "bob is typing...");
    fromBob(ServerEvent::NOTIFICATION_USER_TYPE_STOP, {}, 9);
    EXPECT_EQ(view->labelTyping(), "bob is typing...");
    fromBob(ServerEvent::NOTIFICATION_USER_TYPE_STOP);
    EXPECT_EQ(view->labelTyping(), "");
    // His message ends the notice at once; a third user's does not.
    fromBob(ServerEvent::NOTIFICATION_USER_TYPE_START);
    fromBob(ServerEvent::MESSAGE_PRIVATE, kMsg, 9);
    EXPECT_EQ(view->labelTyping(), "bob is typing...");
    fromBob(ServerEvent::MESSAGE_PRIVATE, kMsg);
    EXPECT_EQ(view->labelTyping(), "");
}

TEST_F(PrivateChatViewTest, ModerationDurationsAndTheManagePanel) {
    EXPECT_FALSE(view->buttonManageVisible());
    reply("ChatClientService.getActivePermissions", QVariantMap{{"canKick", false}, {"canBan", true}});
    EXPECT_TRUE(view->buttonManageVisible());
    EXPECT_FALSE(view->canBan()) << "copied only on entering the panel";
    view->buttonManage();
    EXPECT_EQ(view->currentState(), "manage");
    EXPECT_TRUE(view->canBan());
    EXPECT_FALSE(view->canKick());

    const std::pair<QString, int> durations[] = {{"", 1},    {"0", 1},   {"-5", 1},
                                                 {"2.9", 2}, {"abc", 1}, {"15", 15}};
    for (const auto& [typed, minutes] : durations) {
        clearSent();
        view->setMinutesTextInput(typed);
        view->buttonBan();
        const auto ban = sent("ChatRoomService.banClient");
        ASSERT_EQ(ban.size(), 1) << typed.toStdString();
        EXPECT_EQ(ban[0].mid(1), (QVariantList{kRoomId, kLocalId, 8, minutes})) << typed.toStdString();
    }
    clearSent();
    view->buttonGag();
    view->buttonMuteMic();
    view->buttonMuteWebcam();
    view->buttonKick();
    EXPECT_EQ(sent("ChatRoomService.banText").size() + sent("ChatRoomService.banAudio").size() +
                  sent("ChatRoomService.banVideo").size() + sent("ChatRoomService.kickClient").size(),
              4);

    // Shown again: asked again, and a reply granting nothing hides the button.
    view->back();
    clearSent();
    view->shown();
    reply("ChatClientService.getActivePermissions", QVariantMap{{"canBan", false}});
    EXPECT_FALSE(view->buttonManageVisible());
}

// Each action answers in the panel: what the server did, with the duration's unit, or why it
// refused; the next user's panel starts without the last one's duration, room and result.
TEST_F(PrivateChatViewTest, EachModerationActionShowsItsResultOrTheRefusal) {
    reply("ChatClientService.getActivePermissions",
          QVariantMap{{"canKick", true}, {"canBan", true}, {"address", "10.0.0.8"}});
    EXPECT_EQ(view->ip(), "10.0.0.8") << "told with the rights, as the room's records lack it";
    view->buttonManage();
    view->setMinutesTextInput("5");
    view->setSelectedRoomId(2);
    const struct {
        void (PrivateChatView::*button)();
        const char* method;
        const char* done;
    } actions[] = {
        {&PrivateChatView::buttonGag, "ChatRoomService.banText", "bob is gagged for 5 minutes."},
        {&PrivateChatView::buttonBan, "ChatRoomService.banClient", "bob is banned for 5 minutes."},
        {&PrivateChatView::buttonMuteMic, "ChatRoomService.banAudio",
         "bob's microphone is closed for 5 minutes."},
        {&PrivateChatView::buttonMuteWebcam, "ChatRoomService.banVideo",
         "bob's webcam is closed for 5 minutes."},
        {&PrivateChatView::buttonKick, "ChatRoomService.kickClient", "bob is kicked out of the chat."},
        {&PrivateChatView::buttonSwitchRoom, "DataService.changeClientRoom", "bob is moved to Music."},
    };
    for (const auto& a : actions) {
        (view.get()->*a.button)();
        EXPECT_EQ(view->manageResult(), "Sent, waiting for the server...") << a.method;
        reply(a.method, true);
        EXPECT_EQ(view->manageResult(), a.done);
        EXPECT_FALSE(view->manageRefused());
    }
    view->setMinutesTextInput("1");
    view->buttonGag();
    nc()->sent("ChatRoomService.banText").last().onFault(QString("Not allowed."));
    EXPECT_EQ(view->manageResult(), "Refused: Not allowed.");
    EXPECT_TRUE(view->manageRefused());
    view->buttonGag();
    reply("ChatRoomService.banText", true);
    EXPECT_EQ(view->manageResult(), "bob is gagged for 1 minute.");

    // Another partner: a fresh panel, and a late answer about bob changes nothing.
    view->buttonBan();
    PrivateChatClientsManager::getInstance()->setPrivateChatRemoteClient(ChatClient::getById(9));
    EXPECT_EQ(view->minutesTextInput(), "");
    EXPECT_EQ(view->selectedRoomId(), 0);
    EXPECT_EQ(view->manageResult(), "");
    EXPECT_EQ(view->ip(), "");
    reply("ChatRoomService.banClient", true);
    EXPECT_EQ(view->manageResult(), "");
}

TEST_F(PrivateChatViewTest, MovingThePartnerNeedsAChosenRoom) {
    EXPECT_EQ(view->availableRooms().size(), 2);
    view->buttonSwitchRoom();
    EXPECT_TRUE(sent("DataService.changeClientRoom").isEmpty());
    view->setSelectedRoomId(2);
    view->buttonSwitchRoom();
    ASSERT_EQ(sent("DataService.changeClientRoom").size(), 1);
    EXPECT_EQ(sent("DataService.changeClientRoom")[0].mid(1), (QVariantList{kLocalId, 8, 2}));
}

TEST_F(PrivateChatViewTest, InvitationsFollowThePartnersSettings) {
    // Bob is in the local user's room: no invitation into it is offered.
    EXPECT_FALSE(view->inviteToRoomAllowed());
    view->buttonInviteUser();
    EXPECT_TRUE(posted().isEmpty());
    room->removeChatClient(ChatClient::getById(8));
    EXPECT_TRUE(view->inviteToRoomAllowed());
    view->buttonInviteUser();
    view->buttonInviteToWebcam();
    EXPECT_EQ(posted(), (QStringList{"notification.invite.room->8", "notification.invite.webcam->8"}));
    EXPECT_EQ(sent("DataService.postEvent")[0].value(3), QVariant(QString::number(kRoomId)));
    clearSent();
    auto* settings = ChatClient::getById(8)->settings();
    settings->setAllowOthersInviteToRoom(false);
    settings->setAllowOthersInviteToWebcam(false);
    view->buttonInviteUser();
    view->buttonInviteToWebcam();
    EXPECT_TRUE(posted().isEmpty());
}

TEST_F(PrivateChatViewTest, BuddyAndBlockChangesWaitForTheServer) {
    QSignalSpy buddy(view.get(), &PrivateChatView::buddyStateChanged);
    view->addBuddyIcon();
    EXPECT_FALSE(view->isBuddy());
    reply("ChatClientService.addBuddy", true);
    EXPECT_TRUE(view->isBuddy());
    EXPECT_GE(buddy.count(), 1);
    view->blockIcon();
    reply("ChatClientService.addBlocked", true);
    EXPECT_TRUE(view->isBlocked());
    EXPECT_TRUE(BlockedManager::getInstance()->isBlocked(ChatClient::getById(8)));
    view->unblockIcon();
    reply("ChatClientService.removeBlocked", true);
    view->removeBuddyIcon();
    reply("ChatClientService.removeBuddy", true);
    EXPECT_FALSE(view->isBlocked());
    EXPECT_FALSE(view->isBuddy());
    // Each change, once the server confirmed it, is said in the conversation.
    QStringList said;
    for (const QString& p : view->textAreaChat()->paragraphs())
        said << QString(p).remove(QRegularExpression("<[^>]*>"));
    EXPECT_EQ(said,
              (QStringList{"bob is now one of your buddies.", "bob is blocked: you see nothing more of his.",
                           "bob is no longer blocked.", "bob is no longer one of your buddies."}));
}

TEST_F(PrivateChatViewTest, ClosingEmptiesTheViewAndReopeningTakesUpItsSubscriptions) {
    QSignalSpy closed(PrivateChatWindowsManager::getInstance(), &PrivateChatWindowsManager::close);
    fromBob(ServerEvent::MESSAGE_PRIVATE, kMsg);
    view->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(view->textAreaChat()->count(), 0);
    fromBob(ServerEvent::NOTIFICATION_USER_TYPE_START);
    EXPECT_EQ(view->labelTyping(), "") << "dropped while closed";
    view->shown();
    fromBob(ServerEvent::NOTIFICATION_USER_TYPE_START);
    EXPECT_EQ(view->labelTyping(), "bob is typing...");
}

TEST(PrivateChatClientsManagerTest, HoldsOnePartnerAndOneFirstMessage) {
    PrivateChatClientsManager::resetInstance();
    auto* m = PrivateChatClientsManager::getInstance();
    QSignalSpy changed(m, &PrivateChatClientsManager::propertyChange);
    auto a = QSharedPointer<ChatClient>::create(QVariantMap{{"id", 1}});
    m->setPrivateChatRemoteClient(a);
    m->setPrivateChatRemoteClient(a);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0], QVariant("privateChatRemoteClient"));
    m->firstMessage(a, "hello");
    ASSERT_TRUE(m->getFirstMessage());
    EXPECT_EQ(m->getFirstMessage()->message, "hello");
    m->firstMessage(a, "");
    EXPECT_FALSE(m->getFirstMessage());
    m->firstMessage(a, "again");
    m->firstMessage();
    EXPECT_FALSE(m->getFirstMessage());
    PrivateChatClientsManager::resetInstance();
}

TEST_F(PrivateChatViewTest, WindowsOneAPartnerPlacedOnTheScreen) {
    auto* windows = PrivateChatWindowsManager::getInstance();
    windows->setMainScreenSize({800, 600});
    windows->setWindowSize({300, 200});
    windows->setRandom([] { return 0.5; });
    PrivateChatView* w = windows->startConversation(ChatClient::getById(9));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->title(), "Private chat with carol");
    EXPECT_EQ(w->clientTo()->id(), 9);
    EXPECT_EQ(windows->windowPosition(w), QPointF(250, 200));
    EXPECT_FALSE(windows->startConversation(ChatClient::getById(9)));
    EXPECT_FALSE(windows->startConversation(QSharedPointer<ChatClient>()));
    EXPECT_EQ(soundNames(), QStringList{SoundType::PRIVATE_WINDOW_OPEN});

    windows->setWindowSize({1000, 700}); // wider and taller than the screen
    PrivateChatView* wide = windows->startConversation(ChatClient::getById(8));
    ASSERT_TRUE(wide);
    EXPECT_EQ(windows->windowPosition(wide), QPointF(0, 0));
    // The window keeps its partner when the hosted view changes partner.
    PrivateChatClientsManager::getInstance()->setPrivateChatRemoteClient(ChatClient::getById(9));
    EXPECT_EQ(wide->clientTo()->id(), 8);

    w->close();
    EXPECT_EQ(windows->windowCount(), 1);
    EXPECT_FALSE(windows->window(9));
    EXPECT_TRUE(windows->startConversation(ChatClient::getById(9)));
}

// Home ------------------------------------------------------------------------------------------

class HomePrivateChatTest : public test::PrivateChatFixture {};

TEST_F(HomePrivateChatTest, AFirstMessageBeforeThePrivateChatExistsIsShown) {
    Home home;
    ASSERT_FALSE(home.privateNavigator());
    deliver(ServerEvent::MESSAGE_PRIVATE, kMsg, 8, kLocalId, 0);
    // The user stays where he is, told who wrote; a second message waits with the first.
    EXPECT_EQ(home.currentState(), "normal");
    EXPECT_EQ(home.unreadPrivate(), 1);
    EXPECT_EQ(home.privateNotice(), "New private message from bob");
    deliver(ServerEvent::MESSAGE_PRIVATE, kMsg, 8, kLocalId, 0);
    EXPECT_EQ(home.privateNotice(), "2 new private messages from bob");
    home.openUnreadPrivate();
    EXPECT_EQ(home.currentState(), "privateChat");
    EXPECT_EQ(home.unreadPrivate(), 0);
    ASSERT_TRUE(home.privateNavigator());
    EXPECT_EQ(home.privateNavigator()->clientTo()->id(), 8);
    EXPECT_EQ(home.privateNavigator()->textAreaChat()->paragraphs().join('\n').remove(
                  QRegularExpression("<[^>]*>")),
              "bob: hi\nbob: hi");
    EXPECT_FALSE(PrivateChatClientsManager::getInstance()->getFirstMessage());

    // In "privateChat" a message from someone else does not switch the partner, and is told of;
    // a message from the partner is read where it arrives; a call switches.
    deliver(ServerEvent::MESSAGE_PRIVATE, kMsg, 8, kLocalId, 0);
    EXPECT_EQ(home.unreadPrivate(), 0);
    deliver(ServerEvent::MESSAGE_PRIVATE, kMsg, 9, kLocalId, 0);
    EXPECT_EQ(home.privateNavigator()->clientTo()->id(), 8);
    EXPECT_EQ(home.privateNavigator()->textAreaChat()->count(), 4);
    EXPECT_EQ(home.privateNotice(), "New private message from carol");
    deliver(ServerEvent::INVITE_PRIVATEVOICE, QString(), 9, kLocalId, 0);
    EXPECT_EQ(home.privateNavigator()->clientTo()->id(), 9);
    EXPECT_EQ(home.privateChatTitle(), "Private chat with carol");
    EXPECT_EQ(home.unreadPrivate(), 0) << "carol's conversation is open";
    EXPECT_EQ(home.privateNavigator()->privateVoiceChatState(),
              PrivateVoiceChatState::WAITING_LOCAL_RESPONSE);

    // Closing a separate window leaves the home screen where it is; closing its own view does not.
    PrivateChatView* window =
        PrivateChatWindowsManager::getInstance()->startConversation(ChatClient::getById(8));
    ASSERT_TRUE(window);
    window->close();
    EXPECT_EQ(home.currentState(), "privateChat");
    home.privateNavigator()->close();
    EXPECT_EQ(home.currentState(), "normal");
}

TEST_F(HomePrivateChatTest, ACallBeforeThePrivateChatExistsRingsWhenItIsCreated) {
    Home home;
    deliver(ServerEvent::INVITE_PRIVATEVOICE, QString(), 9, kLocalId, 0);
    ASSERT_TRUE(home.privateNavigator());
    EXPECT_EQ(home.privateNavigator()->clientTo()->id(), 9);
    EXPECT_EQ(home.privateNavigator()->privateVoiceChatState(),
              PrivateVoiceChatState::WAITING_LOCAL_RESPONSE);
    EXPECT_TRUE(home.privateNavigator()->ringing());
    EXPECT_FALSE(PrivateChatClientsManager::getInstance()->privateCall());
}
