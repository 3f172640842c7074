#include "SessionE2EFixture.h"

#include "SyntheticPublisher.h"
#include "chat/client/managers/CameraManager.h"
#include "chat/client/models/StreamControl.h"
#include "media/Camera.h"
#include "media/MediaDevices.h"
#include "media/RemoteMediaPlayer.h"
#include "media/TestPattern.h"
#include "mediastream/managers/MediaRemoteStreamsManager.h"
#include "mediastream/managers/MediaStreamManager.h"
#include "mediastream/streams/IncomingStream.h"
#include "mediastream/streams/RemoteMediaNetStream.h"
#include "rtmp/NetStream.h"
#include "views/main/ChatViewMediaControls.h"
#include "views/support/RemoteVideoManager.h"
#include "views/support/VideoView.h"

#include <QElapsedTimer>
#include <QTest>

using namespace brivo;
using amf::Value;
using test::TestChatClient;

namespace {

const QString kAliceFar = QStringLiteral("5a4b3c2d-1e0f-4a1b-8c2d-3e4f5a6b7c8d");

/// The test pattern's counter of every picture shown, with the local time it was shown at.
struct Pictures {
    struct Shown {
        quint32 counter;
        qint64 atMs;
    };
    QList<Shown> shown;
    QElapsedTimer clock;
    Pictures() { clock.start(); }

    void watch(media::RemoteMediaPlayer* player, QObject* context) {
        QObject::connect(player, &media::RemoteMediaPlayer::frameShown, context,
                         [this](const media::DecodedVideoFrame& f) {
                             if (const auto st =
                                     media::TestPattern::readStamp(f.y(), f.width, f.height, f.width))
                                 shown.append({st->counter, clock.elapsed()});
                         });
    }
    int since(qint64 ms) const {
        return int(std::count_if(shown.begin(), shown.end(), [ms](const Shown& s) { return s.atMs >= ms; }));
    }
    /// The longest time without a new picture from `fromMs` to now.
    qint64 longestGapSince(qint64 fromMs) const {
        qint64 last = fromMs, gap = 0;
        for (const Shown& s : shown)
            if (s.atMs >= fromMs) {
                gap = std::max(gap, s.atMs - last);
                last = s.atMs;
            }
        return std::max(gap, clock.elapsed() - last);
    }
    bool rising() const {
        return std::is_sorted(shown.begin(), shown.end(),
                              [](const Shown& a, const Shown& b) { return a.counter < b.counter; });
    }
};

/// A plain RTMP viewer: plays a stream on the peer's connection and decodes it.
struct PeerViewer {
    std::unique_ptr<rtmp::NetStream> stream;
    std::unique_ptr<media::RemoteMediaPlayer> player;
    void play(rtmp::NetConnection* connection, const QString& name, Pictures& pictures) {
        player.reset();
        stream.reset();
        stream = std::make_unique<rtmp::NetStream>(connection);
        player = std::make_unique<media::RemoteMediaPlayer>(nullptr);
        QObject::connect(stream.get(), &rtmp::NetStream::videoReceived, player.get(),
                         &media::RemoteMediaPlayer::pushVideo);
        pictures.watch(player.get(), player.get());
        stream->play(name);
    }
};

class WebcamE2E : public test::SessionE2E {
protected:
    void SetUp() override {
        qputenv("BRIVO_NO_CAPTURE_DEVICES", "1"); // the test pattern and the test tone
        test::SessionE2E::SetUp();
    }
    void TearDown() override {
        test::SessionE2E::TearDown();
        qunsetenv("BRIVO_NO_CAPTURE_DEVICES");
    }
    TestChatClient* peerInRoom(const QString& login) {
        auto* peer = peerMember(login);
        peer->enter(roomId());
        if (!test::waitFor([&] { return bool(ChatClient::getById(peer->id())); }))
            return nullptr;
        return peer;
    }
    static qint32 roomId() { return RoomsManager::getInstance()->currentRoom()->id(); }
    static bool media(TestChatClient* peer, const char* method, const QString& farId = {}) {
        amf::ValueList args{peer->tokenValue(), Value::number(roomId()), peer->idValue()};
        if (!farId.isNull())
            args.append(Value::string(farId));
        return peer->call(method, args).ok;
    }
    /// The far ids the peer was told of in `type` events from `sender`, in order.
    static QStringList farIds(TestChatClient* peer, const QString& type, qint32 sender) {
        QStringList out;
        for (const QVariant& e : peer->events()) {
            const QVariantMap m = e.toMap();
            if (m.value("type").toString() == type && m.value("sender").toInt() == sender)
                out << m.value("body").toString();
        }
        return out;
    }
    ChatViewMediaControls* controls() const { return chat()->media(); }
};

} // namespace

