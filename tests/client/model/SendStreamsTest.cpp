/*
 * Exercises the sending side of the client's media model with no network: each test acts on the
 * managers and checks what reached two fakes. New underlying streams come from the installed
 * factory as FakeOutgoingStream objects, which log attach and publish calls, while service calls
 * are recorded by test::connection(). A typical path runs from a manager through a
 * SendMediaNetStream to the fake, then back as a status code or an answered call that releases the
 * next step. The factory has to be installed before connected() is emitted, because connecting is
 * what gives a send stream its underlying stream.
 */
#include "ModelTestSupport.h"

#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/CameraManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/MediaManager.h"
#include "chat/client/managers/MicrophoneManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatRoom.h"
#include "media/Camera.h"
#include "media/MediaDevices.h"
#include "media/Microphone.h"
#include "mediastream/PublishCodecs.h"
#include "mediastream/managers/MediaSendStreamManager.h"
#include "mediastream/managers/MediaStreamManager.h"
#include "mediastream/streams/OutgoingStream.h"
#include "mediastream/streams/SendMediaNetStream.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brivo;
using test::clientRecord;

namespace {

/// An underlying outgoing stream without sockets; the test plays the server.
class FakeOutgoingStream : public OutgoingStream {
public:
    using OutgoingStream::OutgoingStream;
    // A null device is logged as well, so a detach leaves its own entry and the order of attach,
    // detach and publish can be compared as one list.
    void attachCamera(media::Camera* c) override { log.append(c ? "camera " + c->name() : "camera none"); }
    void attachMicrophone(media::Microphone* m) override {
        log.append(m ? "microphone " + m->name() : "microphone none");
    }
    void publish(const QString& name, const QString& type) override {
        log.append("publish " + name + " " + type);
    }
    // Closing adds nothing to the log and emits no status. Tests read the flag, even after the
    // SendMediaNetStream has let go of this object.
    void close() override { closed = true; }
    // With a direct connection the handlers have finished when this returns, so a test can assert
    // on their effects in the next statement.
    void status(const QString& code) { emit netStatus(code); }

    QStringList log;
    bool closed = false;
};

// The local user "me" (1) is in room 10 with "ann" (2) and the partner "pat" (42).
class SendStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the first manager is touched and removed again in TearDown, so the setting
        // does not reach other tests in the same process.
        qputenv("BRIVO_NO_CAPTURE_DEVICES", "1");
        test::resetModel();
        LocalPreferenceStore::setStorageDirectory(m_dir.path());
        // Without a connection the factory yields null, leaving a send stream with nothing
        // underneath. The parent owns the new fake; `streams` only observes it. The lambda
        // captures the fixture, so it must not outlive the test.
        OutgoingStream::setFactory([this](CommandConnection* c, QObject* parent) -> OutgoingStream* {
            if (!c)
                return nullptr;
            auto* s = new FakeOutgoingStream(parent);
            streams.append(s);
            return s;
        });
        // The same id as "me" in the client list below, and the id the microphone ban has to carry
        // to affect this user.
        Options::getInstance()->setUserId(1);
        Options::getInstance()->setAccessToken("tok");
        Options::getInstance()->setAllOptions(QVariantMap{});
        LoginManager::getInstance()->setLogged(true);
        RoomsManager::getInstance()->setRooms(QVariantList{QVariantMap{{"id", 10}, {"name", "Lobby"}}});
        room = ChatRoom::getById(10);
        RoomsManager::getInstance()->setCurrentRoom(room);
        room->setChatClients({clientRecord(1, "me"), clientRecord(2, "ann"), clientRecord(42, "pat")});
        manager = MediaStreamManager::getInstance();
        // Comes last, so every test starts just after a first connection, with the public stream
        // set up.
        connected();
    }
    void TearDown() override {
        // Drops the fixture's share of the room first, so it does not keep the room alive past the
        // model's teardown.
        room.reset();
        // Replaces the lambda that holds `this`; a stream created later would otherwise append to
        // a destroyed fixture.
        OutgoingStream::setFactory({});
        test::tearDownModel();
        qunsetenv("BRIVO_NO_CAPTURE_DEVICES");
    }

    void connected() { emit Red5CommandNetConnectionManager::getInstance()->connected(); }
    void disconnected() { emit Red5CommandNetConnectionManager::getInstance()->disconnected(); }
    SendMediaNetStream* publicStream() const { return manager->sendStreams()->publicStream(); }
    // The cast holds because the installed factory creates nothing but FakeOutgoingStream. The
    // result is null both for a null `s` and for a stream that has no underlying one, for example
    // while disconnected.
    static FakeOutgoingStream* underlying(SendMediaNetStream* s) {
        return s ? static_cast<FakeOutgoingStream*>(s->netStream()) : nullptr;
    }
    QList<test::FakeCommandConnection::Call> sent(const QString& method) const {
        return test::connection()->sent(method);
    }
    /// Answers the last call of `method`.
    void answer(const QString& method, const QVariant& result = true) {
        const auto calls = sent(method);
        // A fatal assertion returns from this helper only, so the calling test continues even when
        // no such call was sent.
        ASSERT_FALSE(calls.isEmpty()) << method.toStdString();
        // A call sent without a result handler is passed over. `calls` is a separate list, so the
        // handler may send further calls while it runs.
        if (calls.last().onResult)
            calls.last().onResult(result);
    }
    static QSharedPointer<ChatClient> local() { return ChatClient::getLocalChatClient(); }

    // Each test gets its own fixture and therefore an empty directory, so stored preferences
    // cannot carry over between tests.
    QTemporaryDir m_dir;
    QSharedPointer<ChatRoom> room;
    MediaStreamManager* manager = nullptr;
    // An entry turns null when its fake is deleted but stays in the list, so the size counts every
    // fake made so far.
    QList<QPointer<FakeOutgoingStream>> streams;
};

} // namespace

