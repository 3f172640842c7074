/*
 * Drives the real application and plain RTMP test clients against one server and checks what each
 * side sees of private messages, typing, blocking, invitations, voice calls and room streams. The
 * fixture's helpers send requests as a peer or work the private chat view as the local user would;
 * the tests then wait for the event or view state that must follow. Absence is checked after a
 * sync or a fixed wait, since it cannot be awaited. Sound is measured by pulling a mixer in real
 * time and finding its tone. The last tests repeat a session over TLS, with a trusted and an
 * untrusted certificate.
 */
#include "SessionE2EFixture.h"

#include "SyntheticPublisher.h"
#include "chat/client/ChatGroup.h"
#include "chat/client/PrivateVoiceChatState.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/BuddiesManager.h"
#include "chat/client/managers/UserVolumes.h"
#include "chat/client/models/StreamControl.h"
#include "media/AudioMixer.h"
#include "media/RemoteMediaPlayer.h"
#include "media/TestPattern.h"
#include "media/TestTone.h"
#include "mediastream/streams/RemoteMediaNetStream.h"
#include "mediastream/streams/RtmpIncomingStream.h"
#include "rtmp/NetStream.h"
#include "util/TimeSource.h"
#include "views/main/PrivateChatView.h"
#include "views/settings/FileUpload.h"
#include "views/users/UserSelectedEvent.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

using namespace brivo;
using amf::Value;
using test::TestChatClient;

namespace {

// The message body a peer sends: %1 becomes the text, and privateShown() strips the tags again
// before the tests compare.
const QString kMarkup = R"(<HTML><P><FONT COLOR="#336699" SIZE="12"><B>%1</B></FONT></P></HTML>)";

// Private conversations between the application and plain RTMP clients through brivo-server.
class PrivateChatE2E : public test::SessionE2E {
protected:
    // The spy is created before the button is pressed, so the signal cannot slip by between the
    // login and the wait. The test assertion inside needs the void return type.
    void loginAsMember(const QString& login) {
        QSignalSpy entered(m_app, &BrivoApp::firstRoomEntered);
        Login* form = m_app->login();
        form->setGuest(false);
        form->setUsername(login);
        form->setPassword(test::kPassword);
        form->loginButton();
        ASSERT_TRUE(entered.wait(5000)) << "no first room";
    }
    // A member who enters the local user's room, so that the application knows him.
    TestChatClient* peerInRoom(const QString& login) {
        auto* peer = peerMember(login);
        peer->enter(RoomsManager::getInstance()->currentRoom()->id());
        // Later code calls ChatClient::getById() for this peer and uses the result at once, so the
        // helper returns only when the application has him. On a time-out it gives null, which the
        // tests assert against.
        if (!test::waitFor([&] { return bool(ChatClient::getById(peer->id())); }))
            return nullptr;
        return peer;
    }
    // Read anew on each call, because the id belongs to whoever is logged in during the running
    // test.
    static qint32 me() { return Options::getInstance()->userId(); }
    // Sends as the peer to the local user and returns the server's answer. False is an expected
    // result too: a blocked sender gets it.
    static bool privateMessage(TestChatClient* from, const QString& text) {
        return from
            ->call(
                protocol::ChatRoomService::SEND_PRIVATE_MESSAGE,
                {from->tokenValue(), from->idValue(), Value::string(kMarkup.arg(text)), Value::number(me())})
            .ok;
    }
    // The peer's event goes to the local user alone, named by the last argument. The body stays
    // empty for invitations and refusals, and carries the stream id for "start.privatevoiceplay".
    static bool post(TestChatClient* from, const char* type, const QString& body = {}) {
        return from
            ->call(protocol::DataService::POST_EVENT,
                   {from->tokenValue(), Value::number(0), Value::string(type), Value::string(body),
                    from->idValue(), Value::number(me())})
            .ok;
    }
    // Saves both settings in one JSON text; who = -3 gives
    // {"whoCanViewWebcam":-1,"whoCanSendPrivateMessage":-3}. A true result means only that the
    // server accepted it, so the tests still wait until the application knows the new value.
    static bool saveWho(TestChatClient* peer, int who) {
        const QString json =
            QStringLiteral(R"({"whoCanViewWebcam":-1,"whoCanSendPrivateMessage":%1})").arg(who);
        return peer->call(protocol::ProfileService::SAVE_SETTINGS, {peer->idValue(), Value::string(json)}).ok;
    }
    // May be null before a private chat has been opened, so the tests check it or guard their
    // waits with it first.
    PrivateChatView* view() const { return m_app->home()->privateNavigator(); }
    // Joins the paragraphs with their tags removed, so that "alice: psst" is found even where
    // markup stands between the name and the text.
    QString privateShown() const {
        QStringList out;
        for (const QString& p : view()->textAreaChat()->paragraphs())
            out << QString(p).remove(QRegularExpression("<[^>]*>"));
        return out.join('\n');
    }
    // Changes the text without pressing enter: the partner may be told of the typing, but no
    // message is sent.
    void type(const QString& text) {
        view()->chatInputGroup()->input()->setText(text);
        view()->chatInputGroup()->textEdited();
    }
    // Replaces whatever type() left in the input and submits it, as the enter key would.
    void send(const QString& text) {
        view()->chatInputGroup()->input()->setText(text);
        view()->chatInputGroup()->enterPressed();
    }
    // Looks for the text within the body, because the message arrives wrapped in markup. Messages
    // with another text do not end the wait.
    static bool gotMessage(TestChatClient* peer, const QString& text) {
        return peer->waitEvent("message.private", [&](const QVariantMap& e) {
            return e.value("body").toString().contains(text);
        });
    }
};

} // namespace

