// Whole sessions that end, however they end, watched by a second user: nothing of the ended
// session goes on, and nothing of it reaches the next login on the same application.

#include "SessionE2EFixture.h"

#include "SyntheticPublisher.h"
#include "chat/client/PrivateVoiceChatState.h"
#include "chat/client/managers/CameraManager.h"
#include "chat/client/managers/MicrophoneManager.h"
#include "chat/client/models/StreamControl.h"
#include "media/Camera.h"
#include "media/Microphone.h"
#include "mediastream/managers/MediaStreamManager.h"
#include "mediastream/streams/RemoteMediaNetStream.h"
#include "rtmp/NetStream.h"
#include "server/ChatCore.h"
#include "views/main/PrivateChatView.h"
#include "views/main/PrivateChatWindowsManager.h"
#include "views/support/ChatInputGroup.h"
#include "views/support/RemoteVideoManager.h"
#include "views/support/VideoView.h"

#include "chat/client/service/red5/BaseRed5Service.h"
#include "util/TimeSource.h"
#include "views/users/UserSelectedEvent.h"

#include <QTcpServer>
#include <QTest>

using namespace brivo;
using amf::Value;
using test::TestChatClient;

namespace {

const QString kAliceFar = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");

// What a watcher receives of one stream.
struct Watched {
    Watched(rtmp::NetConnection* connection, const QString& name)
        : stream(connection) {
        QObject::connect(&stream, &rtmp::NetStream::audioReceived,
                         [this](quint32, const QByteArray&) { ++audio; });
        QObject::connect(&stream, &rtmp::NetStream::videoReceived,
                         [this](quint32, const QByteArray&) { ++video; });
        stream.play(name);
    }
    int total() const { return audio + video; }
    rtmp::NetStream stream;
    int audio = 0;
    int video = 0;
};

enum class Ending { Logout, Kick, LoginElsewhere };

class SessionEndE2E : public test::SessionE2E, public ::testing::WithParamInterface<Ending> {
protected:
    void SetUp() override {
        qputenv("BRIVO_NO_CAPTURE_DEVICES", "1"); // the synthetic camera and microphone
        SessionE2E::SetUp();
    }
    void TearDown() override {
        SessionE2E::TearDown();
        qunsetenv("BRIVO_NO_CAPTURE_DEVICES");
    }
    static qint32 me() { return Options::getInstance()->userId(); }
    PrivateChatView* privateView() const { return m_app->home()->privateNavigator(); }
    static bool post(TestChatClient* from, const char* type, const QString& body = {}) {
        return from
            ->call(protocol::DataService::POST_EVENT,
                   {from->tokenValue(), Value::number(0), Value::string(type), Value::string(body),
                    from->idValue(), Value::number(me())})
            .ok;
    }
    // The watcher sees no more of a stream once what was in flight is in.
    static bool stopsArriving(const Watched& w) {
        QTest::qWait(600);
        const int settled = w.total();
        QTest::qWait(1500);
        return w.total() == settled;
    }
};

} // namespace

