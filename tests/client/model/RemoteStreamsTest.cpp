#include "ModelTestSupport.h"

#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/AudioProcessingPreferences.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/MediaManager.h"
#include "chat/client/managers/MicrophoneManager.h"
#include "chat/client/managers/OutputVolume.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/UserVolumes.h"
#include "chat/client/models/ChatRoom.h"
#include "media/AudioEncoder.h"
#include "media/AudioMixer.h"
#include "media/FlvPayloadWriter.h"
#include "media/MediaDevices.h"
#include "media/Microphone.h"
#include "media/RemoteMediaPlayer.h"
#include "mediastream/managers/MediaRemoteStreamsManager.h"
#include "mediastream/managers/MediaStreamManager.h"
#include "mediastream/streams/IncomingStream.h"
#include "mediastream/streams/RemoteMediaNetStream.h"
#include "util/TimeSource.h"
#include "views/main/ChatViewMediaControls.h"
#include "views/renderers/OnlineUserMicrophone.h"
#include "views/renderers/UsersOnlineRenderer.h"
#include "views/support/CallDisplay.h"
#include "views/support/RemoteVideoManager.h"
#include "views/support/VideoView.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace brivo;
using test::clientRecord;

namespace {

/// An underlying stream without sockets; the test plays the server.
class FakeIncomingStream : public IncomingStream {
public:
    using IncomingStream::IncomingStream;
    void play(const QString& name) override { played.append(name); }
    void pause(bool paused) override { pauses.append(paused); }
    void setAudioMuted(bool muted) override { audioMuted = muted; }
    void close() override { closed = true; }
    double time() const override { return mediaTime; }
    void status(const QString& code) { emit netStatus(code); }
    media::RemoteMediaPlayer* player() const override { return decoder.get(); }

    std::unique_ptr<media::RemoteMediaPlayer> decoder;
    QStringList played;
    QList<bool> pauses;
    bool audioMuted = false;
    bool closed = false;
    double mediaTime = 0;
};

/// The model reaches the streams through StreamControl, as it will through the stream manager.
struct ManagerControl : StreamControl {
    explicit ManagerControl(MediaRemoteStreamsManager* m)
        : manager(m) {
        StreamControl::setInstance(this);
    }
    ~ManagerControl() override { StreamControl::setInstance(nullptr); }
    QString nearId() const override { return QStringLiteral("near1"); }
    bool isPublicRemoteStreamCreated(const QSharedPointer<ChatClient>& c) const override {
        return manager->hasPublicStream(c);
    }
    RemoteStreamControl* getPublicRemoteMediaStream(const QSharedPointer<ChatClient>& c) override {
        return manager->getPublicStream(c);
    }
    RemoteStreamControl* createPrivateRemoteMediaStream(const QSharedPointer<ChatClient>& c) override {
        return manager->createPrivateRemoteMediaStream(c);
    }
    MediaRemoteStreamsManager* manager;
};

// The local user "me" (1) is in room 10 with "ann" (2, microphone and camera on, far id "far2")
// and "bob" (3, no media); room 11 is another room.
class RemoteStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetModel();
        IncomingStream::setFactory([this](CommandConnection* c, QObject* parent) -> IncomingStream* {
            if (!c)
                return nullptr;
            auto* s = new FakeIncomingStream(parent);
            if (mixer)
                s->decoder = std::make_unique<media::RemoteMediaPlayer>(mixer.get());
            streams.append(s);
            return s;
        });
        GroupsManager::getInstance()->setGroups({test::groupRecord(3, "members", 5)});
        Options::getInstance()->setUserId(1);
        Options::getInstance()->setAccessToken("tok");
        LoginManager::getInstance()->setLogged(true);
        RoomsManager::getInstance()->setRooms(QVariantList{QVariantMap{{"id", 10}, {"name", "Lobby"}},
                                                           QVariantMap{{"id", 11}, {"name", "Other"}}});
        room = ChatRoom::getById(10);
        RoomsManager::getInstance()->setCurrentRoom(room);
        room->setChatClients(
            {clientRecord(1, "me", "members"),
             clientRecord(2, "ann", "members", {{"audio", 1}, {"video", 1}, {"cirrus", "far2"}}),
             clientRecord(3, "bob", "members")});
        manager = std::make_unique<MediaRemoteStreamsManager>();
        control = std::make_unique<ManagerControl>(manager.get());
        manager->powerOn(test::connection());
    }
    void TearDown() override {
        control.reset();
        manager.reset();
        room.reset();
        IncomingStream::setFactory({});
        test::tearDownModel();
        mixer.reset();
    }

    void push(int scope, const QString& type, int sender, int receiver, const QVariant& body = {}) {
        ServerEventsManager::getInstance()->receiveEvent(QVariantMap{
            {"scope", scope}, {"type", type}, {"sender", sender}, {"receiver", receiver}, {"body", body}});
    }
    /// Advances time second by second, the server answering the keep-alive pings.
    void tick(qint64 ms) {
        for (qint64 done = 0; done < ms; done += 1000) {
            clock.advance(std::min<qint64>(1000, ms - done));
            for (const auto& c : test::connection()->sent("ping"))
                if (c.onResult)
                    c.onResult({});
        }
    }
    static QSharedPointer<ChatClient> client(int id) { return ChatClient::getById(id); }
    RemoteMediaNetStream* stream(int id) {
        return manager->hasPublicStream(client(id)) ? manager->getPublicStream(client(id)) : nullptr;
    }
    FakeIncomingStream* underlying(int id) {
        RemoteMediaNetStream* s = stream(id);
        return s ? static_cast<FakeIncomingStream*>(s->netStream()) : nullptr;
    }
    QStringList playedNames() const {
        QStringList out;
        for (const auto& s : streams)
            if (s)
                out += s->played;
        return out;
    }

    ManualTimeSource clock;
    /// Set by a test whose streams need players.
    std::unique_ptr<media::AudioMixer> mixer;
    QSharedPointer<ChatRoom> room;
    std::unique_ptr<MediaRemoteStreamsManager> manager;
    std::unique_ptr<ManagerControl> control;
    QList<QPointer<FakeIncomingStream>> streams;
};

} // namespace