// Two peers share the room so that every private step can be checked twice: alice, the partner,
// must receive it and bob must not. Bob's own message at the end shows that a third user does not
// take over the conversation.
TEST_F(PrivateChatE2E, ConversationBothWaysWithTypingForThePartnerOnly) {
    loginAsGuest("visitor");
    auto* alice = peerInRoom("alice");
    auto* bob = peerInRoom("bob");
    ASSERT_TRUE(alice && bob);

    ASSERT_TRUE(privateMessage(alice, "psst"));
    // The unread count is awaited before the notice and the state are read, since the message
    // reaches the application some time after the server has answered alice.
    ASSERT_TRUE(test::waitFor([&] { return m_app->home()->unreadPrivate() == 1; }));
    EXPECT_EQ(m_app->home()->currentState(), "normal") << "the room stays on screen";
    EXPECT_EQ(m_app->home()->privateNotice(), "New private message from alice");
    m_app->home()->openUnreadPrivate();
    ASSERT_TRUE(test::waitFor([&] { return view() && privateShown().contains("alice: psst"); }));
    EXPECT_EQ(m_app->home()->currentState(), "privateChat");
    EXPECT_EQ(m_app->home()->privateChatTitle(), "Private chat with alice");

    // Typing reaches the partner alone.
    bob->clearEvents();
    type("h");
    ASSERT_TRUE(alice->waitEvent("notification.user.type.start"));
    EXPECT_EQ(alice->eventsOf("notification.user.type.start").value(0).toMap().value("sender").toInt(), me());
    // Alice having her event proves nothing about bob, so his connection is synced before his list
    // is expected to be empty.
    bob->sync();
    EXPECT_TRUE(bob->eventsOf("notification.user.type.start").isEmpty());
    send("hello alice");
    ASSERT_TRUE(gotMessage(alice, "hello alice"));
    EXPECT_TRUE(privateShown().contains("visitor: hello alice"));
    EXPECT_TRUE(bob->eventsOf("message.private").isEmpty());

    ASSERT_TRUE(alice
                    ->call(protocol::ChatClientService::TYPE_START,
                           {alice->tokenValue(), alice->idValue(), Value::number(me())})
                    .ok);
    ASSERT_TRUE(test::waitFor([&] { return view()->labelTyping() == "alice is typing..."; }));
    ASSERT_TRUE(alice
                    ->call(protocol::ChatClientService::TYPE_STOP,
                           {alice->tokenValue(), alice->idValue(), Value::number(me())})
                    .ok);
    ASSERT_TRUE(test::waitFor([&] { return view()->labelTyping().isEmpty(); }));

    // A third user's message is shown in the same view under his name; the partner stays.
    ASSERT_TRUE(privateMessage(bob, "me too"));
    ASSERT_TRUE(test::waitFor([&] { return privateShown().contains("bob: me too"); }));
    EXPECT_EQ(view()->clientTo()->id(), alice->id());
}

