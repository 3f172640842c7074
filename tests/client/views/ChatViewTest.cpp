/*
 * Drives a chat view the way the running program does: server events are delivered to the client
 * core, text goes in through the input group, and the outcome is read from the paragraphs, the
 * message holder, the signals and the recorded sounds. The managers are process-wide singletons,
 * so the tests change them directly and the view has to follow. The fixture builds a view once the
 * base screen is ready and drops it before the base cleans up. Two tests put a fake command
 * connection in place first and therefore build their view a second time.
 */
#include "ScreenFixture.h"

#include "chat/client/SoundType.h"
#include "chat/client/events/RoomEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/SmiliesManager.h"
#include "chat/client/models/StreamControl.h"
#include "views/Home.h"
#include "views/main/ChatView.h"
#include "views/main/RoomsView.h"
#include "views/support/GlobalMessageHolder.h"
#include "views/users/UserSelectedEvent.h"

#include "ClientTestSupport.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>

using namespace brivo;

namespace {

// A well-formed message body. Its text, colour, size and bold are looked for twice: in the
// displayed paragraph, which uses span and b, and in the holder, which keeps this markup.
const QString kMsg = R"(<HTML><P><FONT COLOR="#FF0000" SIZE="12"><B>hello</B></FONT></P></HTML>)";

// The tests rely on alice (kLocalId), bob (8) and carol (9), and on the rooms kRoomId (Lobby) and
// 2 (Music), being registered before a test body runs.
class ChatViewTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        view = std::make_unique<ChatView>();
    }
    void TearDown() override {
        // Destroyed before the base tears down, the reverse of the order in SetUp.
        view.reset();
        ScreenFixture::TearDown();
    }
    // The conversation as displayed. What the view keeps as history is read separately through
    // messageHolder(), and the two may differ: notices appear only here.
    QStringList shown() const { return view->textAreaChat()->paragraphs(); }

    std::unique_ptr<ChatView> view;
};

// A stream manager that plays every other user's public stream.
struct PlayingStreams : StreamControl, RemoteStreamControl {
    // Registers itself as the stream manager for as long as the object lives, and the destructor
    // takes it out again, so a local variable limits the effect to one scope.
    PlayingStreams() { StreamControl::setInstance(this); }
    ~PlayingStreams() override { StreamControl::setInstance(nullptr); }
    bool isMuted() const override { return false; }
    void mute(bool) override {}
    QString nearId() const override { return {}; }
    bool isPublicRemoteStreamCreated(const QSharedPointer<ChatClient>& c) const override {
        return c && !c->isLocal();
    }
    // One object stands for the stream of every other user and returns itself. The caller does not
    // own the pointer; null and the local user get no stream.
    RemoteStreamControl* getPublicRemoteMediaStream(const QSharedPointer<ChatClient>& c) override {
        return c && !c->isLocal() ? this : nullptr;
    }
    RemoteStreamControl* createPrivateRemoteMediaStream(const QSharedPointer<ChatClient>&) override {
        return nullptr;
    }
};

} // namespace

// The same invitation is delivered three times. Only the surroundings change: first no stream is
// played, then bob's is, then bob is blocked.
TEST_F(ChatViewTest, WebcamInvitationRingsAndAsks) {
    QSignalSpy asked(view.get(), &ChatView::invitation);
    deliver(ServerEvent::NOTIFICATION_INVITE_WEBCAM, {}, 8, kLocalId, 0);
    EXPECT_EQ(asked.count(), 0) << "no stream of bob is played: nothing to watch";

    PlayingStreams streams;
    deliver(ServerEvent::NOTIFICATION_INVITE_WEBCAM, {}, 8, kLocalId, 0);
    // One sound after two deliveries: the first invitation, which could not be watched, did not
    // ring either.
    EXPECT_EQ(soundNames(), QStringList{SoundType::INVITE_RECEIVED});
    ASSERT_EQ(asked.count(), 1);
    // The signal carries the question as its first argument and the inviter's id as its third.
    EXPECT_EQ(asked.at(0).at(0).toString(), "bob invites you to view the webcam. Watch?");
    EXPECT_EQ(asked.at(0).at(2).toInt(), 8);

    BlockedManager::getInstance()->addBlocked(ChatClient::getById(8));
    deliver(ServerEvent::NOTIFICATION_INVITE_WEBCAM, {}, 8, kLocalId, 0);
    EXPECT_EQ(asked.count(), 1) << "a blocked user's invitation is ignored";
}