TEST_F(RemoteStreamsTest, RoomSwitchPlaysMembersWithMediaAndDisposesTheOldOnes) {
    manager->playChatClients(room->chatClients());
    EXPECT_EQ(playedNames(), QStringList{"brivo-far2"});
    EXPECT_FALSE(manager->hasPublicStream(client(3)));
    EXPECT_EQ(manager->getPublicStream(client(1)), nullptr); // never the local user
    RemoteMediaNetStream* old = stream(2);
    old->mute(true);
    EXPECT_TRUE(underlying(2)->audioMuted);

    manager->playChatClients(room->chatClients()); // the next room, paused streams included
    EXPECT_TRUE(old->isDisposed());
    ASSERT_TRUE(stream(2));
    EXPECT_NE(stream(2), old);
    EXPECT_FALSE(stream(2)->isMuted()); // pauses do not carry over
    EXPECT_EQ(playedNames(), QStringList({"brivo-far2", "brivo-far2"}));
}

TEST_F(RemoteStreamsTest, RoomEventsStartAndEndStreams) {
    using E = ServerEvent;
    // Entering with the microphone on but no far id: not played; his turn-on with one plays him.
    push(2, E::NOTIFICATION_USER_ENTER_ROOM, 4, 10,
         clientRecord(4, "cy", "members", {{"audio", 1}, {"cirrus", ""}, {"room_id", 10}}));
    ASSERT_TRUE(client(4));
    EXPECT_FALSE(manager->hasPublicStream(client(4)));
    push(1, E::NOTIFICATION_MIC_TURN_ON, 4, 10, "far4");
    EXPECT_EQ(playedNames(), QStringList{"brivo-far4"});
    // A camera of another room plays nothing.
    push(1, E::NOTIFICATION_CAMERA_TURN_ON, 3, 11, "far3");
    EXPECT_FALSE(manager->hasPublicStream(client(3)));

    // Ann has both on: the microphone off keeps her, the camera off as well ends her stream.
    push(1, E::NOTIFICATION_CAMERA_TURN_ON, 2, 10, "far2");
    ASSERT_TRUE(stream(2));
    push(1, E::NOTIFICATION_MIC_TURN_OFF, 2, 10);
    EXPECT_TRUE(stream(2));
    RemoteMediaNetStream* ann = stream(2);
    push(1, E::NOTIFICATION_CAMERA_TURN_OFF, 2, 10);
    EXPECT_TRUE(ann->isDisposed());
    EXPECT_FALSE(manager->hasPublicStream(client(2)));

    EXPECT_TRUE(ann->isDeparted());

    // Kicked by a moderator (body with "clientId"), leaving, and banned (body the id) are gone for
    // good; a time-out may be a cut connection, so his windows wait for him.
    struct Case {
        QString type;
        int sender;
        QVariant body;
        bool departed;
    };
    const Case cases[] = {
        {E::NOTIFICATION_USER_KICKED, 2, QVariantMap{{"clientId", 4}}, true},
        {E::NOTIFICATION_USER_LEAVE_ROOM, 4, {}, true},
        {E::NOTIFICATION_USER_BANNED, 2, 4, true},
        {E::NOTIFICATION_USER_TIMED_OUT, 4, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        push(2, E::NOTIFICATION_USER_ENTER_ROOM, 4, 10,
             clientRecord(4, "cy", "members", {{"audio", 1}, {"cirrus", "far4"}, {"room_id", 10}}));
        RemoteMediaNetStream* s = manager->getPublicStream(client(4));
        s->play();
        push(1, c.type, c.sender, 10, c.body);
        EXPECT_TRUE(s->isDisposed());
        EXPECT_EQ(s->isDeparted(), c.departed);
    }
}

// Muting silences the sound and nothing else: the picture of a muted user goes on.
TEST_F(RemoteStreamsTest, MuteRules) {
    RemoteMediaNetStream* ann = manager->getPublicStream(client(2));
    ann->mute(false); // no underlying stream yet: plays
    EXPECT_EQ(playedNames(), QStringList{"brivo-far2"});
    EXPECT_FALSE(underlying(2)->audioMuted);

    // Mute all: public streams play without sound, a private one with it.
    Options::getInstance()->setIsMuted(true);
    ann->play();
    ASSERT_TRUE(ann->netStream());
    EXPECT_TRUE(underlying(2)->audioMuted);
    RemoteMediaNetStream* call = manager->createPrivateRemoteMediaStream(client(2));
    call->play();
    EXPECT_FALSE(static_cast<FakeIncomingStream*>(call->netStream())->audioMuted);
    // A member entering meanwhile plays, silent.
    push(2, ServerEvent::NOTIFICATION_USER_ENTER_ROOM, 5, 10,
         clientRecord(5, "dee", "members", {{"video", 1}, {"cirrus", "far5"}, {"room_id", 10}}));
    ASSERT_TRUE(underlying(5));
    EXPECT_TRUE(underlying(5)->audioMuted);
    Options::getInstance()->setIsMuted(false);

    // One user muted: his sound only, kept through power-on; nothing was ever paused.
    ann->play();
    client(2)->toggleMute();
    EXPECT_TRUE(client(2)->isPaused());
    EXPECT_TRUE(underlying(2)->audioMuted);
    const int before = int(playedNames().size());
    manager->powerOn(test::connection());
    EXPECT_EQ(playedNames().mid(before).size(), 3);
    EXPECT_TRUE(client(2)->isPaused());
    EXPECT_TRUE(underlying(2)->audioMuted);
    EXPECT_TRUE(underlying(2)->pauses.isEmpty());
    // Power-off disposes everything.
    manager->powerOff();
    EXPECT_TRUE(ann->isDisposed());
    EXPECT_TRUE(call->isDisposed());
}

// A turn-on of a stream already playing under that name leaves it alone (the microphone and the
// camera share it); a republish under a new name moves the player to it.
TEST_F(RemoteStreamsTest, SecondTurnOnKeepsThePictureAndARepublishIsFollowed) {
    using E = ServerEvent;
    manager->playChatClients(room->chatClients());
    RemoteMediaNetStream* ann = stream(2);
    IncomingStream* first = ann->netStream();
    for (int i = 0; i < 3; ++i) {
        push(1, E::NOTIFICATION_MIC_TURN_OFF, 2, 10);
        push(1, E::NOTIFICATION_MIC_TURN_ON, 2, 10, "far2");
    }
    EXPECT_EQ(ann->netStream(), first);
    EXPECT_EQ(playedNames(), QStringList{"brivo-far2"});

    push(1, E::NOTIFICATION_USER_STREAM_REPUBLISH, 2, 10, R"({"prevId":"far2","nearId":"far2b"})");
    EXPECT_EQ(stream(2), ann);
    EXPECT_EQ(playedNames(), QStringList({"brivo-far2", "brivo-far2b"}));
    // A stale notice (not the name he has) changes nothing.
    push(1, E::NOTIFICATION_USER_STREAM_REPUBLISH, 2, 10, R"({"prevId":"far2","nearId":"far2c"})");
    EXPECT_EQ(client(2)->farId(), "far2b");
    EXPECT_EQ(playedNames().size(), 2);
}

TEST_F(RemoteStreamsTest, ServerStatusCodes) {
    manager->playChatClients(room->chatClients());
    RemoteMediaNetStream* ann = stream(2);
    underlying(2)->status("NetStream.Play.Start");
    underlying(2)->status("NetStream.Pause.Notify"); // the server paused it: play again
    EXPECT_EQ(playedNames().size(), 2);
    ann->mute(true);
    underlying(2)->status("NetStream.Pause.Notify"); // the user did
    EXPECT_EQ(playedNames().size(), 2);
    ann->mute(false);
    QSignalSpy changed(ann, &RemoteMediaNetStream::netStreamChanged);
    underlying(2)->status("NetStream.Play.UnpublishNotify");
    EXPECT_TRUE(ann->isDisposed());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(manager->hasPublicStream(client(2)));
    // A turn-on after that makes a new one.
    push(1, ServerEvent::NOTIFICATION_MIC_TURN_ON, 2, 10, "far2b");
    ASSERT_TRUE(stream(2));
    EXPECT_NE(stream(2), ann);
    EXPECT_EQ(playedNames().last(), "brivo-far2b");
}

TEST_F(RemoteStreamsTest, StallCheckRestartsAfterFourStalledTicksWhileSpeaking) {
    manager->playChatClients(room->chatClients());
    RemoteMediaNetStream* ann = stream(2);
    client(2)->setIsSpeak(true);
    underlying(2)->mediaTime = 1.0;
    tick(1000); // moved from 0
    tick(3000); // three stalled ticks
    EXPECT_EQ(ann->stallCount(), 3);
    underlying(2)->mediaTime = 1.5;
    tick(1000); // moving again resets the count
    EXPECT_EQ(ann->stallCount(), 0);
    EXPECT_EQ(playedNames().size(), 1);
    tick(4000); // four stalled ticks: restart
    EXPECT_EQ(playedNames().size(), 2);
    EXPECT_EQ(ann->stallCount(), 0);
    tick(4000); // the new stream is stuck at 0 (the last seen time was 1.5, so one tick moves)
    tick(1000);
    EXPECT_EQ(playedNames().size(), 3); // keeps restarting every four seconds

    // Not speaking but the camera on: a picture that stops is noticed, shown, and restarted.
    client(2)->setIsSpeak(false);
    QSignalSpy stalled(ann, &RemoteMediaNetStream::stalledChanged);
    underlying(2)->mediaTime = 3.0;
    tick(1000);
    EXPECT_FALSE(ann->isStalled());
    tick(1000);
    EXPECT_TRUE(ann->isStalled());
    tick(3000);
    EXPECT_EQ(playedNames().size(), 4);

    // Neither speaking nor camera: no check at all.
    client(2)->setVideo(false);
    tick(10000);
    EXPECT_EQ(playedNames().size(), 4);
    EXPECT_FALSE(ann->isStalled());
}

// The registry shows one view per title; the close controls ask for removal and a view can come
// back under the same title once removed.
TEST_F(RemoteStreamsTest, VideoViewsOnePerTitle) {
    auto* videos = RemoteVideoManager::getInstance();
    QSignalSpy added(videos, &RemoteVideoManager::newVideo);
    QSignalSpy removal(videos, &RemoteVideoManager::removeVideoRequested);
    auto* first = new VideoView;
    first->setTitle("Own camera");
    auto* second = new VideoView;
    second->setTitle("Own camera");
    EXPECT_TRUE(videos->addNewVideo(first));
    EXPECT_FALSE(videos->addNewVideo(second));
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), "Own camera");
    EXPECT_EQ(videos->getVideo("Own camera"), first);

    first->close();
    ASSERT_EQ(removal.count(), 1);
    EXPECT_EQ(removal.at(0).at(0).toString(), "Own camera");
    EXPECT_EQ(videos->getVideo("Own camera"), first) << "the shell removes it";
    videos->removeVideo("Own camera");
    EXPECT_EQ(videos->getVideo("Own camera"), nullptr);
    auto* again = new VideoView;
    again->setTitle("Own camera");
    EXPECT_TRUE(videos->addNewVideo(again));
    EXPECT_EQ(added.count(), 2);
}