// Walks the partner's setting through its cases: -3 admits nobody, -2 only her buddies, and the id
// of a group only its members. The visitor sends under each, and alice's recorded events show what
// got through.
TEST_F(PrivateChatE2E, ThePartnersSettingDecidesWhatIsSent) {
    loginAsGuest("visitor");
    auto* alice = peerInRoom("alice");
    ASSERT_TRUE(alice);
    ASSERT_TRUE(privateMessage(alice, "hi"));
    ASSERT_TRUE(test::waitFor([&] { return view() != nullptr; }));
    // Reads the setting as the application holds it. Each change is awaited here before sending,
    // or the message would still be judged by the value before it.
    auto who = [&] {
        return ChatClient::getById(alice->id())->settings()->whoCanSendPrivateMessage();
    };

    ASSERT_TRUE(saveWho(alice, -3));
    ASSERT_TRUE(test::waitFor([&] { return who() == -3; }));
    send("nobody hears this");
    ASSERT_TRUE(saveWho(alice, -2)); // buddies only, and the visitor is not one
    ASSERT_TRUE(test::waitFor([&] { return who() == -2; }));
    send("nor this");
    alice->sync();
    EXPECT_TRUE(alice->eventsOf("message.private").isEmpty());
    EXPECT_TRUE(privateShown().contains("visitor: nobody hears this")) << "shown locally all the same";

    // The visitor is added to alice's list, not she to his: with -2 it is the receiver's buddies
    // that count.
    ASSERT_TRUE(alice
                    ->call(protocol::ChatClientService::ADD_BUDDY,
                           {alice->tokenValue(), alice->idValue(), Value::number(me())})
                    .ok);
    send("now as a buddy");
    ASSERT_TRUE(gotMessage(alice, "now as a buddy"));

    // A group id: the visitor's own group lets him through.
    const qint32 guests = ChatClient::getLocalChatClient()->group()->id();
    ASSERT_TRUE(saveWho(alice, guests));
    ASSERT_TRUE(test::waitFor([&] { return who() == guests; }));
    send("as a guest");
    ASSERT_TRUE(gotMessage(alice, "as a guest"));
    // An id that differs from the visitor's own group: if that were 3, the setting would become
    // 1003 and he would be outside it.
    ASSERT_TRUE(saveWho(alice, guests + 1000));
    ASSERT_TRUE(test::waitFor([&] { return who() == guests + 1000; }));
    alice->clearEvents();
    // Alice's events were cleared just before, because the two messages that did get through would
    // make the check for an empty list fail.
    send("wrong group");
    alice->sync();
    EXPECT_TRUE(alice->eventsOf("message.private").isEmpty());
}

// The same setting of -3 that stops the visitor in the test above does not stop a moderator. He
// then uses the management part of the view on the same user: first the move, then the ban.
TEST_F(PrivateChatE2E, AModeratorMessagesANobodyUserMovesAndBansHim) {
    loginAsMember("mod");
    auto* alice = peerInRoom("alice");
    ASSERT_TRUE(alice);
    ASSERT_TRUE(saveWho(alice, -3));
    ASSERT_TRUE(test::waitFor(
        [&] { return ChatClient::getById(alice->id())->settings()->whoCanSendPrivateMessage() == -3; }));
    // Opens the private chat from the local side, with no message received first. The view is
    // expected as soon as the call returns, so there is no wait.
    UserSelectedEvent::raise(alice->id());
    ASSERT_TRUE(view());
    send("a word from the moderator");
    ASSERT_TRUE(gotMessage(alice, "a word from the moderator"));

    // The button shows up only some time after the view has opened, so it is awaited before it is
    // pressed.
    ASSERT_TRUE(test::waitFor([&] { return view()->buttonManageVisible(); }));
    view()->buttonManage();
    ASSERT_TRUE(view()->canSwitchRoom());
    // The second entry of the room list is the target; the event alice receives must carry this
    // same id in its body.
    const qint32 target = RoomsManager::getInstance()->rooms()->idAt(1);
    view()->setSelectedRoomId(target);
    view()->buttonSwitchRoom();
    ASSERT_TRUE(alice->waitEvent("control.user.change_room"));
    EXPECT_EQ(alice->eventsOf("control.user.change_room").value(0).toMap().value("body").toInt(), target);

    // A fractional number of minutes is typed on purpose; the test asks that the ban reaches alice
    // and says nothing about its length.
    view()->setMinutesTextInput("2.9");
    view()->buttonBan();
    ASSERT_TRUE(alice->waitEvent("notification.user.banned"));
}

