#include "PrivateChatFixture.h"

#include "chat/client/managers/SoundsManager.h"
#include "views/main/PrivateVoiceCall.h"
#include "views/support/CallDisplay.h"

#include <QRegularExpression>

using namespace brivo;

namespace {

using S = PrivateVoiceChatState;

class PrivateCallTest : public test::PrivateChatFixture {
protected:
    void SetUp() override {
        PrivateChatFixture::SetUp();
        PrivateChatClientsManager::getInstance()->setPrivateChatRemoteClient(ChatClient::getById(8));
        view = std::make_unique<PrivateChatView>();
        view->create();
        clearSent();
    }
    void TearDown() override {
        view.reset();
        PrivateChatFixture::TearDown();
    }
    QString shown() const {
        return view->textAreaChat()->paragraphs().join('\n').remove(QRegularExpression("<[^>]*>"));
    }
    static void signal(const QString& type, const QVariant& body = QString(), qint32 sender = 8) {
        deliver(type, body, sender, kLocalId, 0);
    }
    QString panel() const { return view->callDisplay()->currentState(); }
    void expectFlags(bool started, bool active, bool chat) const {
        EXPECT_EQ(view->callStarted(), started);
        EXPECT_EQ(view->callActive(), active);
        EXPECT_EQ(view->chatActive(), chat);
    }

    std::unique_ptr<PrivateChatView> view;
};

// The call alone, as a conversation holds it: its panel, its partner bob (8), the lines it
// announces.
class VoiceCallTest : public test::PrivateChatFixture {
protected:
    void SetUp() override {
        PrivateChatFixture::SetUp();
        call = std::make_unique<PrivateVoiceCall>(&panel);
        call->setPartner(ChatClient::getById(8));
        call->subscribe();
        call->subscribePlayAndStop();
        QObject::connect(call.get(), &PrivateVoiceCall::notice,
                         [this](const QString& line) { lines << line; });
        clearSent();
    }
    void TearDown() override {
        call.reset();
        PrivateChatFixture::TearDown();
    }
    static void signal(const QString& type, const QVariant& body = QString(), qint32 sender = 8) {
        deliver(type, body, sender, kLocalId, 0);
    }
    void expectShown(bool started, bool callShown, bool chatShown) const {
        EXPECT_EQ(call->started(), started);
        EXPECT_EQ(call->callShown(), callShown);
        EXPECT_EQ(call->chatShown(), chatShown);
    }

    CallDisplay panel;
    std::unique_ptr<PrivateVoiceCall> call;
    QStringList lines;
};

} // namespace

TEST_F(VoiceCallTest, CallerSideOfAWholeCall) {
    QSignalSpy changed(call.get(), &PrivateVoiceCall::stateChanged);
    call->call();
    EXPECT_EQ(call->state(), S::WAITING_REMOTE_RESPONSE);
    EXPECT_EQ(panel.currentState(), "waitingRemoteResponse");
    expectShown(true, true, false);
    EXPECT_EQ(lines.last(), "Waiting for bob voice...");
    EXPECT_FALSE(call->ringing()) << "the caller does not ring";

    signal(ServerEvent::PRIVATEVOICE_ACCEPT);
    EXPECT_EQ(lines.last(), "bob accepted voice chat.");
    EXPECT_EQ(call->state(), S::IN_PROGRESS);
    EXPECT_EQ(panel.currentState(), "waitingRemoteResponse") << "waits for the partner's stream";
    EXPECT_EQ(streams.log, QStringList{"send 8 mic"});
    EXPECT_EQ(posted(), (QStringList{"invite.privatevoice->8", "start.privatevoiceplay->8"}));
    EXPECT_EQ(sent("DataService.postEvent")[1].value(3), QVariant("near-1"));

    signal(ServerEvent::PRIVATEVOICE_PLAY, "far-bob");
    EXPECT_EQ(panel.currentState(), "inProgress");
    EXPECT_EQ(streams.log.last(), "play 8 far-bob");
    EXPECT_TRUE(call->holdsIncomingStream());
    clock->advance(5000);
    EXPECT_EQ(panel.timeString(), "00:05");
    signal(ServerEvent::PRIVATEVOICE_PLAY, "far-bob"); // a second one changes nothing
    EXPECT_EQ(panel.timeString(), "00:05");
    EXPECT_EQ(streams.log.count("play 8 far-bob"), 1);

    call->showChat();
    expectShown(true, false, true);
    call->showCall();
    expectShown(true, true, false);

    call->end();
    EXPECT_EQ(call->state(), S::DISABLED);
    EXPECT_EQ(panel.currentState(), "disabled");
    expectShown(false, false, true);
    EXPECT_FALSE(call->holdsIncomingStream());
    EXPECT_TRUE(call->outgoingStreamId().isEmpty());
    EXPECT_EQ(posted().last(), "start.privatevoicestop->8");
    EXPECT_EQ(streams.log.mid(2), (QStringList{"delete 8", "deleteSend 8"}));
    EXPECT_GE(changed.count(), 4);
}