// The application watches a member's webcam through his microphone switches (push-to-talk and
// hands-free look alike on the wire), through "mute all", and until he leaves: the picture never
// stops for more than half a second, and his window closes when he goes.
TEST_F(WebcamE2E, PictureKeepsMovingThroughMicrophoneTogglesAndMuteAllAndClosesWhenThePublisherLeaves) {
    namespace C = protocol::ChatClientService;
    loginAsGuest("visitor");
    auto* alice = peerInRoom("alice");
    ASSERT_TRUE(alice);
    test::SyntheticPublisher publisher(alice->connection(), "brivo-" + kAliceFar);
    QString error;
    ASSERT_TRUE(publisher.start(&error)) << error.toStdString();
    ASSERT_TRUE(media(alice, C::TURN_ON_WEBCAM, kAliceFar));
    const auto aliceHere = ChatClient::getById(alice->id());
    ASSERT_TRUE(
        test::waitFor([&] { return StreamControl::instance()->isPublicRemoteStreamCreated(aliceHere); }));
    auto* stream =
        dynamic_cast<RemoteMediaNetStream*>(StreamControl::instance()->getPublicRemoteMediaStream(aliceHere));
    ASSERT_TRUE(stream);

    // The window the user row opens, on a sink as the video surface would give it.
    auto* view = new VideoView;
    view->setTitle("alice");
    view->setChatClient(aliceHere);
    view->setNetStream(stream);
    ASSERT_TRUE(RemoteVideoManager::getInstance()->addNewVideo(view));
    QVideoSink sink;
    view->setVideoSink(&sink);
    Pictures pictures;
    QObject context;
    auto follow = [&] {
        if (view->shownStream() && view->shownStream()->player())
            pictures.watch(view->shownStream()->player(), &context);
    };
    QObject::connect(view, &VideoView::sourceChanged, &context, follow);
    follow();
    ASSERT_TRUE(test::waitFor([&] { return pictures.shown.size() >= 10; }, 10000)) << "alice's pictures";

    const qint64 togglesFrom = pictures.clock.elapsed();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(media(alice, C::TURN_ON_MIC, kAliceFar));
        ASSERT_TRUE(media(alice, C::START_SPEAK));
        QTest::qWait(120);
        ASSERT_TRUE(media(alice, C::STOP_SPEAK));
        if (i % 2) {
            ASSERT_TRUE(media(alice, C::TURN_OFF_MIC));
        }
        QTest::qWait(120);
    }
    QTest::qWait(300);
    EXPECT_LT(pictures.longestGapSince(togglesFrom), 500);
    EXPECT_GT(pictures.since(togglesFrom), 40);
    EXPECT_TRUE(pictures.rising());
    EXPECT_FALSE(view->isPaused());

    const qint64 mutedFrom = pictures.clock.elapsed();
    controls()->muteAll();
    EXPECT_TRUE(controls()->allMuted());
    EXPECT_TRUE(aliceHere->isPaused());
    QTest::qWait(800);
    EXPECT_LT(pictures.longestGapSince(mutedFrom), 500) << "muting is for the sound only";
    EXPECT_GT(pictures.since(mutedFrom), 10);
    controls()->unmuteAll();
    EXPECT_FALSE(controls()->allMuted());

    QSignalSpy closing(RemoteVideoManager::getInstance(), &RemoteVideoManager::removeVideoRequested);
    ASSERT_TRUE(alice->call(C::LOGOUT, {alice->tokenValue()}).ok);
    ASSERT_TRUE(test::waitFor([&] { return closing.count() > 0; }));
    EXPECT_EQ(closing.at(0).at(0).toString(), "alice");
    EXPECT_TRUE(view->hasLeft());
}