// Uses one open view throughout. Each click is followed by a wait for the view's flag, then by a
// look at the manager behind it, so both must agree.
TEST_F(PrivateChatE2E, BuddyBlockAndRoomInvitation) {
    loginAsGuest("visitor");
    auto* alice = peerInRoom("alice");
    ASSERT_TRUE(alice);
    UserSelectedEvent::raise(alice->id());
    ASSERT_TRUE(view());
    view()->addBuddyIcon();
    ASSERT_TRUE(test::waitFor([&] { return view()->isBuddy(); }));
    EXPECT_TRUE(BuddiesManager::getInstance()->isBuddy(ChatClient::getById(alice->id())));
    view()->blockIcon();
    ASSERT_TRUE(test::waitFor([&] { return view()->isBlocked(); }));
    EXPECT_TRUE(BlockedManager::getInstance()->isBlocked(ChatClient::getById(alice->id())));

    // The blocked user's message, typing and call do not arrive; the server tells him nothing.
    alice->clearEvents();
    // Only the message must be refused in the server's reply. The answers to the call and the
    // typing are ignored, and their lack of effect is checked in the view after the sync.
    EXPECT_FALSE(privateMessage(alice, "let me in"));
    post(alice, "invite.privatevoice");
    alice->call(protocol::ChatClientService::TYPE_START,
                {alice->tokenValue(), alice->idValue(), Value::number(me())});
    alice->sync();
    EXPECT_FALSE(privateShown().contains("let me in"));
    EXPECT_EQ(view()->privateVoiceChatState(), PrivateVoiceChatState::DISABLED);
    EXPECT_TRUE(view()->labelTyping().isEmpty());

    view()->unblockIcon();
    ASSERT_TRUE(test::waitFor([&] { return !view()->isBlocked(); }));
    // Not into the room she is in; once she is elsewhere, she may be invited back.
    EXPECT_FALSE(view()->inviteToRoomAllowed());
    const auto here = RoomsManager::getInstance()->currentRoom();
    QSharedPointer<ChatRoom> elsewhere;
    // Picks the first room that is neither the present one nor behind a password, since alice
    // enters it without giving one. The test of elsewhere keeps a later match from replacing the
    // first.
    for (const auto& r : RoomsManager::getInstance()->roomList())
        if (r->id() != here->id() && !r->hasPassword() && !elsewhere)
            elsewhere = r;
    ASSERT_TRUE(elsewhere);
    ASSERT_TRUE(alice->enter(elsewhere->id()).isValid());
    // The server has moved alice already, but the invitation depends on what the application
    // knows, so the wait is for her to leave its copy of the room.
    ASSERT_TRUE(test::waitFor([&] { return !here->hasChatClientWithId(alice->id()); }));
    EXPECT_TRUE(view()->inviteToRoomAllowed());
    view()->buttonInviteUser();
    ASSERT_TRUE(alice->waitEvent("notification.invite.room"));
    // The invitation carries the room id as text, so it is compared as a string and turned into a
    // number for alice to enter with.
    const QString roomText =
        alice->eventsOf("notification.invite.room").value(0).toMap().value("body").toString();
    EXPECT_EQ(roomText, QString::number(RoomsManager::getInstance()->currentRoom()->id()));
    EXPECT_TRUE(alice->enter(roomText.toInt()).isValid()) << "the invitation is taken up";
}

// Takes the call state of a single view through four endings: the caller stops, the partner
// refuses, the visitor hangs up, and the connection is lost. Each must lead back to DISABLED
// before the next call starts.
TEST_F(PrivateChatE2E, CallsInvitedAcceptedRejectedStoppedAndDropped) {
    loginAsGuest("visitor");
    auto* alice = peerInRoom("alice");
    ASSERT_TRUE(alice);

    // Alice calls: the visitor's home opens the private chat ringing, and accepts.
    ASSERT_TRUE(post(alice, "invite.privatevoice"));
    // No private chat is open before this call, so view() is tested first and the state is read
    // only once the incoming call has created it.
    ASSERT_TRUE(test::waitFor([&] {
        return view() && view()->privateVoiceChatState() == PrivateVoiceChatState::WAITING_LOCAL_RESPONSE;
    }));
    EXPECT_EQ(view()->clientTo()->id(), alice->id());
    // Accepting sends alice two events, the acceptance and the visitor's stream id; both must
    // arrive before she answers with hers.
    view()->callDisplay()->accept();
    ASSERT_TRUE(alice->waitEvent("start.privatevoiceaccept"));
    ASSERT_TRUE(alice->waitEvent("start.privatevoiceplay"));
    ASSERT_TRUE(post(alice, "start.privatevoiceplay", "alice-near"));
    ASSERT_TRUE(post(alice, "start.privatevoicestop"));
    ASSERT_TRUE(
        test::waitFor([&] { return view()->privateVoiceChatState() == PrivateVoiceChatState::DISABLED; }));
    EXPECT_TRUE(privateShown().contains("alice has disabled voice chat."));

    // The visitor calls; alice refuses.
    alice->clearEvents();
    view()->buttonCall();
    ASSERT_TRUE(alice->waitEvent("invite.privatevoice"));
    ASSERT_TRUE(post(alice, "start.privatevoicereject"));
    ASSERT_TRUE(test::waitFor([&] { return privateShown().contains("alice rejected voice chat."); }));
    EXPECT_EQ(view()->privateVoiceChatState(), PrivateVoiceChatState::DISABLED);

    // The visitor calls and ends it himself.
    alice->clearEvents();
    // The events were cleared because the invitation of the refused call is still among them and
    // would pass for the one this click must send.
    view()->buttonCall();
    ASSERT_TRUE(alice->waitEvent("invite.privatevoice"));
    view()->buttonEndCall();
    ASSERT_TRUE(alice->waitEvent("start.privatevoicestop"));

    // A call that alice's lost connection ends.
    view()->buttonCall();
    // Alice accepts but names no stream, which is enough to bring the visitor's side to
    // IN_PROGRESS.
    ASSERT_TRUE(post(alice, "start.privatevoiceaccept"));
    ASSERT_TRUE(
        test::waitFor([&] { return view()->privateVoiceChatState() == PrivateVoiceChatState::IN_PROGRESS; }));
    alice->close();
    // Alice sent no stop event, so the end of the call has to come from the loss of her
    // connection; the wait is longer to leave time for that.
    ASSERT_TRUE(test::waitFor(
        [&] { return view()->privateVoiceChatState() == PrivateVoiceChatState::DISABLED; }, 10000));
}