TEST_F(SendStreamsTest, FirstConnectionSetsUpWithoutPublishingAndTheFirstStartAnnouncesTheFarId) {
    SendMediaNetStream* s = publicStream();
    ASSERT_TRUE(underlying(s));
    EXPECT_EQ(s->nearId().size(), 36);
    EXPECT_TRUE(s->prevNearId().isEmpty());
    EXPECT_EQ(manager->nearId(), s->nearId());
    EXPECT_TRUE(underlying(s)->log.isEmpty()); // nothing to send: set up, not published

    // Shows that a second request does not queue behind the first: the publish is already under
    // way, so `b` runs immediately, and the callback that was waiting is lost even once the
    // confirmation arrives.
    int a = 0, b = 0;
    manager->publishPublicStream([&] { ++a; });
    EXPECT_EQ(underlying(s)->log, QStringList{"publish brivo-" + s->nearId() + " live"});
    manager->publishPublicStream([&] { ++b; }); // before the confirmation: runs at once
    EXPECT_EQ(b, 1);
    underlying(s)->status("NetStream.Publish.Start");
    EXPECT_EQ(a, 0); // the first callback never runs
    ASSERT_EQ(sent("ChatClientService.setFarId").size(), 1);
    // The service parameters travel as one list inside the first argument; the near id sits at
    // index 3.
    EXPECT_EQ(sent("ChatClientService.setFarId")[0].args.value(0).toList().value(3).toString(), s->nearId());
    // There is no previous id on a first connection, so the room has no change to be told about.
    EXPECT_TRUE(sent("DataService.postEvent").isEmpty());
}

TEST_F(SendStreamsTest, APublicationTheServerEndedIsPublishedAgain) {
    SendMediaNetStream* s = publicStream();
    manager->publishPublicStream({});
    underlying(s)->status("NetStream.Publish.Start");
    const QString name = "publish brivo-" + s->nearId() + " live";
    // Without anything attached it waits for the next switch.
    underlying(s)->status("NetStream.Unpublish.Success");
    EXPECT_EQ(underlying(s)->log, QStringList{name});
    manager->publishPublicStream({});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(underlying(s)->log, (QStringList{name, name}));
    // With a microphone it is published again at once, once per end.
    MicrophoneManager::getInstance()->startSpeak();
    underlying(s)->status("NetStream.Publish.Start");
    // Counting from here isolates the effect of a single end from the publishes already logged.
    const qsizetype before = underlying(s)->log.count(name);
    underlying(s)->status("NetStream.Unpublish.Success");
    EXPECT_EQ(underlying(s)->log.count(name), before + 1);
    // A refused name must not lead to another publish, or refusal and retry could repeat without
    // end.
    underlying(s)->status("NetStream.Publish.BadName");
    EXPECT_EQ(underlying(s)->log.count(name), before + 1);
}