// With webcam, microphone, a call and another user's stream on, the session ends: within a
// moment the watcher gets nothing more of any of the user's streams, nothing plays or sounds,
// no video window is left, the devices are let go; the next user on the window starts clean
// and his switches work.
TEST_P(SessionEndE2E, NothingOfTheSessionGoesOnAndTheNextStartsClean) {
    loginAsMember("bob");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    auto* alice = peerMember("alice");
    alice->enter(roomId);
    ASSERT_TRUE(test::waitFor([&] { return bool(ChatClient::getById(alice->id())); }));

    // Alice's webcam and microphone play here, with a window on her.
    test::SyntheticPublisher publisher(alice->connection(), "brivo-" + kAliceFar);
    QString error;
    ASSERT_TRUE(publisher.start(&error)) << error.toStdString();
    ASSERT_TRUE(
        alice
            ->call(protocol::ChatClientService::TURN_ON_MIC,
                   {alice->tokenValue(), Value::number(roomId), alice->idValue(), Value::string(kAliceFar)})
            .ok);
    const auto aliceHere = ChatClient::getById(alice->id());
    auto* aliceStream =
        dynamic_cast<RemoteMediaNetStream*>(StreamControl::instance()->getPublicRemoteMediaStream(aliceHere));
    ASSERT_TRUE(test::waitFor([&] { return aliceStream && aliceStream->netStream(); }));
    auto* window = new VideoView;
    window->setTitle("alice");
    window->setNetStream(aliceStream);
    RemoteVideoManager::getInstance()->addNewVideo(window);
    ASSERT_TRUE(test::waitFor([] { return media::AudioMixer::instance()->sourceCount() > 0; }));

    // Bob's webcam and microphone go out; alice watches.
    ChatViewMediaControls* media = chat()->media();
    media->createWebcamArea(); // as the screen does when it shows the controls
    media->toggleCamera(true);
    ASSERT_TRUE(test::waitFor([&] { return media->videoEnabled(); }));
    media->toggleVoice(true);
    ASSERT_TRUE(test::waitFor([&] { return media->audioEnabled(); }));
    media->toggleHandsfree(true);
    const QString bobPublic = "brivo-" + MediaStreamManager::getInstance()->nearId();
    Watched watchPublic(alice->connection(), bobPublic);
    ASSERT_TRUE(test::waitFor([&] { return watchPublic.video > 5 && watchPublic.audio > 5; }, 10000))
        << watchPublic.video << " " << watchPublic.audio;
    EXPECT_TRUE(RemoteVideoManager::getInstance()->titles().contains("Own camera"));

    // A call with alice, bob's side sending his microphone.
    ASSERT_TRUE(post(alice, "invite.privatevoice"));
    ASSERT_TRUE(test::waitFor([&] {
        return privateView() &&
               privateView()->privateVoiceChatState() == PrivateVoiceChatState::WAITING_LOCAL_RESPONSE;
    }));
    privateView()->callDisplay()->accept();
    ASSERT_TRUE(alice->waitEvent("start.privatevoiceplay"));
    const QString bobNear =
        alice->eventsOf("start.privatevoiceplay").value(0).toMap().value("body").toString();
    Watched watchCall(alice->connection(), "brivo-" + bobNear + "-" + QString::number(alice->id()));
    ASSERT_TRUE(test::waitFor([&] { return watchCall.audio > 5; }, 10000));
    EXPECT_TRUE(CameraManager::getInstance()->currentCamera()->isCapturing());
    EXPECT_TRUE(MicrophoneManager::getInstance()->currentMicrophone()->isCapturing());

    alice->clearEvents();
    switch (GetParam()) {
    case Ending::Logout:
        m_app->home()->logout();
        break;
    case Ending::Kick: {
        auto* admin = adminEnters(roomId);
        ASSERT_TRUE(admin);
        ASSERT_TRUE(moderateMe(admin, protocol::ChatRoomService::KICK_CLIENT, roomId));
        break;
    }
    case Ending::LoginElsewhere:
        peerMember("bob");
        break;
    }
    ASSERT_TRUE(test::waitFor([&] { return m_app->currentState() == "login"; }));
    EXPECT_TRUE(stopsArriving(watchPublic)) << "the webcam and microphone still go out";
    EXPECT_TRUE(stopsArriving(watchCall)) << "the call's microphone still goes out";
    if (GetParam() == Ending::Logout) {
        EXPECT_TRUE(alice->waitEvent("start.privatevoicestop")) << "the partner's call is ended too";
    }
    EXPECT_EQ(media::AudioMixer::instance()->sourceCount(), 0) << "a player still sounds";
    EXPECT_TRUE(RemoteVideoManager::getInstance()->titles().isEmpty())
        << RemoteVideoManager::getInstance()->titles().join(", ").toStdString();
    EXPECT_FALSE(CameraManager::getInstance()->currentCamera()->isCapturing()) << "the camera is still held";
    EXPECT_FALSE(MicrophoneManager::getInstance()->currentMicrophone()->isCapturing());
    EXPECT_FALSE(media->cameraOn());
    EXPECT_FALSE(media->voiceOn());
    EXPECT_EQ(privateView()->privateVoiceChatState(), PrivateVoiceChatState::DISABLED);
    EXPECT_FALSE(privateView()->callDisplay()->currentState() == "inProgress");

    // Somebody else logs in on the same window.
    loginAsMember("mod");
    EXPECT_EQ(m_app->home()->currentState(), "normal");
    EXPECT_EQ(privateView()->textAreaChat()->rowCount(), 0);
    EXPECT_FALSE(privateView()->clientTo());
    EXPECT_EQ(PrivateChatWindowsManager::getInstance()->windowCount(), 0);
    EXPECT_TRUE(RemoteVideoManager::getInstance()->titles().isEmpty());
    EXPECT_FALSE(media->cameraOn());

    // His switches work: the room is told and the pictures and sound go out.
    alice->clearEvents();
    media->toggleCamera(true);
    ASSERT_TRUE(alice->waitEvent("notification.camera.turnon",
                                 [&](const QVariantMap& e) { return e.value("sender").toInt() == me(); }));
    ASSERT_TRUE(test::waitFor([&] { return media->videoEnabled(); }));
    const QString nextPublic = "brivo-" + MediaStreamManager::getInstance()->nearId();
    EXPECT_NE(nextPublic, bobPublic);
    Watched watchNext(alice->connection(), nextPublic);
    EXPECT_TRUE(test::waitFor([&] { return watchNext.video > 5; }, 10000)) << "nothing is published";
    media->toggleVoice(true);
    EXPECT_TRUE(test::waitFor([&] { return media->audioEnabled(); }, 5000));
    EXPECT_TRUE(alice->waitEvent("notification.mic.turnon",
                                 [&](const QVariantMap& e) { return e.value("sender").toInt() == me(); }));
}