namespace {

// A mixer's left channel pulled in real time, as a sound card would.
class Listener {
public:
    // Takes samples only while the event loop runs, as during waitFor() or qWait(). The mixer must
    // outlive the listener, which is why the tests declare it first.
    explicit Listener(media::AudioMixer* mixer)
        : m_mixer(mixer) {
        m_clock.start();
        // The mixer is the context of the connection, so the callback is dropped if the mixer goes
        // away; the timer is a member, so it stops with the listener.
        QObject::connect(&m_timer, &QTimer::timeout, mixer, [this] {
            // The amount due comes from the total time elapsed, not from the timer's interval, so
            // late ticks are made up and no drift builds up. At a rate of 48000, 25 ms elapsed
            // with 480 frames pulled gives 1200 - 480 = 720 frames.
            const qint64 due = m_clock.elapsed() * media::kOutputSampleRate / 1000 - m_pulled;
            if (due <= 0)
                return;
            // One frame holds a sample for each channel, so the buffer is due times the channel
            // count, and it starts as silence. The loop below steps by the channel count and so
            // keeps the first sample of each frame.
            std::vector<int16_t> out(size_t(due * media::kOutputChannels));
            m_mixer->mixInto(out.data(), due);
            m_pulled += due;
            for (size_t i = 0; i < out.size(); i += media::kOutputChannels)
                m_heard.append(out[i]);
        });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(10);
    }
    // The tone of the last second heard, 0 when silent.
    double lastSecondTone() const {
        // With less than a second heard the start would be negative; qMax makes it 0, and the tone
        // is then taken from whatever there is.
        const QVector<int16_t> tail =
            m_heard.mid(qMax<qsizetype>(0, m_heard.size() - media::kOutputSampleRate));
        return media::TestTone::toneFrequency(tail.constData(), tail.size(), media::kOutputSampleRate);
    }

private:
    // Borrowed, not owned: it may be a test's own mixer or the application's shared one.
    media::AudioMixer* m_mixer;
    QTimer m_timer;
    QElapsedTimer m_clock;
    // Counted in frames, not samples, to match the amount worked out from the clock.
    qint64 m_pulled = 0;
    QVector<int16_t> m_heard;
};

// Alice's stream id. Her room stream is named "brivo-" plus this id; a private one adds "-" and
// the user id of the one who may listen.
const QString kAliceFar = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");

} // namespace