TEST_F(PrivateCallTest, CalleeSideRingsAnswersAndIsStoppedByThePartner) {
    signal(ServerEvent::INVITE_PRIVATEVOICE);
    EXPECT_EQ(view->privateVoiceChatState(), S::WAITING_LOCAL_RESPONSE);
    EXPECT_EQ(panel(), "waitingLocalResponse");
    ASSERT_TRUE(view->ringing());
    EXPECT_EQ(soundNames(), QStringList{"privatecalling.mp3"});
    clock->advance(SoundsManager::kLoopIntervalMs);
    EXPECT_EQ(soundNames().count("privatecalling.mp3"), 2) << "rings on while unanswered";

    view->callDisplay()->accept();
    EXPECT_FALSE(view->ringing());
    clock->advance(3 * SoundsManager::kLoopIntervalMs);
    EXPECT_EQ(soundNames().count("privatecalling.mp3"), 2);
    EXPECT_EQ(posted(), (QStringList{"start.privatevoiceaccept->8", "start.privatevoiceplay->8"}));
    EXPECT_TRUE(shown().endsWith("Ready to talk"));
    EXPECT_EQ(panel(), "inProgress");
    expectFlags(true, true, false);
    signal(ServerEvent::PRIVATEVOICE_PLAY, "far-bob");
    EXPECT_EQ(streams.log, (QStringList{"send 8 mic", "play 8 far-bob"}));

    signal(ServerEvent::PRIVATEVOICE_STOP, QString(), 9); // not the partner
    EXPECT_EQ(view->privateVoiceChatState(), S::IN_PROGRESS);
    signal(ServerEvent::PRIVATEVOICE_STOP);
    EXPECT_EQ(view->privateVoiceChatState(), S::DISABLED);
    EXPECT_TRUE(shown().endsWith("bob has disabled voice chat."));
    EXPECT_EQ(streams.log.mid(2), (QStringList{"delete 8", "deleteSend 8"}));
}

TEST_F(VoiceCallTest, RefusalsAndIgnoredSignals) {
    // A blocked caller changes nothing.
    BlockedManager::getInstance()->addBlocked(ChatClient::getById(8));
    signal(ServerEvent::INVITE_PRIVATEVOICE);
    EXPECT_EQ(call->state(), S::DISABLED);
    BlockedManager::getInstance()->removeBlocked(8);

    // Dismissed: the refusal goes out, the ringing stops.
    signal(ServerEvent::INVITE_PRIVATEVOICE);
    panel.dismiss();
    EXPECT_EQ(posted(), QStringList{"start.privatevoicereject->8"});
    EXPECT_EQ(call->state(), S::DISABLED);
    EXPECT_FALSE(call->ringing());

    // Refused by the partner.
    call->call();
    signal(ServerEvent::PRIVATEVOICE_REJECT);
    EXPECT_EQ(lines.last(), "bob rejected voice chat.");
    EXPECT_EQ(call->state(), S::DISABLED);

    // Signals outside a call start nothing.
    signal(ServerEvent::PRIVATEVOICE_ACCEPT);
    signal(ServerEvent::PRIVATEVOICE_PLAY, "far-bob");
    EXPECT_EQ(call->state(), S::DISABLED);
    EXPECT_TRUE(streams.log.isEmpty());
}