INSTANTIATE_TEST_SUITE_P(Endings, SessionEndE2E,
                         ::testing::Values(Ending::Logout, Ending::Kick, Ending::LoginElsewhere),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             switch (info.param) {
                             case Ending::Logout:
                                 return std::string("Logout");
                             case Ending::Kick:
                                 return std::string("Kick");
                             case Ending::LoginElsewhere:
                                 return std::string("LoginElsewhere");
                             }
                             return std::string();
                         });

namespace {

class LateReplies : public test::SessionE2E {
protected:
    QSharedPointer<ChatRoom> room(const QString& name) const {
        for (const auto& r : RoomsManager::getInstance()->roomList())
            if (r->name() == name)
                return r;
        return {};
    }
};

} // namespace

// Answers that land after their session ended change nothing: the first room's, a room
// switch's and the logout's (which used to reset the form of the next login under way).
TEST_F(LateReplies, AnswersOfAnEndedSessionChangeNothing) {
    Login* login = m_app->login();
    QSignalSpy entered(m_app, &BrivoApp::firstRoomEntered);

    // The session ends between the login's acceptance and the first room's answer.
    auto early = QObject::connect(LoginManager::getInstance(), &LoginManager::loginEventLoginSuccess, m_app,
                                  [this] { m_app->home()->logout(); });
    login->setGuest(true);
    login->setUsername("early");
    login->loginButton();
    ASSERT_TRUE(test::waitFor([&] { return m_app->currentState() == "login" && m_app->home(); }));
    QObject::disconnect(early);
    QTest::qWait(500);
    EXPECT_EQ(entered.count(), 0);
    EXPECT_FALSE(RoomsManager::getInstance()->currentRoom());
    EXPECT_EQ(m_app->currentState(), "login");

    // A room switch asked just before the logout.
    loginAsGuest("visitor");
    const auto music = room("Music");
    ASSERT_TRUE(music);
    QSignalSpy switched(RoomsManager::getInstance(), &RoomsManager::roomSwitched);
    RoomsManager::getInstance()->switchRoom(music);
    m_app->home()->logout();
    QTest::qWait(500);
    EXPECT_EQ(switched.count(), 0);
    EXPECT_FALSE(RoomsManager::getInstance()->currentRoom()) << "the late answer made a room current";

    // The next login is pressed before the logout's answer lands: the form stays in its
    // logging-in state, a second press sends nothing, and the login goes through.
    loginAsGuest("second");
    entered.clear();
    QStringList states;
    QObject::connect(login, &Login::currentStateChanged, m_app, [&] { states << login->currentState(); });
    m_app->home()->logout();
    login->setUsername("third");
    login->loginButton();
    login->loginButton();
    ASSERT_TRUE(entered.wait(5000));
    QTest::qWait(300);
    EXPECT_EQ(states, QStringList({"guest", "stateLoggingIn"})) << states.join(", ").toStdString();
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(ChatClient::getLocalChatClient()->nickName(), "third");
}