// Sets up both directions of a call with real media: alice's side is built by hand from a
// publisher and an incoming stream, the visitor's is the application. Both run in one process, so
// each listener has its own mixer and the two directions cannot be confused.
TEST_F(PrivateChatE2E, ACallIsHeardBothWays) {
    qputenv("BRIVO_NO_CAPTURE_DEVICES", "1"); // the microphone is the "Test tone"
    loginAsGuest("visitor");
    auto* alice = peerInRoom("alice");
    ASSERT_TRUE(alice);
    ASSERT_TRUE(post(alice, "invite.privatevoice"));
    ASSERT_TRUE(test::waitFor([&] {
        return view() && view()->privateVoiceChatState() == PrivateVoiceChatState::WAITING_LOCAL_RESPONSE;
    }));
    view()->callDisplay()->accept();
    ASSERT_TRUE(alice->waitEvent("start.privatevoiceplay"));
    const QString visitorNear =
        alice->eventsOf("start.privatevoiceplay").value(0).toMap().value("body").toString();
    // 36 is the length of a UUID written as text: 32 hexadecimal digits and 4 hyphens.
    ASSERT_EQ(visitorNear.size(), 36) << "the visitor's private stream id";

    // Alice publishes her tone under her private name for the visitor and says so.
    test::SyntheticPublisher publisher(alice->connection(),
                                       "brivo-" + kAliceFar + "-" + QString::number(me()));
    // Watched from before the start so that the server's first status is caught. Alice announces
    // the stream only after it, so the visitor does not ask for a stream that is not there yet.
    QSignalSpy published(publisher.stream(), &rtmp::NetStream::netStatus);
    QString error;
    ASSERT_TRUE(publisher.start(&error)) << error.toStdString();
    ASSERT_TRUE(published.wait(5000));
    ASSERT_TRUE(post(alice, "start.privatevoiceplay", kAliceFar));
    ASSERT_TRUE(test::waitFor([&] { return view()->holdsIncomingStream(); }));
    EXPECT_EQ(view()->callDisplay()->currentState(), "inProgress");

    // Alice plays the visitor's private stream; each side hears the other's 440 Hz.
    media::AudioMixer aliceMixer{media::AudioMixer::Output::Manual};
    RtmpIncomingStream aliceHears(alice->connection(), nullptr, &aliceMixer);
    // The mirror image of the name alice publishes under: the visitor's id, then the listener's
    // user id, here her own.
    aliceHears.play("brivo-" + visitorNear + "-" + QString::number(alice->id()));
    Listener atAlice(&aliceMixer);
    Listener atVisitor(media::AudioMixer::instance());
    // Slow machines (sanitizers) take a while before the sound settles: wait for it.
    auto hears = [](const Listener& l) {
        // Accepts tones above 430 and below 450 Hz. Silence counts as 0, which is 440 away, so it
        // can never pass.
        return std::abs(l.lastSecondTone() - 440.0) < 10.0;
    };
    EXPECT_TRUE(test::waitFor([&] { return hears(atVisitor); }, 15000))
        << "the visitor hears alice: " << atVisitor.lastSecondTone();
    EXPECT_TRUE(test::waitFor([&] { return hears(atAlice); }, 15000))
        << "alice hears the visitor: " << atAlice.lastSecondTone();

    // A third user may not listen in on the call.
    auto* bob = peerInRoom("bob");
    ASSERT_TRUE(bob);
    media::AudioMixer bobMixer{media::AudioMixer::Output::Manual};
    RtmpIncomingStream bobTries(bob->connection(), nullptr, &bobMixer);
    // Bob asks for exactly the name that works for alice, with her user id in it, so his silence
    // cannot come from a wrong name.
    bobTries.play("brivo-" + visitorNear + "-" + QString::number(alice->id()));
    Listener atBob(&bobMixer);
    // Silence cannot be awaited, so a fixed time is given. At 1.5 s it is longer than the one
    // second that lastSecondTone() looks at.
    QTest::qWait(1500);
    EXPECT_EQ(atBob.lastSecondTone(), 0.0);

    // The visitor hangs up: alice is told and the streams are gone.
    view()->buttonEndCall();
    ASSERT_TRUE(alice->waitEvent("start.privatevoicestop"));
    EXPECT_FALSE(view()->holdsIncomingStream());
    EXPECT_TRUE(view()->outgoingStreamId().isEmpty());
    qunsetenv("BRIVO_NO_CAPTURE_DEVICES");
}