// The stream holds one waiting callback. Attaching a device while the publish is unconfirmed
// clears it, so the later confirmation finds nothing to run and `ran` stays 0.
TEST_F(SendStreamsTest, AttachingWhileACallbackWaitsEmptiesTheSlot) {
    int ran = 0;
    manager->publishPublicStream([&] { ++ran; });
    EXPECT_TRUE(publicStream()->hasWaitingCallback());
    manager->sendPublicMicrophone(MicrophoneManager::getInstance()->microphone());
    EXPECT_FALSE(publicStream()->hasWaitingCallback());
    underlying(publicStream())->status("NetStream.Publish.Start");
    EXPECT_EQ(ran, 0);
}

TEST_F(SendStreamsTest, ReconnectionRepublishesUnderANewNameAndAnnouncesTheChange) {
    media::Microphone* mic = MicrophoneManager::getInstance()->microphone();
    manager->sendPublicMicrophone(mic);
    underlying(publicStream())->status("NetStream.Publish.Start");
    const QString first = publicStream()->nearId();

    // Losing the connection closes the fake and detaches it, but the SendMediaNetStream itself
    // survives with its near id, which becomes prevNearId on the next connection.
    disconnected();
    EXPECT_TRUE(streams.last()->closed);
    EXPECT_FALSE(publicStream()->netStream());
    manager->sendPublicMicrophone(mic); // remembered only
    int switchedOn = 0;
    manager->publishPublicStream([&] { ++switchedOn; }); // a switch turned on while away
    connected();
    const QString second = publicStream()->nearId();
    EXPECT_NE(second, first);
    EXPECT_EQ(publicStream()->prevNearId(), first);
    // The new fake starts with an empty log, so this is the complete sequence: the remembered
    // microphone goes on before the publish, and the two requests made while away lead to one
    // publish, not two.
    EXPECT_EQ(underlying(publicStream())->log,
              (QStringList{"microphone Test tone", "publish brivo-" + second + " live"}));
    underlying(publicStream())->status("NetStream.Publish.Start");
    EXPECT_EQ(switchedOn, 1) << "its callback waited for this publication";
    // The new id is told once the silent re-login has brought the user back into the room.
    EXPECT_EQ(sent("ChatClientService.setFarId").size(), 1);
    EXPECT_TRUE(sent("DataService.postEvent").isEmpty());
    // Emitting the signal directly stands for the return to the room. It releases both the second
    // setFarId and the event that links the old id to the new one.
    emit RoomsManager::getInstance()->firstRoom();
    EXPECT_EQ(sent("ChatClientService.setFarId").size(), 2);
    const auto posts = sent("DataService.postEvent");
    ASSERT_EQ(posts.size(), 1);
    const QVariantList v = posts[0].args.value(0).toList();
    EXPECT_EQ(v.value(1).toInt(), 1); // room scope
    EXPECT_EQ(v.value(2).toString(), "notification.user.stream.republish");
    // Parsed before comparing, so the order of keys in the JSON text does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(v.value(3).toString().toUtf8()).toVariant().toMap(),
              (QVariantMap{{"prevId", first}, {"nearId", second}}));
    // The last two values name the local user, 1, and the room, 10.
    EXPECT_EQ(v.value(4).toInt(), 1);
    EXPECT_EQ(v.value(5).toInt(), 10);
}