// Upright: turned by 90 degrees; on its side: not turned. The centre follows the pointer.
TEST_F(RemoteStreamsTest, VideoViewOrientationAndMoving) {
    VideoView view;
    EXPECT_EQ(view.videoRotation(), 90);
    const struct {
        Qt::ScreenOrientation orientation;
        int rotation;
    } cases[] = {{Qt::LandscapeOrientation, 0},
                 {Qt::PortraitOrientation, 90},
                 {Qt::InvertedLandscapeOrientation, 0},
                 {Qt::InvertedPortraitOrientation, 90},
                 {Qt::PrimaryOrientation, 90}};
    for (const auto& c : cases) {
        view.setDeviceOrientation(c.orientation);
        EXPECT_EQ(view.videoRotation(), c.rotation) << c.orientation;
    }
    EXPECT_EQ(view.moveOffset(QPointF(80, 10), 100, 100), QPointF(30, -40));
    view.close();
    view.setDeviceOrientation(Qt::LandscapeOrientation); // no longer followed
    EXPECT_EQ(view.videoRotation(), 90);
}

// A tap on a webcam icon the who-may decision allows posts the watch notice and opens a view of
// the user's stream under his nickname, once; without a stream only the notice goes out.
TEST_F(RemoteStreamsTest, WatchingAWebcamOpensOneView) {
    auto* videos = RemoteVideoManager::getInstance();
    QSignalSpy added(videos, &RemoteVideoManager::newVideo);
    UsersOnlineRenderer row;
    row.setData(client(3).data()); // bob: no stream
    row.webcamTapped();
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(test::connection()->sent("DataService.postEvent").size(), 1);

    manager->playChatClients(room->chatClients());
    row.setData(client(2).data());
    row.webcamTapped();
    row.webcamTapped();
    EXPECT_EQ(test::connection()->sent("DataService.postEvent").size(), 3);
    ASSERT_EQ(added.count(), 1);
    VideoView* view = videos->getVideo(client(2)->nicknameCensored());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->hasSource());
    EXPECT_EQ(view->chatClient(), client(2));
}