// The minute clock keeps running over every room change, one room at a time.
TEST_F(LateReplies, TheMinuteClockRunsInEveryRoomOfTheSession) {
    ManualTimeSource clock;
    loginAsGuest("visitor");
    const auto local = ChatClient::getLocalChatClient();
    const QSharedPointer<ChatRoom> rooms[] = {RoomsManager::getInstance()->currentRoom(), room("Music"),
                                              room("Tiny room"), RoomsManager::getInstance()->currentRoom()};
    for (const auto& r : rooms) {
        ASSERT_TRUE(r);
        if (r != RoomsManager::getInstance()->currentRoom()) {
            QSignalSpy switched(RoomsManager::getInstance(), &RoomsManager::roomSwitched);
            RoomsManager::getInstance()->switchRoom(r);
            ASSERT_TRUE(switched.wait(5000)) << r->name().toStdString();
        }
        const QVariant before = local->localTime();
        ASSERT_TRUE(before.isValid());
        clock.advance(60000);
        EXPECT_NE(local->localTime(), before) << "the clock stood in " << r->name().toStdString();
    }
}

// A private message the server did not take is kept, failed, with the reason in words; one to
// a partner who has gone says so.
TEST_F(LateReplies, PrivateMessagesAreSentOnlyOnceConfirmedAndFailWhenThePartnerHasGone) {
    loginAsGuest("visitor");
    auto* alice = peerMember("alice");
    alice->enter(RoomsManager::getInstance()->currentRoom()->id());
    ASSERT_TRUE(test::waitFor([&] { return bool(ChatClient::getById(alice->id())); }));
    UserSelectedEvent::raise(alice->id());
    PrivateChatView* view = m_app->home()->privateNavigator();
    ASSERT_TRUE(view);
    ConversationModel* shown = view->textAreaChat();
    auto send = [&](const QString& text) {
        view->chatInputGroup()->input()->setText(text);
        view->chatInputGroup()->enterPressed();
        return shown->rowCount() - 1;
    };

    const int first = send("hello alice");
    EXPECT_EQ(shown->kindAt(first), ConversationModel::Kind::Pending)
        << "shown as sent before the server took it";
    ASSERT_TRUE(alice->waitEvent("message.private"));
    ASSERT_TRUE(test::waitFor([&] { return shown->kindAt(first) == ConversationModel::Kind::Message; }));

    alice->close();
    ASSERT_TRUE(test::waitFor([&] { return m_server.core().sessions().byUser(alice->id()) == nullptr; }));
    const int second = send("are you there?");
    ASSERT_TRUE(test::waitFor([&] { return shown->kindAt(second) == ConversationModel::Kind::Failed; }));
    EXPECT_EQ(shown->data(shown->index(second), ConversationModel::StatusRole).toString(),
              "Not sent: alice is offline. Tap to send again.");
    EXPECT_EQ(view->chatInputGroup()->refusal(), "Not sent: alice is offline.");
}