TEST_F(SendStreamsTest, PrivateStreamsAreNamedForThePartnerAndDeletedOnce) {
    auto pat = ChatClient::getById(42);
    auto ann = ChatClient::getById(2);
    SendMediaNetStream* toPat = manager->createPrivateSendStream(pat);
    SendMediaNetStream* toAnn = manager->createPrivateSendStream(ann);
    // The partner's id is appended to the public naming pattern, so a near id X gives "brivo-X-42"
    // for pat.
    EXPECT_EQ(toPat->streamName(), "brivo-" + toPat->nearId() + "-42");
    toPat->sendMicrophone(MicrophoneManager::getInstance()->microphone());
    EXPECT_EQ(underlying(toPat)->log.last(), "publish " + toPat->streamName() + " live");
    underlying(toPat)->status("NetStream.Publish.Start");
    EXPECT_TRUE(sent("ChatClientService.setFarId").isEmpty()); // only the public stream's id is the far id

    manager->deletePrivateSendStream(toPat);
    // The repeated call gets a stream that has already left the list and must change nothing,
    // leaving toAnn as the one entry.
    manager->deletePrivateSendStream(toPat);
    EXPECT_EQ(manager->sendStreams()->privateStreams(), QList<SendMediaNetStream*>{toAnn});
}

TEST_F(SendStreamsTest, MicrophoneBanClosesThePublicStreamUntilTheNextConnection) {
    auto push = [](const QString& type, const QVariant& body) {
        ServerEventsManager::getInstance()->receiveEvent(
            QVariantMap{{"scope", 1}, {"type", type}, {"sender", 2}, {"receiver", 10}, {"body", body}});
    };
    // The body carries the id of the banned user: 42 leaves the local public stream open, 1 closes
    // it.
    push("notification.user.banned_audio", 42); // somebody else
    ASSERT_TRUE(publicStream()->netStream());
    push("notification.user.banned_audio", 1);
    EXPECT_FALSE(publicStream()->netStream());
    // The factory records each fake it makes, so an unchanged count proves that speaking did not
    // quietly create a new underlying stream.
    const int made = int(streams.size());
    MicrophoneManager::getInstance()->startSpeak();
    EXPECT_EQ(streams.size(), made); // nothing attached anywhere
    // The microphone is still remembered on the send stream, which is how the next connection can
    // attach it without another startSpeak().
    EXPECT_EQ(publicStream()->activeMicrophone(), MicrophoneManager::getInstance()->currentMicrophone());
    connected();
    EXPECT_EQ(underlying(publicStream())->log.first(), "microphone Test tone");
}

// Opening is a chain in which each link waits for the one before: publish, confirmation, audio
// flag and turnOnMic, answer, publicAudioOpened. Closing detaches the microphone at once, then
// goes through stopSpeak, its answer, the cleared flag and turnOffMic, and its answer, before
// publicAudioClosed.
TEST_F(SendStreamsTest, OpeningAndClosingPublicAudioRunInOrderAndWaitForAnswers) {
    QSignalSpy opened(MediaManager::getInstance(), &MediaManager::publicAudioOpened);
    QSignalSpy closed(MediaManager::getInstance(), &MediaManager::publicAudioClosed);
    MediaManager::getInstance()->openAudioPublic();
    EXPECT_TRUE(sent("ChatClientService.turnOnMic").isEmpty()); // waits for the publish
    underlying(publicStream())->status("NetStream.Publish.Start");
    EXPECT_TRUE(local()->audio());
    ASSERT_EQ(sent("ChatClientService.turnOnMic").size(), 1);
    EXPECT_EQ(sent("ChatClientService.turnOnMic")[0].args.value(0).toList().value(3).toString(),
              manager->nearId());
    EXPECT_EQ(opened.count(), 0);
    answer("ChatClientService.turnOnMic");
    EXPECT_EQ(opened.count(), 1);

    MediaManager::getInstance()->startSpeakPublic();
    EXPECT_TRUE(local()->isSpeak());
    EXPECT_EQ(publicStream()->activeMicrophone(), MicrophoneManager::getInstance()->currentMicrophone());

    MediaManager::getInstance()->closeAudioPublic();
    EXPECT_FALSE(publicStream()->activeMicrophone());
    EXPECT_TRUE(sent("ChatClientService.turnOffMic").isEmpty());
    EXPECT_TRUE(local()->audio()); // until stopSpeak is answered
    answer("ChatClientService.stopSpeak");
    EXPECT_FALSE(local()->audio());
    ASSERT_EQ(sent("ChatClientService.turnOffMic").size(), 1);
    EXPECT_EQ(closed.count(), 0);
    answer("ChatClientService.turnOffMic");
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(local()->isSpeak()); // closing does not clear the speaking flag

    // With the microphone off, closing does nothing at all.
    const auto stops = sent("ChatClientService.stopSpeak").size();
    MediaManager::getInstance()->closeAudioPublic();
    EXPECT_EQ(sent("ChatClientService.stopSpeak").size(), stops);
}