TEST_F(ChatViewTest, RoomMessagesFromOthersShowOnceWithTheSendersName) {
    deliver(ServerEvent::MESSAGE_ROOM, kMsg, 8, kRoomId);
    ASSERT_EQ(shown().size(), 1);
    // The sender's name goes in front of the text inside the innermost element, so it takes on the
    // message's own colour, size and bold. The holder gets the same prefix in the original markup.
    EXPECT_EQ(shown()[0], R"(<span style="color:#ff0000;font-size:12px"><b>bob: hello</b></span>)");
    EXPECT_EQ(view->messageHolder(),
              R"(<HTML><P><FONT COLOR="#FF0000" SIZE="12"><B>bob: hello</B></FONT></P></HTML>)");
    // Ignored: the local user's echo, another room, an unknown sender.
    deliver(ServerEvent::MESSAGE_ROOM, kMsg, kLocalId, kRoomId);
    deliver(ServerEvent::MESSAGE_ROOM, kMsg, 8, 2);
    deliver(ServerEvent::MESSAGE_ROOM, kMsg, 99, kRoomId);
    EXPECT_EQ(shown().size(), 1);
    // The ignored messages are silent as well; the single sound belongs to the first delivery.
    EXPECT_EQ(soundNames(), QStringList{SoundType::PUBLIC_MESSAGE_RECEIVED});
}

// The B element is still open when P closes, so the body is not well-formed. Neither the
// conversation nor the holder takes anything from it, which shows that the sound does not depend
// on the markup being readable.
TEST_F(ChatViewTest, BrokenMarkupShowsNothingButPlaysTheSound) {
    deliver(ServerEvent::MESSAGE_ROOM, "<HTML><P><B>broken</P></HTML>", 8, kRoomId);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(view->messageHolder().isEmpty());
    EXPECT_EQ(soundNames(), QStringList{SoundType::PUBLIC_MESSAGE_RECEIVED});
}

// Enter shows the message at once, without any event from the server. Because the server's echo of
// one's own message is ignored, the two rules together give one paragraph for each message sent.
TEST_F(ChatViewTest, OwnMessageIsShownOnceWhenSent) {
    // Typed markup is text; the default font is not bold.
    view->inputGroup()->input()->setText("hi <U>all</U>");
    view->inputGroup()->enterPressed();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].contains("alice: hi &lt;U&gt;all&lt;/U&gt;")) << shown()[0].toStdString();
    EXPECT_FALSE(shown()[0].contains("<b>")) << shown()[0].toStdString();
    EXPECT_FALSE(shown()[0].contains("<u>")) << shown()[0].toStdString();
    EXPECT_EQ(soundNames(), QStringList{SoundType::PUBLIC_MESSAGE_RECEIVED});
}

TEST_F(ChatViewTest, ClearScreenOnlyForTheCurrentRoom) {
    view->addMessage("one");
    view->receiveMessage("bob", kMsg, false);
    // Room 2 is not the current room, so both paragraphs stay.
    deliver(ServerEvent::CONTROL_ROOM_CLEAR_TEXT, {}, 8, 2);
    EXPECT_EQ(shown().size(), 2);
    deliver(ServerEvent::CONTROL_ROOM_CLEAR_TEXT, {}, 8, kRoomId);
    // Clearing empties the conversation and the holder and then writes the announcement to both.
    // In the holder the plain line ends with a newline.
    EXPECT_EQ(shown(), QStringList{"bob cleared the screen for all users."});
    EXPECT_EQ(view->messageHolder(), "bob cleared the screen for all users.\n");
}