// A window follows its user's stream: through a restart, through a time-out and his return under
// a new far id; it says he left and closes when he is gone for good, or not back in time.
TEST_F(RemoteStreamsTest, VideoViewFollowsRestartsAndReturnsAndClosesWhenTheUserLeft) {
    using E = ServerEvent;
    auto* videos = RemoteVideoManager::getInstance();
    QSignalSpy removal(videos, &RemoteVideoManager::removeVideoRequested);
    manager->playChatClients(room->chatClients());
    VideoView view;
    view.setTitle("ann");
    view.setNetStream(stream(2));
    EXPECT_EQ(view.shownStream(), underlying(2));
    QSignalSpy paused(&view, &VideoView::pausedChanged);

    stream(2)->play(); // a restart
    EXPECT_EQ(view.shownStream(), underlying(2));
    tick(2000); // no picture: paused
    EXPECT_TRUE(view.isPaused());
    underlying(2)->mediaTime = 1;
    tick(1000);
    EXPECT_FALSE(view.isPaused());
    EXPECT_EQ(paused.count(), 2);

    push(2, E::NOTIFICATION_USER_TIMED_OUT, 2, 10);
    EXPECT_TRUE(view.hasLeft());
    EXPECT_EQ(view.shownStream(), nullptr);
    EXPECT_EQ(removal.count(), 0);
    push(2, E::NOTIFICATION_USER_ENTER_ROOM, 2, 10, clientRecord(2, "ann", "members", {{"room_id", 10}}));
    push(1, E::NOTIFICATION_CAMERA_TURN_ON, 2, 10, "far2b");
    tick(1000);
    EXPECT_FALSE(view.hasLeft());
    ASSERT_TRUE(underlying(2));
    EXPECT_EQ(view.shownStream(), underlying(2));
    EXPECT_EQ(playedNames().last(), "brivo-far2b");

    push(2, E::NOTIFICATION_USER_LEAVE_ROOM, 2, 10);
    EXPECT_TRUE(view.hasLeft());
    ASSERT_EQ(removal.count(), 1);
    EXPECT_EQ(removal.at(0).at(0).toString(), "ann");

    // Not back within the wait: closed as well.
    push(2, E::NOTIFICATION_USER_ENTER_ROOM, 4, 10,
         clientRecord(4, "cy", "members", {{"video", 1}, {"cirrus", "far4"}, {"room_id", 10}}));
    VideoView cy;
    cy.setTitle("cy");
    cy.setNetStream(stream(4));
    push(2, E::NOTIFICATION_USER_TIMED_OUT, 4, 10);
    tick(VideoView::kReturnWaitMs - 1000);
    EXPECT_EQ(removal.count(), 1);
    tick(1000);
    EXPECT_EQ(removal.count(), 2);
}