TEST_F(VoiceCallTest, AWindowAnswersItsPartnerOnlyAndAStartedCallIsNotTakenOver) {
    struct Case {
        const char* name;
        bool hosted;
        bool started;
        qint32 caller;
        bool rings;
    };
    const Case cases[] = {
        {"the home screen's call, idle, another caller", true, false, 9, true},
        {"the home screen's call, started, another caller", true, true, 9, false},
        {"the home screen's call, started, the partner", true, true, 8, true},
        {"a window, idle, another caller", false, false, 9, false},
        {"a window, idle, its partner", false, false, 8, true},
    };
    for (const Case& c : cases) {
        call->drop();
        call->end();
        call->setHosted(c.hosted);
        if (c.started)
            call->call();
        signal(ServerEvent::INVITE_PRIVATEVOICE, QString(), c.caller);
        EXPECT_EQ(call->ringing(), c.rings) << c.name;
        EXPECT_EQ(call->state() == S::WAITING_LOCAL_RESPONSE, c.rings) << c.name;
    }
}

TEST_F(PrivateCallTest, EndingWhileWaitingStopsThePartnersRinging) {
    view->buttonCall();
    view->buttonEndCall();
    EXPECT_EQ(posted(), (QStringList{"invite.privatevoice->8", "start.privatevoicestop->8"}));

    // Closing with a call sends the end signal once; closing without sends nothing.
    signal(ServerEvent::INVITE_PRIVATEVOICE);
    clearSent();
    view->close();
    EXPECT_EQ(posted(), QStringList{"start.privatevoicestop->8"});
    EXPECT_FALSE(view->ringing());
    view->shown();
    clearSent();
    view->close();
    EXPECT_TRUE(posted().isEmpty());
}

TEST_F(VoiceCallTest, ForcedInvitationPublishesWithoutMicrophoneAndAccepts) {
    signal(ServerEvent::INVITE_PRIVATEVOICE_FORCE, QString());
    EXPECT_EQ(streams.log, QStringList{"send 8"});
    EXPECT_EQ(posted(), QStringList{"start.privatevoiceaccept->8"});
    EXPECT_EQ(call->state(), S::DISABLED);
}

TEST_F(VoiceCallTest, ConnectionLostOrPartnerGoneEndsTheCall) {
    signal(ServerEvent::INVITE_PRIVATEVOICE);
    panel.accept();
    nc()->drop();
    EXPECT_EQ(call->state(), S::DISABLED);
    EXPECT_FALSE(call->ringing());
    EXPECT_EQ(streams.log, (QStringList{"send 8 mic", "deleteSend 8"}));
    EXPECT_EQ(lines.last(), "The call was cut off.");

    streams.log.clear();
    call->call();
    signal(ServerEvent::PRIVATEVOICE_ACCEPT);
    signal(ServerEvent::PRIVATEVOICE_PLAY, "far-bob");
    deliver(ServerEvent::NOTIFICATION_USER_TIMED_OUT, {}, 9, kRoomId, 2); // someone else
    EXPECT_EQ(call->state(), S::IN_PROGRESS);
    deliver(ServerEvent::NOTIFICATION_USER_TIMED_OUT, {}, 8, kRoomId, 2);
    EXPECT_EQ(call->state(), S::DISABLED);
    EXPECT_EQ(streams.log.mid(2), (QStringList{"delete 8", "deleteSend 8"}));
    EXPECT_EQ(lines.last(), "The call was cut off.") << "his connection went";
    EXPECT_FALSE(call->started()) << "and he can be called again";
}

TEST_F(PrivateCallTest, ElapsedTimeText) {
    const std::pair<int, const char*> table[] = {
        {0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {6000, "100:00"}};
    for (const auto& [seconds, text] : table)
        EXPECT_EQ(CallDisplay::formatTime(seconds), text);

    CallDisplay panel;
    panel.setCurrentState("inProgress");
    clock->advance(59000);
    EXPECT_EQ(panel.timeString(), "00:59");
    clock->advance(1000);
    EXPECT_EQ(panel.timeString(), "01:00");
    panel.setCurrentState("inProgress"); // the same state: no restart
    EXPECT_EQ(panel.timeString(), "01:00");
    panel.setCurrentState("disabled");
    clock->advance(5000);
    EXPECT_EQ(panel.seconds(), 0);
    panel.setCurrentState("inProgress"); // a second call starts again
    EXPECT_EQ(panel.timeString(), "00:00");
    clock->advance(6000 * 1000);
    EXPECT_EQ(panel.timeString(), "100:00");
}