TEST_F(ChatViewTest, ModeratorsClearTheRoomsTextForEveryone) {
    using test::FakeCommandConnection;
    // The manager is reset and the fake installed before the next getInstance(), so that the new
    // instance makes its connection through the fake. That connection is made().last(), and
    // succeed() reports it as connected.
    Red5CommandNetConnectionManager::resetInstance();
    FakeCommandConnection::install();
    Red5CommandNetConnectionManager::getInstance()->initialize();
    FakeCommandConnection::made().last()->succeed();
    // Built again on top of the connected fake. The new view is complete before the assignment
    // destroys the old one, so for a moment both exist.
    view = std::make_unique<ChatView>();
    const auto posts = [] {
        return FakeCommandConnection::made().last()->sent("DataService.postEvent");
    };
    EXPECT_FALSE(view->canClearText()) << "members have no clear-text right";
    // Called although canClearText() is false: the method has to check the right itself and post
    // nothing.
    view->clearRoomText();
    EXPECT_TRUE(posts().isEmpty());

    QSignalSpy rights(view.get(), &ChatView::rightsChanged);
    // Replacing the groups while the view is alive has to reach it: rightsChanged is emitted and
    // canClearText() gives the new answer. More than one signal is allowed.
    GroupsManager::getInstance()->setGroups(
        {QVariantMap{{"id", 1}, {"name", "members"}, {"permissions", kSendMessage | 16}}});
    EXPECT_GE(rights.count(), 1);
    ASSERT_TRUE(view->canClearText());
    view->addMessage("one");
    view->clearRoomText();
    ASSERT_EQ(posts().size(), 1);
    const QVariantList args = posts().first().args.value(0).toList();
    // The first value is left out of the comparison. After it the order is fixed and includes the
    // event name, an empty body, the local user as sender and the current room.
    EXPECT_EQ(args.mid(1), (QVariantList{1, "control.room.cleartext", QVariant(), kLocalId, kRoomId}));
    EXPECT_EQ(shown().size(), 1) << "the text goes when the server hands the event back";
    deliver(ServerEvent::CONTROL_ROOM_CLEAR_TEXT, {}, kLocalId, kRoomId);
    EXPECT_EQ(shown(), QStringList{"alice cleared the screen for all users."});

    RoomsManager::getInstance()->setCurrentRoom({});
    EXPECT_FALSE(view->canClearText()) << "no room, nothing to clear";
}

// A notice needs a template for its kind, another user than the local one, the current room and a
// visible user. Of the six deliveries that follow the first two templates, only bob's entry and
// his time-out meet all four conditions.
TEST_F(ChatViewTest, UserNotices) {
    auto* info = InfoMessagesManager::getInstance();
    deliver(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, client(8, "bob"), 8, kRoomId);
    EXPECT_TRUE(shown().isEmpty()) << "no template, no notice";

    info->addMessage(InfoMessagesManager::ENTER_ROOM, "%username% entered");
    info->addMessage(InfoMessagesManager::TIMED_ROOM, "%username% timed out");
    deliver(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, client(8, "bob"), 8, kRoomId);
    deliver(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, client(kLocalId, "alice"), kLocalId,
            kRoomId);                                                             // himself
    deliver(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, client(9, "carol"), 9, 2); // elsewhere
    // Both the registered client and the body of the next event carry the 0, so the result does
    // not depend on which of them the view consults.
    ChatClient::updateOrCreate(client(9, "carol", "members", 0));
    deliver(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, client(9, "carol", "members", 0), 9,
            kRoomId); // invisible
    deliver(ServerEvent::NOTIFICATION_USER_TIMED_OUT, {}, 8, kRoomId);
    deliver(ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, {}, 8, kRoomId); // no leave template
    ASSERT_EQ(shown().size(), 2);
    // The name sits in a link, so the check starts at its closing tags; the words after them come
    // from the template.
    EXPECT_TRUE(shown()[0].contains(">bob</span></a> entered")) << shown()[0].toStdString();
    EXPECT_TRUE(shown()[1].contains(">bob</span></a> timed out"));
    EXPECT_TRUE(view->messageHolder().isEmpty()) << "notices are not history";

    info->addMessage(InfoMessagesManager::LEAVE_ROOM, "%username% left");
    // Carol is updated without the 0 before she leaves. Her leave event has no body, so her name
    // has to come from the registry.
    ChatClient::updateOrCreate(client(9, "carol"));
    deliver(ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, {}, 9, kRoomId);
    ASSERT_EQ(shown().size(), 3);
    EXPECT_TRUE(shown()[2].contains(">carol</span></a> left"));

    // The nickname link addresses the user in the input, each time it is tapped.
    view->inputGroup()->input()->setText("hey ");
    // The number in the link is not the client id: bob is 8, yet brivo-nick:1 adds his name. Text
    // already typed stays in front, so the input grows from "hey " to "hey bob: " and then to "hey
    // bob: bob: ".
    view->activateLink(0, "brivo-nick:1");
    view->activateLink(0, "brivo-nick:1");
    EXPECT_EQ(view->inputGroup()->input()->text(), "hey bob: bob: ");
}