// The application publishes its webcam; its connection is cut. It comes back with the webcam on
// under a new far id that the others are told of, and the microphone switched on while it was
// away takes effect: a viewer sees pictures again within five seconds.
TEST_F(WebcamE2E, WebcamComesBackAfterACutAndASwitchTurnedOnMeanwhileTakesEffect) {
    namespace Ev = protocol::ServerEventTypes;
    loginAsGuest("caster");
    auto* bob = peerInRoom("bob");
    ASSERT_TRUE(bob);
    const qint32 me = Options::getInstance()->userId();
    controls()->toggleCamera(true);
    ASSERT_TRUE(test::waitFor([&] { return !farIds(bob, Ev::NOTIFICATION_CAMERA_TURN_ON, me).isEmpty(); }));
    const QString first = farIds(bob, Ev::NOTIFICATION_CAMERA_TURN_ON, me).first();
    Pictures before;
    PeerViewer viewer;
    viewer.play(bob->connection(), "brivo-" + first, before);
    ASSERT_TRUE(test::waitFor([&] { return before.shown.size() >= 5; }, 10000)) << "the caster's pictures";

    QSignalSpy lost(Red5CommandNetConnectionManager::getInstance(),
                    &Red5CommandNetConnectionManager::disconnected);
    QSignalSpy back(m_app, &BrivoApp::firstRoomEntered);
    ASSERT_TRUE(m_server.dropConnection(me));
    ASSERT_TRUE(lost.count() > 0 || lost.wait(5000));
    controls()->toggleVoice(true); // while away
    ASSERT_TRUE(back.wait(10000)) << "no silent login";
    QElapsedTimer sinceBack;
    sinceBack.start();

    ASSERT_TRUE(test::waitFor([&] { return farIds(bob, Ev::NOTIFICATION_CAMERA_TURN_ON, me).size() >= 2; }))
        << "the webcam is not announced again";
    const QString second = farIds(bob, Ev::NOTIFICATION_CAMERA_TURN_ON, me).last();
    EXPECT_NE(second, first);
    EXPECT_TRUE(test::waitFor([&] { return farIds(bob, Ev::NOTIFICATION_MIC_TURN_ON, me).contains(second); }))
        << "the microphone switched on while away";
    EXPECT_TRUE(controls()->cameraOn());
    Pictures after;
    viewer.play(bob->connection(), "brivo-" + second, after);
    ASSERT_TRUE(test::waitFor([&] { return after.shown.size() >= 5; }, 5000));
    EXPECT_LT(sinceBack.elapsed(), 5000);
    EXPECT_TRUE(after.rising());
}

// A member has published for three seconds with key frames 250 pictures apart when the application
// joins: its player starts at that key frame and decodes up to live, so the first picture comes
// within a second and is recent, and the pictures move on from there.
TEST_F(WebcamE2E, LateJoinerOfALongKeyIntervalGetsAMovingPictureWithinASecond) {
    namespace C = protocol::ChatClientService;
    auto* alice = peerMember("alice");
    const QVariant entry = alice->enter(1);
    ASSERT_TRUE(entry.isValid());
    test::SyntheticPublisher publisher(alice->connection(), "brivo-" + kAliceFar,
                                       media::VideoCodec::SorensonH263, 25, 10);
    QString error;
    ASSERT_TRUE(publisher.start(&error)) << error.toStdString();
    ASSERT_TRUE(alice
                    ->call(C::TURN_ON_WEBCAM, {alice->tokenValue(), Value::number(1), alice->idValue(),
                                               Value::string(kAliceFar)})
                    .ok);
    QTest::qWait(3000);

    Pictures pictures;
    QObject context;
    QElapsedTimer joined;
    auto* remote = MediaStreamManager::getInstance()->remoteStreams();
    QObject::connect(remote, &MediaRemoteStreamsManager::publicStreamsChanged, &context, [&] {
        for (RemoteMediaNetStream* s : remote->publicStreams())
            if (s->netStream() && s->netStream()->player() && !joined.isValid()) {
                joined.start();
                pictures.watch(s->netStream()->player(), &context);
            }
    });
    loginAsGuest("latecomer");
    ASSERT_EQ(roomId(), 1);
    ASSERT_TRUE(joined.isValid()) << "alice is not played";
    ASSERT_TRUE(test::waitFor([&] { return !pictures.shown.isEmpty(); }, 1000))
        << "no picture within a second";
    const qint64 firstAfter = joined.elapsed();
    const quint32 firstCounter = pictures.shown.first().counter;
    EXPECT_LT(firstAfter, 1000);
    EXPECT_GE(firstCounter + 8, publisher.framesSent()) << "the first picture is old";
    const qint64 from = pictures.clock.elapsed();
    QTest::qWait(1000);
    EXPECT_LT(pictures.longestGapSince(from), 500);
    EXPECT_GT(pictures.shown.last().counter, firstCounter + 15);
    EXPECT_TRUE(pictures.rising());
}