TEST_F(SendStreamsTest, CameraFollowsTheSiteOptionsAndDeviceChanges) {
    // An enabled automatic flag wins over the explicit value: 9000 with the flag at 1 gives 0. A
    // missing flag or "0" lets the value through, and numbers may arrive as strings or doubles, as
    // "12800" and 16384.0 do.
    const struct {
        QVariantMap options;
        int bandwidth, quality;
    } cases[] = {
        {{{"video_auto_bandwidth", 1}, {"video_bandwidth", 9000}, {"video_quality", "80"}}, 0, 80},
        {{{"video_auto_bandwidth", "0"}, {"video_bandwidth", "12800"}, {"video_auto_quality", "1"}},
         12800,
         0},
        {{{"video_bandwidth", 16384.0}, {"video_quality", 90}}, 16384, 90},
    };
    // The options of the last case stay in force, which is why the camera further down is expected
    // to have a bandwidth of 16384.
    for (const auto& c : cases) {
        Options::getInstance()->setAllOptions(c.options);
        EXPECT_EQ(CameraManager::bandwidthOption(), c.bandwidth);
        EXPECT_EQ(CameraManager::qualityOption(), c.quality);
    }
    auto* cameras = CameraManager::getInstance();
    QSignalSpy changed(cameras, &CameraManager::cameraChanged);
    cameras->turnOnCamera();
    EXPECT_TRUE(local()->video());
    EXPECT_EQ(sent("ChatClientService.turnOnWebcam").size(), 1);
    cameras->requestPreviewMode(50, 50, 15);
    cameras->setCamera(99); // an index that is not there: the default (the test pattern)
    EXPECT_EQ(changed.count(), 1);
    media::Camera* now = cameras->currentCamera();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->name(), "Test pattern");
    // The 50 by 50 preview request at 15 frames does not carry over to the newly chosen camera.
    EXPECT_EQ(std::tuple(now->width(), now->height(), now->fps()), std::tuple(320, 240, 30));
    EXPECT_EQ(now->bandwidth(), 16384);
    EXPECT_EQ(publicStream()->activeCamera(), now); // the stream follows the change
    EXPECT_EQ(underlying(publicStream())->log.last(), "camera Test pattern");
    cameras->turnOffCamera();
    EXPECT_FALSE(local()->video());
    EXPECT_FALSE(publicStream()->activeCamera());
}

TEST_F(SendStreamsTest, MicrophoneCodecAndVolumeFollowOptionsAndStore) {
    // Without a codec type the result is Speex, and a nonzero type, even 5, selects Nellymoser.
    // The two read different options: "7" is a Speex quality, while "22" becomes a rate of 22050,
    // and a missing Nellymoser rate gives 8000.
    const struct {
        QVariantMap options;
        media::AudioCodec codec;
        int rate, quality;
    } cases[] = {
        {{{"audio_quality", "7"}}, media::AudioCodec::Speex, 16000, 7},
        {{{"audio_codec_type", "1"}, {"audio_quality_nellymoser", "22"}},
         media::AudioCodec::Nellymoser,
         22050,
         0},
        {{{"audio_codec_type", 0}, {"audio_quality", 3}}, media::AudioCodec::Speex, 16000, 3},
        {{{"audio_codec_type", 5}}, media::AudioCodec::Nellymoser, 8000, 0},
    };
    media::Microphone* mic = MicrophoneManager::getInstance()->microphone();
    EXPECT_EQ(mic->volume(), media::Microphone::kDefaultVolume); // no stored level
    for (const auto& c : cases) {
        Options::getInstance()->setAllOptions(c.options);
        // The same microphone object is checked in every round, so changed options must reach a
        // device that already exists.
        EXPECT_EQ(mic->codec(), c.codec);
        EXPECT_EQ(mic->sampleRate(), c.rate);
        // Encode quality is compared for Speex alone; the 0 in the Nellymoser rows is a filler.
        if (c.codec == media::AudioCodec::Speex) {
            EXPECT_EQ(mic->encodeQuality(), c.quality);
        }
        EXPECT_EQ(mic->silenceLevel(), 0);
    }
    // Rebuilds the model so that the next microphone() call starts from the stored level and
    // index. Both are written before that call, and `mic` is not used from here on.
    test::tearDownModel();
    test::resetModel();
    LocalPreferenceStore::setStorageDirectory(m_dir.path());
    LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT)->setValue("micLevel", 0.25);
    LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT)->setValue("micIndex", 7);
    media::Microphone* again = MicrophoneManager::getInstance()->microphone();
    // An exact comparison is fine here, since 0.25 has an exact binary representation.
    EXPECT_EQ(again->volume(), 0.25);
    EXPECT_EQ(again->name(), "Test tone"); // a vanished index falls back to the default
}