TEST_F(ChatViewTest, ModerationNoticesSoundsAndGag) {
    // The subject's id comes in different forms: a plain number, a clientId inside a map and a
    // string. Carol (9) has to be found from each, while the sender, bob (8), is named as the
    // moderator.
    deliver(ServerEvent::NOTIFICATION_USER_KICKED, 9, 8, kRoomId);
    deliver(ServerEvent::NOTIFICATION_USER_BANNED, QVariantMap{{"clientId", 9}, {"token", "t"}}, 8, kRoomId);
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_AUDIO, "9", 8, kRoomId);
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_VIDEO, 9, 8, kRoomId);
    deliver(ServerEvent::NOTIFICATION_USER_KICKED, 55, 8, kRoomId); // unknown subject: nothing
    QStringList plain;
    // Tags are stripped so that whole sentences can be compared without the markup around the
    // names.
    for (const QString& p : shown())
        plain << QString(p).remove(QRegularExpression("<[^>]*>"));
    EXPECT_EQ(plain, QStringList({"carol kicked by bob", "carol banned by bob", "carol mic closed by bob",
                                  "carol video closed by bob"}));
    // Only the kick and the ban have a sound. Closing a microphone or a video is silent, and so is
    // the unknown subject.
    EXPECT_EQ(soundNames(), QStringList({SoundType::KICK, SoundType::BAN}));

    // A gag of another user, then of a user whose displayed name is the local login name.
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_TEXT, 9, 8, kRoomId);
    EXPECT_FALSE(Globals::getInstance()->bGagged());
    // The id alone does not decide. The subject is kLocalId in both of the next deliveries, and
    // only the change of the stored name from "someone-else" to "alice" lets the flag go on.
    Globals::getInstance()->setUser("someone-else");
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_TEXT, kLocalId, 8, kRoomId);
    EXPECT_FALSE(Globals::getInstance()->bGagged()) << "the local user, but not by his login name";
    Globals::getInstance()->setUser("alice");
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_TEXT, kLocalId, 8, kRoomId);
    EXPECT_TRUE(Globals::getInstance()->bGagged());
}

TEST_F(ChatViewTest, NoticeLimitKeepsTheLastParagraphs) {
    Options::getInstance()->setAllOptions(
        QVariantMap{{"isGlobalChatMessagesLimitEnabled", "1"}, {"globalChatMessagesLimit", "3"}});
    for (int i = 0; i < 5; ++i)
        view->addMessage(QString("line %1").arg(i));
    EXPECT_EQ(shown().size(), 5) << "entries do not trim";
    deliver(ServerEvent::NOTIFICATION_USER_KICKED, 9, 8, kRoomId);
    ASSERT_EQ(shown().size(), 3);
    EXPECT_EQ(shown()[0], "line 3");
    EXPECT_TRUE(shown()[2].contains("kicked by"));
}