// A user's own volume reaches his streams, public and private, before and while they play, and
// comes back from the disk in a later session; the row offers it for remote users only.
TEST_F(RemoteStreamsTest, UserVolumeIsStoredAndAppliedToThatUsersStreams) {
    mixer = std::make_unique<media::AudioMixer>(media::AudioMixer::Output::Manual);
    auto* volumes = UserVolumes::getInstance();
    volumes->setPercent(2, 150);
    manager->playChatClients(room->chatClients());
    ASSERT_TRUE(underlying(2) && underlying(2)->player());
    EXPECT_DOUBLE_EQ(underlying(2)->player()->volume(), 1.5);
    RemoteMediaNetStream* call = manager->createPrivateRemoteMediaStream(client(2));
    call->play();
    auto* callStream = static_cast<FakeIncomingStream*>(call->netStream());

    UsersOnlineRenderer row;
    row.setData(client(2).data());
    EXPECT_TRUE(row.volumeAdjustable());
    EXPECT_EQ(row.volume(), 150);
    QSignalSpy rowChanged(&row, &UsersOnlineRenderer::volumeChanged);
    row.setVolume(40);
    EXPECT_EQ(rowChanged.count(), 1);
    EXPECT_DOUBLE_EQ(underlying(2)->player()->volume(), 0.4);
    EXPECT_DOUBLE_EQ(callStream->player()->volume(), 0.4);
    // A restart keeps it.
    stream(2)->play();
    EXPECT_DOUBLE_EQ(underlying(2)->player()->volume(), 0.4);

    // Out of range values are clamped; another user is untouched.
    volumes->setPercent(2, 250);
    EXPECT_EQ(row.volume(), 200);
    volumes->setPercent(2, -5);
    EXPECT_EQ(row.volume(), 0);
    EXPECT_EQ(volumes->percent(3), 100);

    // The local user's own row offers nothing and changes nothing.
    UsersOnlineRenderer own;
    own.setData(client(1).data());
    EXPECT_FALSE(own.volumeAdjustable());
    own.setVolume(50);
    EXPECT_EQ(volumes->percent(1), 100);

    // Written through: a new session reads it back; a damaged value counts as 100 %.
    LocalPreferenceStore::resetAll();
    EXPECT_EQ(volumes->percent(2), 0);
    auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT);
    store->setValue(UserVolumes::key(3), QStringLiteral("loud"));
    EXPECT_EQ(volumes->percent(3), 100);
    volumes->setPercent(2, 100);
    EXPECT_FALSE(store->contains(UserVolumes::key(2)));
}