// A member's public stream in the room, played by the application through its whole session:
// seen (the test pattern's counter rising) and heard (440 Hz in the mixer), at the volume chosen
// for him; when the server stops forwarding it, the stream starts again after four stalled
// ticks of the time seam, and plays on once the server forwards again.
TEST_F(PrivateChatE2E, RoomStreamIsSeenHeardAndRestartedAfterAStall) {
    qputenv("BRIVO_NO_CAPTURE_DEVICES", "1");
    loginAsGuest("visitor");
    // The stall check's time moves only through advance(), so the real waits below, however long,
    // add no stalled ticks.
    ManualTimeSource clock; // the stall check's seconds, from before the stream exists
    auto* alice = peerInRoom("alice");
    ASSERT_TRUE(alice);
    const QString name = "brivo-" + kAliceFar;
    test::SyntheticPublisher publisher(alice->connection(), name);
    QSignalSpy published(publisher.stream(), &rtmp::NetStream::netStatus);
    QString error;
    ASSERT_TRUE(publisher.start(&error)) << error.toStdString();
    ASSERT_TRUE(published.wait(5000));
    const Value room = Value::number(RoomsManager::getInstance()->currentRoom()->id());
    // Turning the microphone on tells the room alice's stream id and START_SPEAK marks her as
    // speaking. The stream is looked up only once the application shows her as speaking.
    ASSERT_TRUE(alice
                    ->call(protocol::ChatClientService::TURN_ON_MIC,
                           {alice->tokenValue(), room, alice->idValue(), Value::string(kAliceFar)})
                    .ok);
    ASSERT_TRUE(
        alice->call(protocol::ChatClientService::START_SPEAK, {alice->tokenValue(), room, alice->idValue()})
            .ok);
    const auto aliceHere = ChatClient::getById(alice->id());
    ASSERT_TRUE(test::waitFor([&] { return aliceHere->isSpeak(); }));
    // The cast gives null for any other kind of stream; the assertion below then fails before a
    // member is touched, as its terms are tested from left to right.
    auto* stream =
        dynamic_cast<RemoteMediaNetStream*>(StreamControl::instance()->getPublicRemoteMediaStream(aliceHere));
    ASSERT_TRUE(stream && stream->netStream() && stream->netStream()->player());
    EXPECT_EQ(stream->streamName(), name);

    QList<quint32> counters;
    auto watch = [&](IncomingStream* s) {
        // The stream is the context object, so the connection ends with it. A frame whose stamp
        // cannot be read adds no counter, so a damaged picture does not upset the order.
        QObject::connect(s->player(), &media::RemoteMediaPlayer::frameShown, s,
                         [&counters](const media::DecodedVideoFrame& f) {
                             if (const auto st =
                                     media::TestPattern::readStamp(f.y(), f.width, f.height, f.width))
                                 counters << st->counter;
                         });
    };
    watch(stream->netStream());
    Listener atVisitor(media::AudioMixer::instance());
    EXPECT_TRUE(test::waitFor([&] { return std::abs(atVisitor.lastSecondTone() - 440.0) < 10.0; }, 15000))
        << "the visitor hears alice: " << atVisitor.lastSecondTone();
    ASSERT_TRUE(test::waitFor([&] { return counters.size() >= 10; }, 15000)) << "alice's pictures";
    // Sorted order allows equal neighbours, so a picture frozen on one counter would pass; the
    // next check therefore asks that the last is greater than the first.
    EXPECT_TRUE(std::is_sorted(counters.begin(), counters.end()));
    EXPECT_GT(counters.last(), counters.first());
    // Percent become a factor for the player: 50 gives 0.5, the value the restarted stream must
    // have again later.
    UserVolumes::getInstance()->setPercent(alice->id(), 50);
    EXPECT_DOUBLE_EQ(stream->netStream()->player()->volume(), 0.5);

    // The server stops forwarding: once the media in flight is in, the stream's time stands.
    m_server.setStreamForwarding(name, false);
    // A QPointer turns null when the stream is deleted, so the comparisons after the restart never
    // hold a dangling address.
    QPointer<IncomingStream> first = stream->netStream();
    // Begins below any real stream time, so the first look cannot count as still. With looks 300
    // ms apart, times of 4.2, 4.6 and 4.6 end the wait at the third.
    double before = -1;
    ASSERT_TRUE(test::waitFor([&] {
        const double now = first->time();
        const bool still = now == before;
        before = now;
        QTest::qWait(300);
        return still;
    }));
    clock.advance(1000); // the check samples the time
    clock.advance(3000); // three stalled ticks
    // Three stalled ticks are one short of the limit: the count has risen, but the same stream
    // object must still be in place.
    EXPECT_EQ(stream->stallCount(), 3);
    EXPECT_EQ(stream->netStream(), first.data());
    clock.advance(1000); // the fourth: played again
    // Must come before the comparison with the first stream: that pointer may be null by now, and
    // a missing new stream has to fail here under its own check.
    ASSERT_NE(stream->netStream(), nullptr);
    EXPECT_NE(stream->netStream(), first.data());
    EXPECT_EQ(stream->stallCount(), 0);
    EXPECT_DOUBLE_EQ(stream->netStream()->player()->volume(), 0.5) << "the restart keeps his volume";

    // Forwarded again: the new stream's media time moves (its sound does not wait for a key frame).
    m_server.setStreamForwarding(name, true);
    // The wait compares the pointer before it reads the time, so that second is not used once
    // another stream has taken its place.
    IncomingStream* second = stream->netStream();
    EXPECT_TRUE(test::waitFor([&] { return stream->netStream() == second && second->time() > 0; }, 15000));
    qunsetenv("BRIVO_NO_CAPTURE_DEVICES");
}

namespace {

// The same application over RTMPS and HTTPS, with the test authority as its CA file.
class TlsSessionE2E : public PrivateChatE2E {
protected:
    // The flag has to be set before the base SetUp(), which prepares the session with it; the
    // inherited helpers then work unchanged over TLS.
    void SetUp() override {
        m_tls = true;
        PrivateChatE2E::SetUp();
    }
};

// A session that trusts only the system's store: the server's certificate is refused.
class UntrustedTlsSessionE2E : public PrivateChatE2E {
protected:
    // Both flags come first here as well: TLS is on, but the client is not given the test
    // authority, so it cannot verify the server.
    void SetUp() override {
        m_tls = true;
        m_trustTestAuthority = false;
        PrivateChatE2E::SetUp();
    }
};

} // namespace