// A busy room: the conversation and the holder keep the newest messages, however many come.
TEST_F(ChatViewTest, ABusyRoomsConversationKeepsItsNewestMessagesOnly) {
    // Has to stay larger than kKeptParagraphs, or nothing would be dropped and the row count below
    // could not be right.
    constexpr int Count = 10000;
    for (int i = 0; i < Count; ++i)
        deliver(
            ServerEvent::MESSAGE_ROOM,
            QString(R"(<HTML><P><FONT COLOR="#FF0000" SIZE="12"><B>message %1</B></FONT></P></HTML>)").arg(i),
            8, kRoomId);
    const QStringList rows = shown();
    ASSERT_EQ(rows.size(), ChatView::kKeptParagraphs);
    // The < after the number fixes where it ends; without it "message 999" would also be found in
    // "message 9990".
    EXPECT_TRUE(rows.last().contains(QString("message %1<").arg(Count - 1))) << rows.last().toStdString();
    // The messages are numbered from 0 to Count - 1, so the oldest one kept has the number Count -
    // kKeptParagraphs.
    EXPECT_TRUE(rows.first().contains(QString("message %1<").arg(Count - ChatView::kKeptParagraphs)));
    const QString holder = view->messageHolder();
    // The holder is limited by characters, not by paragraphs. It still has to begin with a whole
    // message, which the leading <HTML> shows, so trimming may not cut one in the middle.
    EXPECT_LE(holder.size(), ChatView::kKeptHolderChars);
    EXPECT_TRUE(holder.startsWith("<HTML>"));
    EXPECT_TRUE(holder.endsWith(QString("bob: message %1</B></FONT></P></HTML>").arg(Count - 1)));
}

TEST_F(ChatViewTest, RoomSwitchReplaysWelcomeAndLastMessages) {
    view->addMessage("old");
    // The welcome text names %username% twice, but only the first is replaced; the second stays as
    // it is written.
    RoomsManager::getInstance()->setRooms(
        {QVariantMap{{"id", kRoomId}, {"name", "Lobby"}, {"welcome_message", "Hi %username%, %username%!"}}});
    RoomsManager::getInstance()->setCurrentRoom(ChatRoom::getById(kRoomId));
    QVariantList last;
    for (int i = 0; i < 5; ++i)
        last << QVariantMap{{"login", "bob"}, {"body", QString("<HTML><P><B>m%1</B></P></HTML>").arg(i)}};
    view->onRoomSwitched(last);
    // The switch drops "old" and shows the welcome line, an empty paragraph and the five past
    // messages in the order given: seven paragraphs, at indexes 0 to 6.
    QStringList expected{"Hi alice, %username%!", ""};
    for (int i = 0; i < 5; ++i)
        expected << QString("<b>bob: m%1</b>").arg(i);
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(soundNames().count(SoundType::WELCOME_MESSAGE), 1);
    // Past messages each play the sound of a received one, just as new messages do.
    EXPECT_EQ(soundNames().count(SoundType::PUBLIC_MESSAGE_RECEIVED), 5);
    // The welcome line and the empty paragraph each end with a newline in the holder, hence two
    // newlines before the first message.
    EXPECT_TRUE(view->messageHolder().startsWith("Hi alice, %username%!\n\n<HTML>"));

    // Showing the view again keeps the conversation, notices included.
    deliver(ServerEvent::NOTIFICATION_USER_KICKED, 9, 8, kRoomId);
    const QStringList withNotice = shown();
    ASSERT_EQ(withNotice.size(), expected.size() + 1);
    QSignalSpy scrolled(view.get(), &ChatView::scrollToEnd);
    view->rebuildDisplay();
    // The scroll signal may come only after rebuildDisplay() has returned, so the test lets the
    // event loop run. One signal is expected for the whole rebuild, not one for each paragraph.
    ASSERT_TRUE(test::waitFor([&] { return scrolled.count() == 1; }));
    EXPECT_EQ(shown(), withNotice);
    // Past messages look apart from new ones.
    auto* model = view->textAreaChat();
    // Index 2 is the first past message, after the welcome line and the empty paragraph. Index
    // expected.size(), which is 7, is the kick notice added afterwards.
    EXPECT_EQ(model->data(model->index(2), ConversationModel::KindRole).toString(), "history");
    EXPECT_EQ(model->data(model->index(int(expected.size())), ConversationModel::KindRole).toString(),
              "notice");
}

// Follows one view through a lost connection and a new login. Rows keep their numbers throughout:
// 0 to 2 are the first room entry, 3 is "one", 4 is "two" and 5 is carol's message.
TEST_F(ChatViewTest, MessagesTypedWhileDisconnectedWaitForTheReloginAndHistoryIsNotRepeated) {
    using test::FakeCommandConnection;
    Red5CommandNetConnectionManager::resetInstance();
    FakeCommandConnection::install();
    auto* connection = Red5CommandNetConnectionManager::getInstance();
    connection->initialize();
    FakeCommandConnection::made().last()->succeed();
    view = std::make_unique<ChatView>();
    auto* model = view->textAreaChat();
    const auto kindOf = [&](int row) {
        return model->data(model->index(row), ConversationModel::KindRole).toString();
    };
    const auto statusOf = [&](int row) {
        return model->data(model->index(row), ConversationModel::StatusRole).toString();
    };
    // Asks for the last connection at every call, so after the reconnection it counts the sends of
    // the new connection and no longer those of the lost one.
    const auto sends = [] {
        return FakeCommandConnection::made().last()->sent(QStringLiteral("ChatRoomService.sendMessage"));
    };
    const auto type = [&](const QString& text) {
        view->inputGroup()->input()->setText(text);
        view->inputGroup()->enterPressed();
    };

    const QVariantList past{QVariantMap{{"login", "bob"}, {"body", kMsg}}};
    view->showRoomEntry(kRoomId, "Welcome!", past);
    ASSERT_EQ(shown().size(), 3);
    type("one");
    ASSERT_EQ(sends().size(), 1);
    EXPECT_EQ(kindOf(3), "message");
    EXPECT_FALSE(model->data(model->index(3), ConversationModel::TimeRole).toString().isEmpty());

    // Lost: an unconfirmed message says so; a new one waits, marked.
    FakeCommandConnection::made().last()->drop();
    // "one" was sent but never answered, so its fate is unknown. It turns to failed and is not
    // queued; the new connection later carries "two" alone.
    EXPECT_EQ(kindOf(3), "failed");
    type("two");
    EXPECT_EQ(kindOf(4), "pending");
    EXPECT_EQ(statusOf(4), "Waiting for the connection…");
    // The input is emptied although nothing has gone out, because the text now waits in the
    // pending row.
    EXPECT_TRUE(view->inputGroup()->input()->text().isEmpty());

    // Back, logged in again into the same room: nothing shown twice, the waiting message goes out.
    clock->advance(1000);
    // A new fake connection has been made by now, so last() is no longer the dropped one and
    // sends() starts again from none.
    FakeCommandConnection::made().last()->succeed();
    Options::getInstance()->setRelogin(false);
    const QStringList before = shown();
    // This entry repeats the welcome line and bob's message and adds one from carol. The repeats
    // have to be recognised and left out, so exactly one row is added.
    view->showRoomEntry(kRoomId, "Welcome!", {past[0], QVariantMap{{"login", "carol"}, {"body", kMsg}}});
    EXPECT_EQ(shown().mid(0, before.size()), before);
    ASSERT_EQ(shown().size(), before.size() + 1) << "only carol's message is new";
    EXPECT_TRUE(shown().last().contains("carol: hello"));
    ASSERT_EQ(sends().size(), 1);
    EXPECT_TRUE(sends()[0].args.value(0).toList().value(2).toString().contains("two"));
    EXPECT_EQ(kindOf(4), "message");

    // The server refuses it: said in words where it was typed and at the message, with a retry.
    ASSERT_TRUE(sends()[0].onFault);
    // Plays the server's refusal of that call. The reason appears at the row together with the
    // offer to retry, and at the input without it.
    sends()[0].onFault("Too many messages.");
    EXPECT_EQ(kindOf(4), "failed");
    EXPECT_EQ(statusOf(4), "Not sent: Too many messages. Tap to send again.");
    EXPECT_EQ(view->inputGroup()->refusal(), "Not sent: Too many messages.");
    // The retry works on the row itself: the message goes out a second time and row 4 changes back
    // from failed to message.
    view->retryMessage(4);
    ASSERT_EQ(sends().size(), 2);
    EXPECT_EQ(kindOf(4), "message");
    view->retryMessage(4); // not failed any more: nothing
    EXPECT_EQ(sends().size(), 2);

    // The view goes first, while the manager it was built on still exists. Then the fake factory
    // is removed and the instance dropped, so that the fake does not stay behind.
    view.reset();
    Red5CommandNetConnectionManager::setConnectionFactory({});
    Red5CommandNetConnectionManager::resetInstance();
}

TEST_F(ChatViewTest, ForcedRoomChangeOnlyForTheLocalUser) {
    QSignalSpy changed(RoomsManager::getInstance(), &RoomsManager::roomsManagerCurrentRoomChanged);
    // The body is the target room, the fourth argument the user to be moved. This event is meant
    // for carol, and the next one names a room that does not exist.
    deliver(ServerEvent::CONTROL_USER_CHANGE_ROOM, 2, 8, 9, 0);
    deliver(ServerEvent::CONTROL_USER_CHANGE_ROOM, 77, 8, kLocalId, 0); // no such room
    EXPECT_EQ(changed.count(), 0);

    // Moved by bob: once in Music, the user is told where and by whom; a later switch tells nothing.
    deliver(ServerEvent::CONTROL_USER_CHANGE_ROOM, 2, 8, kLocalId, 0);
    const auto music = ChatRoom::getById(2);
    // The test makes the switch itself, by setting the current room and emitting roomSwitched,
    // because the notice is due only once the user is in the new room.
    RoomsManager::getInstance()->setCurrentRoom(music);
    emit RoomsManager::getInstance()->roomSwitched(RoomEvent{music, {}});
    EXPECT_EQ(view->textAreaChat()->paragraphs().last().remove(QRegularExpression("<[^>]*>")),
              "bob moved you to Music.");
    // The first switch used up the note about bob, so this one empties the conversation and adds
    // nothing.
    emit RoomsManager::getInstance()->roomSwitched(RoomEvent{music, {}});
    EXPECT_EQ(view->textAreaChat()->count(), 0);
}

TEST_F(ChatViewTest, PredefinedPhraseReplacesTheInput) {
    view->inputGroup()->input()->setText("typed");
    // The phrase reaches the view through the shared holder. It replaces what was typed, unlike a
    // nickname link, which adds to it.
    GlobalMessageHolder::getInstance()->setPredefinedMessage("Hello there");
    EXPECT_EQ(view->inputGroup()->input()->text(), "Hello there");
}

TEST_F(ChatViewTest, SliderValuesBecomeSixHexDigits) {
    // Each value is limited to 0 to 255 and written as two digits: 10 gives 0a, -5 becomes 00, 300
    // becomes ff and 16 gives 10.
    EXPECT_EQ(ChatView::colorText(10, 0, 255), "0a00ff");
    EXPECT_EQ(ChatView::colorText(-5, 300, 16), "00ff10");
}

TEST_F(ChatViewTest, ConversationModelKeepsItsContract) {
    ConversationModel* model = view->textAreaChat();
    // The testers listen to the models and abort the run at the first breach of the item model
    // rules. Much of the checking therefore happens during the inserts, the trim and the clear,
    // not in the expectations below.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester smilies(SmiliesManager::getInstance(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    SmiliesManager::getInstance()->setSmileys({QVariantMap{{"text", ":)"}}});
    for (int i = 0; i < 4; ++i)
        view->addMessage(QString("line %1").arg(i));
    deliver(ServerEvent::NOTIFICATION_USER_KICKED, 9, 8, kRoomId);
    model->trimTo(2);
    EXPECT_EQ(model->count(), 2);
    EXPECT_EQ(model->data(model->index(1, 0), ConversationModel::IsNoticeRole).toBool(), true);
    view->clearMessagesWindow();
    EXPECT_EQ(model->count(), 0);
}

// The rooms list and the chat view both follow the current room of the shared RoomsManager.
// Choosing a row is only a request for a room.
TEST_F(ChatViewTest, CurrentRoomIsNamedAndMarkedAndRefusalsAreSaid) {
    RoomsView rooms;
    // Finds a row by room id, so the test does not depend on the order of the list; -1 means the
    // room is not in it.
    const auto rowOf = [](qint32 id) {
        for (int i = 0; i < RoomsManager::getInstance()->rooms()->rowCount(); ++i) {
            if (RoomsManager::getInstance()->rooms()->idAt(i) == id)
                return i;
        }
        return -1;
    };
    const auto music = ChatRoom::getById(2);
    ASSERT_TRUE(music);
    EXPECT_EQ(view->roomTitle(), "Lobby");
    EXPECT_EQ(view->roomMembers(), "3 in the room");
    EXPECT_EQ(rooms.selectedIndex(), rowOf(kRoomId));

    // A full room: said, and the mark stays on the room the user is in.
    music->setClientsCount(20);
    // With 20 of 20 places taken the list refuses by itself; no refusal from the server is played
    // here.
    rooms.setSelectedIndex(rowOf(2));
    EXPECT_EQ(rooms.refusal(), "Music is full (20 of 20).");
    EXPECT_EQ(rooms.selectedIndex(), rowOf(kRoomId));

    // Asked for, refused by the server: still in the Lobby, and said.
    music->setClientsCount(3);
    rooms.setSelectedIndex(rowOf(2));
    // There is space again, and the new request clears the earlier refusal.
    EXPECT_TRUE(rooms.refusal().isEmpty());
    EXPECT_EQ(rooms.selectedIndex(), rowOf(kRoomId)) << "the mark moves only when the server accepts";
    emit RoomsManager::getInstance()->switchRefused(2, {});
    EXPECT_EQ(rooms.refusal(), "You may not enter Music now.");

    // Accepted (or moved there by a moderator or an invitation): title, count and mark follow.
    QSignalSpy roomChanged(view.get(), &ChatView::roomChanged);
    RoomsManager::getInstance()->setCurrentRoom(music);
    EXPECT_EQ(rooms.selectedIndex(), rowOf(2));
    EXPECT_TRUE(rooms.refusal().isEmpty());
    EXPECT_EQ(view->roomTitle(), "Music");
    // A new member list changes the count at once: two clients replace the 3 set before.
    music->setChatClients({client(kLocalId, "alice"), client(8, "bob")});
    EXPECT_EQ(view->roomMembers(), "2 in the room");
    // At least two signals, since both the room and its member count have changed; more are
    // allowed.
    EXPECT_GE(roomChanged.count(), 2);
}

TEST_F(ChatViewTest, TheOwnRowOpensNoPrivateChat) {
    Home home;
    UserSelectedEvent::raise(kLocalId);
    EXPECT_EQ(home.currentState(), "normal");
    // Shows that the selection does reach this Home, so the unchanged state above is a decision
    // and not a missing connection.
    UserSelectedEvent::raise(8);
    EXPECT_EQ(home.currentState(), "privateChat");
}