// The room screen's media controls and what each one calls.
TEST_F(RemoteStreamsTest, RoomMediaControls) {
    qputenv("BRIVO_NO_CAPTURE_DEVICES", "1");
    Options::getInstance()->setAllOptions(QVariantMap{{"voice", "1"}, {"video", "0"}});
    ChatViewMediaControls controls;
    controls.createWebcamArea();
    EXPECT_TRUE(controls.audioAvailable());
    EXPECT_FALSE(controls.videoAvailable());
    EXPECT_EQ(controls.title(), "My Mic");
    EXPECT_TRUE(controls.availableCameras().contains("Test pattern"));
    EXPECT_TRUE(controls.availableMics().contains("Test tone"));
    auto sent = [](const char* method) {
        return test::connection()->sent(method).size();
    };

    // The microphone switch tells the server at once, besides what opening public audio does.
    controls.toggleVoice(true);
    EXPECT_GE(sent("ChatClientService.turnOnMic"), 1);
    // Hands-free on: speaking starts as soon as public audio is open.
    controls.toggleHandsfree(true);
    const auto speaks = sent("ChatClientService.startSpeak");
    emit MediaManager::getInstance()->publicAudioOpened();
    EXPECT_TRUE(controls.audioEnabled());
    EXPECT_EQ(sent("ChatClientService.startSpeak"), speaks + 1);
    // Push-to-talk follows the finger.
    controls.talkReleased();
    EXPECT_TRUE(controls.talking()) << "hands-free still speaks";
    // A ban of the local user's audio turns hands-free off and closes the controls; its expiry
    // enables nothing.
    push(0, ServerEvent::NOTIFICATION_USER_BANNED_AUDIO, 2, 1, 1);
    EXPECT_FALSE(controls.audioHandsfree());
    EXPECT_FALSE(controls.audioEnabled());
    push(0, ServerEvent::NOTIFICATION_USER_BANNED_AUDIO_EXPIRED, 2, 1);
    EXPECT_FALSE(controls.audioEnabled());

    // Mute all pauses the members' streams; unmute all lifts it. (Opening public audio made the
    // stream manager, which now answers the model's stream queries.)
    MediaStreamManager::getInstance()->setChatClients(room->chatClients());
    controls.muteAll();
    EXPECT_TRUE(Options::getInstance()->isMuted());
    EXPECT_TRUE(client(2)->isPaused());
    controls.unmuteAll();
    EXPECT_FALSE(Options::getInstance()->isMuted());
    EXPECT_FALSE(client(2)->isPaused());

    // Settings: the slider acts at once; cancel stores nothing, save stores the four values.
    auto* store = LocalPreferenceStore::getStore("tesk_chat");
    const QVariant storedBefore = store->value("speakerLevel");
    controls.openSettings();
    EXPECT_EQ(controls.state(), "settings");
    controls.setSpeakerLevel(7);
    EXPECT_DOUBLE_EQ(OutputVolume::getInstance()->volume(), 0.7);
    controls.cancel();
    EXPECT_EQ(controls.state(), "camera");
    EXPECT_EQ(store->value("speakerLevel"), storedBefore);
    controls.openSettings();
    EXPECT_EQ(controls.speakerLevel(), 7);
    controls.setMicLevel(3);
    controls.save();
    EXPECT_DOUBLE_EQ(store->value("speakerLevel").toDouble(), 0.7);
    EXPECT_DOUBLE_EQ(store->value("micLevel").toDouble(), 0.3);
    EXPECT_TRUE(store->contains("camIndex"));
    EXPECT_TRUE(store->contains("micIndex"));
    qunsetenv("BRIVO_NO_CAPTURE_DEVICES");
}