// Login, room, messages both ways, an upload and a picture fetched back, and a second user's
// webcam seen: everything over TLS.
TEST_F(TlsSessionE2E, WholeSessionRunsOverRtmpsAndHttps) {
    qputenv("BRIVO_NO_CAPTURE_DEVICES", "1");
    // Checked first, because every later step would pass just as well over plain connections.
    ASSERT_TRUE(Options::getInstance()->realtimeRed5().startsWith("rtmps://"));
    ASSERT_TRUE(Options::getInstance()->serverAddress().startsWith("https://"));
    loginAsGuest("visitor");
    auto* alice = peerInRoom("alice");
    ASSERT_TRUE(alice);

    chat()->inputGroup()->input()->setText("over tls");
    chat()->inputGroup()->enterPressed();
    ASSERT_TRUE(alice->waitEvent("message.room"));
    EXPECT_TRUE(
        alice->eventsOf("message.room").value(0).toMap().value("body").toString().contains("over tls"));
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    ASSERT_TRUE(
        alice
            ->call(protocol::ChatRoomService::SEND_MESSAGE,
                   {alice->tokenValue(), Value::number(roomId),
                    Value::string(R"(<HTML><P><FONT COLOR="#000000" SIZE="12">back</FONT></P></HTML>)")})
            .ok);
    ASSERT_TRUE(test::waitFor([&] { return shownContains("alice: back"); }));

    // An upload with the session's token, then the stored picture fetched back, over HTTPS.
    QNetworkAccessManager http;
    const QString picture = test::sourceDir() + "/assets/images-common/noimage.jpg";
    QNetworkReply* upload = FileUpload::post(http, picture);
    ASSERT_TRUE(upload);
    // The reply finishes through the event loop, so it is polled with waitFor() and its answer is
    // read only afterwards.
    ASSERT_TRUE(test::waitFor([&] { return upload->isFinished(); }, 10000));
    const FileUpload::Answer answer = FileUpload::answer(*upload);
    ASSERT_FALSE(answer.fileName.isEmpty()) << answer.refusal.toStdString();
    upload->deleteLater();
    // The picture is asked for under the name the server gave it in its answer, not under the name
    // of the local file.
    QNetworkReply* get = http.get(
        QNetworkRequest(QUrl(Options::getInstance()->serverAddress() + "/images/" + answer.fileName)));
    ASSERT_TRUE(test::waitFor([&] { return get->isFinished(); }, 10000));
    EXPECT_EQ(get->error(), QNetworkReply::NoError) << get->errorString().toStdString();
    // JPEG data begins with the bytes FF D8, so an error page delivered in place of the picture
    // would not pass.
    EXPECT_TRUE(get->readAll().startsWith("\xFF\xD8")) << "a JPEG";
    get->deleteLater();

    // Alice's webcam and microphone, published over RTMPS, are seen and heard here.
    const QString name = "brivo-" + kAliceFar;
    test::SyntheticPublisher publisher(alice->connection(), name);
    QSignalSpy published(publisher.stream(), &rtmp::NetStream::netStatus);
    QString error;
    ASSERT_TRUE(publisher.start(&error)) << error.toStdString();
    ASSERT_TRUE(published.wait(5000));
    const Value room = Value::number(roomId);
    ASSERT_TRUE(alice
                    ->call(protocol::ChatClientService::TURN_ON_MIC,
                           {alice->tokenValue(), room, alice->idValue(), Value::string(kAliceFar)})
                    .ok);
    ASSERT_TRUE(
        alice->call(protocol::ChatClientService::START_SPEAK, {alice->tokenValue(), room, alice->idValue()})
            .ok);
    const auto aliceHere = ChatClient::getById(alice->id());
    ASSERT_TRUE(test::waitFor([&] { return aliceHere->isSpeak(); }));
    auto* stream =
        dynamic_cast<RemoteMediaNetStream*>(StreamControl::instance()->getPublicRemoteMediaStream(aliceHere));
    ASSERT_TRUE(stream && stream->netStream() && stream->netStream()->player());
    QList<quint32> counters;
    // Ten readable stamps with a rising counter show that moving pictures arrive over the
    // encrypted connection, not just a single frame.
    QObject::connect(stream->netStream()->player(), &media::RemoteMediaPlayer::frameShown,
                     stream->netStream(), [&counters](const media::DecodedVideoFrame& f) {
                         if (const auto st = media::TestPattern::readStamp(f.y(), f.width, f.height, f.width))
                             counters << st->counter;
                     });
    ASSERT_TRUE(test::waitFor([&] { return counters.size() >= 10; }, 15000)) << "alice's pictures";
    EXPECT_GT(counters.last(), counters.first());
    qunsetenv("BRIVO_NO_CAPTURE_DEVICES");
}

// Nobody logs in here: the connection attempt made at startup must fail by itself and leave its
// reason on the login form. The wait compares the whole sentence, and a failure prints the notice
// actually shown.
TEST_F(UntrustedTlsSessionE2E, TheRefusedCertificateIsNamedOnTheLoginForm) {
    const QString words = "The server's certificate is not signed by an authority this client trusts.";
    ASSERT_TRUE(test::waitFor([&] { return m_app->login()->sessionNotice() == words; }, 10000))
        << m_app->login()->sessionNotice().toStdString();
    // A refused certificate must not be taken for a ban, which would also keep the user out but
    // for another reason.
    EXPECT_FALSE(m_app->startup()->isBanned());
    EXPECT_TRUE(Red5CommandNetConnectionManager::getInstance()->isDisconnected()) << "no way around it";
}