TEST_F(SendStreamsTest, SiteVideoCodecNamesTheCodecAndAnyOtherSendsSorenson) {
    // Matching ignores case and surrounding blanks, so " H264 " still selects H264. Names it does
    // not recognise, vp8 among them, and an unset value fall back to Sorenson.
    const struct {
        QVariant name;
        media::VideoCodec codec;
    } cases[] = {
        {"h264", media::VideoCodec::H264},         {" H264 ", media::VideoCodec::H264},
        {"flv1", media::VideoCodec::SorensonH263}, {"vp8", media::VideoCodec::SorensonH263},
        {"", media::VideoCodec::SorensonH263},     {QVariant(), media::VideoCodec::SorensonH263},
    };
    for (const auto& c : cases) {
        Options::getInstance()->setAllOptions(QVariantMap{{"video_codec", c.name}});
        EXPECT_EQ(PublishCodecs::video(*Options::getInstance()), c.codec) << c.name.toString().toStdString();
    }
    // A Speex quality past its range, a rate that is not a number.
    Options::getInstance()->setAllOptions(QVariantMap{{"audio_quality", 40}});
    // The quality is capped, not rejected: 40 becomes 10.
    EXPECT_EQ(PublishCodecs::audio(*Options::getInstance()).quality, 10);
    Options::getInstance()->setAllOptions(
        QVariantMap{{"audio_codec_type", 1}, {"audio_quality_nellymoser", "fast"}});
    // Text that cannot be read as a number gives the same 8000 as a missing rate.
    EXPECT_EQ(PublishCodecs::audio(*Options::getInstance()).sampleRate, 8000);
}

TEST_F(SendStreamsTest, PoweroffClosesEveryOutgoingStreamAndTheNextConnectionSetsThemUpAgain) {
    SendMediaNetStream* toPat = manager->createPrivateSendStream(ChatClient::getById(42));
    // Only the underlying streams go away. Both SendMediaNetStream objects remain, so `toPat` can
    // still be used and the next connection equips it again, along with the public stream.
    manager->poweroff();
    EXPECT_FALSE(publicStream()->netStream());
    EXPECT_FALSE(toPat->netStream());
    connected();
    EXPECT_TRUE(publicStream()->netStream());
    EXPECT_TRUE(toPat->netStream());
}

TEST_F(SendStreamsTest, UnpluggedCameraTellsTheUserAndTheStreamGoesOn) {
    auto* devices = media::MediaDevices::instance();
    media::MediaDevices::SystemLists lists;
    lists.cameras = {{"USB camera", "usb1"}};
    // The lister captures `lists` by reference, so emptying the list and calling refresh() is
    // enough to simulate pulling the plug.
    devices->setSystemLister([&] { return lists; });
    auto* cameras = CameraManager::getInstance();
    // Index 0 is the USB camera supplied by the lister, the one whose name the message must
    // contain.
    cameras->setCamera(0);
    cameras->turnOnCamera();
    manager->sendPublicMicrophone(MicrophoneManager::getInstance()->microphone());
    QSignalSpy lost(cameras, &CameraManager::cameraLost);
    lists.cameras.clear();
    devices->refresh();
    // The device registry outlives this test while `lists` does not, so the lister has to be
    // removed before the function ends.
    devices->setSystemLister({});
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost.first().first().toString(), "The camera \"USB camera\" is no longer available.");
    EXPECT_TRUE(publicStream()->netStream()); // still publishing the sound
    EXPECT_FALSE(underlying(publicStream())->closed);
}