// The processing switches of the devices panel: on by default, acting at once on the microphone,
// kept across a change of microphone, stored with the rest on save; the call panel's mute.
TEST_F(RemoteStreamsTest, ProcessingSwitchesAndCallMute) {
    qputenv("BRIVO_NO_CAPTURE_DEVICES", "1");
    auto* store = LocalPreferenceStore::getStore("tesk_chat");
    store->remove(AudioProcessingPreferences::kNoiseSuppression);
    ChatViewMediaControls controls;
    controls.openSettings();
    AudioLevels* audio = controls.audio();
    audio->poll();
    EXPECT_TRUE(audio->echoCancellation() && audio->noiseSuppression() && audio->automaticGain() &&
                audio->voiceActivity());
    QSignalSpy switched(audio, &AudioLevels::processingChanged);
    audio->setNoiseSuppression(false);
    EXPECT_EQ(switched.count(), 1);
    EXPECT_FALSE(MicrophoneManager::getInstance()->currentMicrophone()->processing()->noiseSuppression());
    controls.selectMicrophone(int(controls.availableMics().indexOf("Test tone")));
    audio->poll();
    EXPECT_FALSE(audio->noiseSuppression()) << "the new microphone keeps what the panel shows";
    EXPECT_TRUE(audio->echoCancellation());
    controls.save();
    EXPECT_EQ(store->value(AudioProcessingPreferences::kNoiseSuppression), QVariant(false));
    const media::AudioProcessingSettings loaded = AudioProcessingPreferences::load();
    EXPECT_FALSE(loaded.noiseSuppression);
    EXPECT_TRUE(loaded.echoCancellation && loaded.automaticGain && loaded.voiceActivity);

    // Mute in a call sends silence; the call's end lifts it.
    CallDisplay call;
    call.setCurrentState("inProgress");
    call.toggleMute();
    EXPECT_TRUE(call.microphoneMuted());
    EXPECT_TRUE(MicrophoneManager::getInstance()->currentMicrophone()->processing()->muted());
    call.setCurrentState("disabled");
    EXPECT_FALSE(call.microphoneMuted());
    store->remove(AudioProcessingPreferences::kNoiseSuppression);
    qunsetenv("BRIVO_NO_CAPTURE_DEVICES");
}