// The server refuses the silent login after a lost connection: the session ends as any other
// end does, the camera let go and its window closed.
TEST_F(LateReplies, ARefusedSilentLoginEndsTheSession) {
    qputenv("BRIVO_NO_CAPTURE_DEVICES", "1");
    loginAsMember("bob");
    ChatViewMediaControls* media = chat()->media();
    media->toggleCamera(true);
    ASSERT_TRUE(test::waitFor([&] { return media->videoEnabled(); }));
    ASSERT_TRUE(CameraManager::getInstance()->currentCamera()->isCapturing());

    const auto bob = m_server.store().users().idByLogin("bob");
    ASSERT_TRUE(bob);
    ASSERT_TRUE(
        m_server.store().users().setPassword(*bob, BaseRed5Service::passwordHash("changed elsewhere")));
    ASSERT_TRUE(m_server.dropConnection(Options::getInstance()->userId()));
    ASSERT_TRUE(test::waitFor([&] { return m_app->login()->currentState() == "error"; }, 10000));
    EXPECT_EQ(m_app->currentState(), "login");
    EXPECT_FALSE(CameraManager::getInstance()->currentCamera()->isCapturing());
    EXPECT_TRUE(RemoteVideoManager::getInstance()->titles().isEmpty());
    EXPECT_FALSE(media->cameraOn());
    EXPECT_FALSE(RoomsManager::getInstance()->currentRoom());
    EXPECT_TRUE(plainShown().isEmpty());
    qunsetenv("BRIVO_NO_CAPTURE_DEVICES");
}

namespace {

// The application against an address where no chat server answers.
class LoginWithoutServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        Singletons::resetAll();
        LocalPreferenceStore::setStorageDirectory(m_dir.path() + "/prefs");
    }
    void TearDown() override {
        Singletons::resetAll();
        m_host.stop();
    }
    Login* start(quint16 port) {
        Config::getInstance()->setServerAddress(QStringLiteral("http://127.0.0.1:%1/server").arg(port));
        Config::getInstance()->setRed5Address(QStringLiteral("rtmp://127.0.0.1:%1/brivo").arg(port));
        m_app = BrivoApp::getInstance();
        m_app->start();
        Login* login = m_app->login();
        login->setGuest(true);
        login->setUsername("visitor");
        return login;
    }
    QTemporaryDir m_dir;
    test::InProcessServer m_host{m_dir.path() + "/server"};
    BrivoApp* m_app = nullptr;
};

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when it goes
}

} // namespace

// Nothing listens: the screen says so at once, and once a server is there the login goes.
TEST_F(LoginWithoutServer, ClosedPortIsSaidAtOnceAndTheLoginGoesWhenTheServerComes) {
    const quint16 port = freePort();
    Login* login = start(port);
    login->loginButton();
    ASSERT_EQ(login->currentState(), "stateLoggingIn");
    ASSERT_TRUE(test::waitFor([&] { return login->waitMessage() == Login::NO_ANSWER; }, 3000));

    m_host.options().rtmpPort = port;
    m_host.options().http = true;
    QString error;
    ASSERT_TRUE(m_host.start(&error)) << error.toStdString();
    EXPECT_TRUE(test::waitFor([&] { return m_app->currentState() == "home"; }, 15000));
    EXPECT_TRUE(login->waitMessage().isEmpty());
}

// A server that takes the connection and never answers: said within the bounded time, and
// Cancel gives the form back as typed.
TEST_F(LoginWithoutServer, SilentServerIsSaidInTimeAndCancelGivesTheFormBack) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    Login* login = start(silent.serverPort());
    login->setAnswerTimeout(300);
    login->loginButton();
    ASSERT_TRUE(test::waitFor([&] { return login->waitMessage() == Login::NO_ANSWER; }, 3000));
    EXPECT_EQ(login->currentState(), "stateLoggingIn");
    login->cancelLogin();
    EXPECT_EQ(login->currentState(), "guest");
    EXPECT_EQ(login->username(), "visitor");
    EXPECT_TRUE(login->waitMessage().isEmpty());
    EXPECT_FALSE(LoginManager::getInstance()->isLoginPending());
    QTest::qWait(500);
    EXPECT_EQ(m_app->currentState(), "login");
}