// The device panel's preview and the camera: it captures while the panel shows and stops when
// the panel goes, as it was before.
TEST_F(WebcamE2E, DevicePanelLeavesTheCameraAsItFoundIt) {
    loginAsGuest("tinkerer");
    media::Camera* camera = CameraManager::getInstance()->camera();
    ASSERT_TRUE(camera);
    EXPECT_FALSE(camera->isCapturing());
    controls()->openSettings();
    QVideoSink sink;
    ASSERT_TRUE(controls()->previewView());
    controls()->previewView()->setVideoSink(&sink);
    EXPECT_TRUE(camera->isCapturing());
    controls()->cancel();
    EXPECT_FALSE(camera->isCapturing());
    EXPECT_EQ(camera->width(), 320);
    EXPECT_EQ(camera->fps(), 30);
}

// A webcam invitation asks only about a user whose stream is played here and creates nothing
// before the answer; "Yes" opens the inviter's webcam, which plays, and the inviter learns that he
// is watched, and that he is watched no more once the window closes.
TEST_F(WebcamE2E, AcceptedWebcamInvitationPlaysTheInvitersWebcam) {
    namespace C = protocol::ChatClientService;
    namespace D = protocol::DataService;
    loginAsGuest("visitor");
    const qint32 me = Options::getInstance()->userId();
    auto* alice = peerInRoom("alice");
    auto* bob = peerInRoom("bob");
    ASSERT_TRUE(alice && bob);
    auto invite = [&](TestChatClient* from) {
        return from
            ->call(D::POST_EVENT,
                   {from->tokenValue(), Value::number(0), Value::string("notification.invite.webcam"),
                    Value::string(""), from->idValue(), Value::number(me)})
            .ok;
    };
    QSignalSpy asked(chat(), &ChatView::invitation);
    // Bob publishes nothing: his invitation asks nothing and starts no stream.
    ASSERT_TRUE(invite(bob));
    bob->sync();
    QTest::qWait(100);
    EXPECT_EQ(asked.count(), 0);
    EXPECT_FALSE(StreamControl::instance()->isPublicRemoteStreamCreated(ChatClient::getById(bob->id())));

    test::SyntheticPublisher publisher(alice->connection(), "brivo-" + kAliceFar);
    QString error;
    ASSERT_TRUE(publisher.start(&error)) << error.toStdString();
    ASSERT_TRUE(media(alice, C::TURN_ON_WEBCAM, kAliceFar));
    const auto aliceHere = ChatClient::getById(alice->id());
    ASSERT_TRUE(
        test::waitFor([&] { return StreamControl::instance()->isPublicRemoteStreamCreated(aliceHere); }));
    ASSERT_TRUE(invite(alice));
    ASSERT_TRUE(test::waitFor([&] { return asked.count() == 1; }));
    EXPECT_EQ(asked.at(0).at(0).toString(), "alice invites you to view the webcam. Watch?");
    EXPECT_EQ(RemoteVideoManager::getInstance()->getVideo("alice"), nullptr) << "nothing before the answer";

    ASSERT_TRUE(chat()->acceptWebcamInvitation(asked.at(0).at(2).toInt()));
    VideoView* view = RemoteVideoManager::getInstance()->getVideo("alice");
    ASSERT_TRUE(view);
    QVideoSink sink;
    view->setVideoSink(&sink);
    Pictures pictures;
    QObject context;
    auto follow = [&] {
        if (view->shownStream() && view->shownStream()->player())
            pictures.watch(view->shownStream()->player(), &context);
    };
    QObject::connect(view, &VideoView::sourceChanged, &context, follow);
    follow();
    ASSERT_TRUE(test::waitFor([&] { return pictures.shown.size() >= 5; }, 10000)) << "alice's pictures";
    EXPECT_TRUE(pictures.rising());
    ASSERT_TRUE(alice->waitEvent("notification.user.startwatchvideo",
                                 [&](const QVariantMap& e) { return e.value("sender").toInt() == me; }));

    RemoteVideoManager::getInstance()->removeVideo("alice");
    ASSERT_TRUE(alice->waitEvent("notification.user.stopwatchvideo",
                                 [&](const QVariantMap& e) { return e.value("sender").toInt() == me; }));
}