// A camera plugged in while the room screen shows appears in its list; the chosen one keeps its
// place by name, and one unplugged leaves the list.
TEST_F(RemoteStreamsTest, DeviceListsFollowHotPlugging) {
    auto* devices = media::MediaDevices::instance();
    media::MediaDevices::SystemLists lists;
    devices->setSystemLister([&] { return lists; });
    ChatViewMediaControls controls;
    EXPECT_EQ(controls.availableCameras(), QStringList{"Test pattern"});
    QSignalSpy changed(&controls, &ChatViewMediaControls::availableDevicesChanged);
    lists.cameras = {{"USB camera", "usb1"}};
    devices->refresh();
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(controls.availableCameras(), QStringList({"USB camera", "Test pattern"}));
    EXPECT_EQ(controls.availableCameras().value(controls.selectedCamIndex()), "Test pattern");
    controls.selectCamera(0);
    lists.cameras.clear();
    devices->refresh();
    EXPECT_EQ(controls.availableCameras(), QStringList{"Test pattern"});
    EXPECT_EQ(controls.selectedCamIndex(), 0);
    devices->setSystemLister({});
}

// Another user's speaking sign comes from his decoded sound: on while his voice stands out of
// his sound's floor, off once nothing more arrives (the hold) and as soon as his stream closes.
TEST_F(RemoteStreamsTest, OthersSpeakingFollowsTheirDecodedSound) {
    mixer = std::make_unique<media::AudioMixer>(media::AudioMixer::Output::Manual);
    manager->playChatClients(room->chatClients());
    ASSERT_TRUE(underlying(2) && underlying(2)->player());
    media::AudioEncoderSettings settings;
    settings.codec = media::AudioCodec::Speex;
    settings.sampleRate = 16000;
    settings.quality = 8;
    media::AudioEncoder encoder(settings);
    ASSERT_TRUE(encoder.open());
    quint32 ts = 0;
    auto send = [&](int ms, int amplitude) {
        std::vector<int16_t> pcm(size_t(ms) * 16);
        for (size_t i = 0; i < pcm.size(); ++i) // a vowel-like buzz, or near-silence
            pcm[i] =
                int16_t(amplitude * std::sin(2 * M_PI * 180 * double(i) / 16000) * (i % 89 < 60 ? 1 : 0.3) +
                        (i % 7) - 3);
        for (const media::EncodedAudio& a : encoder.encode(pcm.data(), int(pcm.size()), ts))
            underlying(2)->player()->pushAudio(quint32(a.captureMs),
                                               media::FlvPayloadWriter::audio(settings.codec, 16000, a.data));
        ts += quint32(ms);
    };
    send(400, 0);
    QTest::qWait(100);
    EXPECT_FALSE(client(2)->speaking()) << "his room's floor is no voice";
    send(600, 8000);
    QTRY_VERIFY_WITH_TIMEOUT(client(2)->speaking(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!client(2)->speaking(), 3000); // nothing more arrives
    send(600, 8000);
    QTRY_VERIFY_WITH_TIMEOUT(client(2)->speaking(), 3000);
    stream(2)->close();
    EXPECT_FALSE(client(2)->speaking());
}

// The microphone mark of a muted user shows him muted, also while he speaks; mute all as well.
TEST_F(RemoteStreamsTest, MicrophoneMarkShowsAMutedSpeaker) {
    manager->playChatClients(room->chatClients());
    OnlineUserMicrophone mark;
    mark.setChatClient(client(2).data());
    client(2)->setIsSpeak(true);
    EXPECT_EQ(mark.state(), "micSpeak");
    QSignalSpy changed(&mark, &OnlineUserMicrophone::stateChanged);
    client(2)->mute();
    EXPECT_EQ(mark.state(), "micOff");
    client(2)->unmute();
    EXPECT_EQ(mark.state(), "micSpeak");
    Options::getInstance()->setIsMuted(true);
    EXPECT_EQ(mark.state(), "micOff");
    Options::getInstance()->setIsMuted(false);
    EXPECT_GE(changed.count(), 4);
}
