/*
 * Turns the room screen's media switches into calls on the shared camera, microphone, stream and
 * volume managers, and signals the screen when its own flags change. The flags m_cameraOn and
 * m_voiceOn record what the user asked for and change at once; m_videoEnabled and m_audioEnabled
 * follow later, when the public stream is published or the public audio opens. The audio side
 * follows the media manager only after createWebcamArea has connected to it. In the settings
 * panel, devices and levels take effect as they are picked, and save writes them to the local
 * store. After a lost connection the switches still on are replayed at the next room entry, while
 * endSession clears them.
 */
#include "views/main/ChatViewMediaControls.h"

#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/AudioProcessingPreferences.h"
#include "chat/client/managers/CameraManager.h"
#include "chat/client/managers/MediaManager.h"
#include "chat/client/managers/MicrophoneManager.h"
#include "chat/client/managers/OutputVolume.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "media/Camera.h"
#include "media/MediaDevices.h"
#include "media/Microphone.h"
#include "media/VideoFrames.h"
#include "mediastream/managers/MediaStreamManager.h"
#include "util/VariantUtil.h"
#include "views/support/RemoteVideoManager.h"
#include "views/support/VideoView.h"

#include <cmath>

namespace brivo {

namespace {
const QString kStore = QStringLiteral("tesk_chat");
// Both the title given to the own view and the key by which RemoteVideoManager finds and removes
// it, so adding, looking up and removing must all use this one string.
const QString kOwnCamera = QStringLiteral("Own camera");

// Bounds a saved index by the devices present now. With three cameras a stored 2 is returned,
// while a stored 3 or -1 becomes 0, as does a missing store or key. With no devices the result is
// also 0, so 0 does not prove that a device exists.
int storedIndex(const QString& key, int count) {
    const LocalPreferenceStore* store = LocalPreferenceStore::getStore(kStore);
    const int i = store && store->contains(key) ? VariantUtil::toInt(store->value(key), 0) : 0;
    return i >= 0 && i < count ? i : 0;
}
} // namespace

ChatViewMediaControls::ChatViewMediaControls(QObject* parent)
    : QObject(parent)
    , m_audio(new AudioLevels(nullptr, this)) {
    auto* devices = media::MediaDevices::instance();
    m_cameras = devices->cameraNames();
    m_mics = devices->microphoneNames();
    // The name lists must be filled before this, since their sizes are the limits for the stored
    // indices. The managers are not told of these indices here; selectCamera and selectMicrophone
    // do that.
    m_camIndex = storedIndex(QStringLiteral("camIndex"), int(m_cameras.size()));
    m_micIndex = storedIndex(QStringLiteral("micIndex"), int(m_mics.size()));
    connect(Options::getInstance(), &Options::isMutedChanged, this, &ChatViewMediaControls::allMutedChanged);
    connect(CameraManager::getInstance(), &CameraManager::cameraChanged, this,
            &ChatViewMediaControls::onCameraChanged);
    connect(devices, &media::MediaDevices::camerasChanged, this,
            &ChatViewMediaControls::onDeviceListsChanged);
    connect(devices, &media::MediaDevices::microphonesChanged, this,
            &ChatViewMediaControls::onDeviceListsChanged);
    // A new session after a cut starts with webcam and microphone off on the server: the
    // switches the user left on are announced again once the room is entered.
    connect(Red5CommandNetConnectionManager::getInstance(), &Red5CommandNetConnectionManager::disconnected,
            this, [this] { m_returning = true; });
    // Reading the flag also clears it, so a room entry restores the switches only if a
    // disconnection came before it; the first entry after start finds it false and does nothing.
    connect(RoomsManager::getInstance(), &RoomsManager::firstRoom, this, [this] {
        if (std::exchange(m_returning, false))
            restoreAfterReturn();
    });
}

bool ChatViewMediaControls::allMuted() const {
    return Options::getInstance()->isMuted();
}

// Repeats the manager calls of toggleCamera and toggleVoice without going through them: the flags
// are still on, so toggleCamera(true) would return at its first check and announce nothing.
void ChatViewMediaControls::restoreAfterReturn() {
    if (m_cameraOn) {
        QPointer<ChatViewMediaControls> self(this);
        MediaStreamManager::getInstance()->publishPublicStream([self] {
            if (!self || !self->m_cameraOn)
                return;
            CameraManager::getInstance()->turnOnCamera();
            // The own view is added only when none was shown yet, as when the connection broke
            // before the first publishing had finished. If m_videoEnabled is already true the view
            // has survived, and adding another would double it.
            if (!self->m_videoEnabled) {
                self->m_videoEnabled = true;
                emit self->videoEnabledChanged();
                self->showOwnCamera();
            }
        });
    }
    if (m_voiceOn) {
        MediaManager::getInstance()->openAudioPublic();
        MicrophoneManager::getInstance()->turnOnMic();
    }
}

ChatViewMediaControls::~ChatViewMediaControls() = default;

// Leaving "settings" by save, cancel or endSession passes through here, so this is where the
// preview goes. It is dropped before m_state changes, and previewChanged therefore reaches the
// screen ahead of stateChanged.
void ChatViewMediaControls::setState(const QString& state) {
    if (state == m_state)
        return;
    if (m_state == QLatin1String("settings"))
        dropPreview(); // the panel's preview holds the camera only while the panel shows
    m_state = state;
    emit stateChanged();
}

// Runs its body once. A second pass would connect the lambdas below again, and one opening of the
// public audio would then be handled twice.
void ChatViewMediaControls::createWebcamArea() {
    if (m_areaCreated)
        return;
    m_areaCreated = true;
    auto* options = Options::getInstance();
    // Only the text "1" makes a control available; other text turns it off, even though both
    // members start as true.
    m_audioAvailable = VariantUtil::toString(options->option(QStringLiteral("voice"))) == QLatin1String("1");
    m_videoAvailable = VariantUtil::toString(options->option(QStringLiteral("video"))) == QLatin1String("1");
    // Voice without video gives "My Mic"; voice with video, video alone and neither give "My
    // Webcam".
    m_title = m_audioAvailable && !m_videoAvailable ? QStringLiteral("My Mic") : QStringLiteral("My Webcam");
    emit availabilityChanged();
    auto* events = ServerEventsManager::getInstance();
    events->subscribe(ServerEvent::NOTIFICATION_USER_BANNED_AUDIO, this,
                      &ChatViewMediaControls::onBannedAudio);
    events->subscribe(ServerEvent::NOTIFICATION_USER_BANNED_AUDIO_EXPIRED, this,
                      &ChatViewMediaControls::onBannedAudioExpired);
    auto* mediaManager = MediaManager::getInstance();
    // Hands-free may have been switched on before the public audio opened, so speaking is started
    // from here once it has.
    connect(mediaManager, &MediaManager::publicAudioOpened, this, [this] {
        setAudioEnabled(true);
        if (m_handsfree)
            MediaManager::getInstance()->startSpeakPublic();
    });
    connect(mediaManager, &MediaManager::publicAudioClosed, this, [this] { setAudioEnabled(false); });
}

void ChatViewMediaControls::setAudioEnabled(bool on) {
    if (on == m_audioEnabled)
        return;
    m_audioEnabled = on;
    emit audioEnabledChanged();
}

void ChatViewMediaControls::setTalking(bool on) {
    if (on == m_talking)
        return;
    m_talking = on;
    emit talkingChanged();
}

// The view is returned without a parent, and the caller has to place it: showOwnCamera passes it
// to RemoteVideoManager, openSettings makes this object its parent.
VideoView* ChatViewMediaControls::makeCameraView(const QString& title) {
    auto* view = new VideoView;
    view->setTitle(title);
    view->setChatClient(ChatClient::getLocalChatClient()); // the own microphone's marks
    showCamera(view);
    return view;
}

// Also called on a view that is already showing, to replace its source after a camera change.
// Without a camera the source is cleared, so the view does not stay tied to the former one.
void ChatViewMediaControls::showCamera(VideoView* view) {
    media::Camera* camera = CameraManager::getInstance()->camera();
    if (!camera) {
        view->setLocalSource(nullptr, {}, {});
        return;
    }
    // The preview's own size; the camera is shared, so this is a request, not an order.
    CameraManager::getInstance()->requestPreviewMode(VideoView::kDefaultVideoWidth,
                                                     VideoView::kDefaultVideoHeight, 15);
    // The first callback makes the connection and the second one cuts it, so both share it through
    // this pointer. A Connection captured by value would still be empty in the second.
    auto connection = std::make_shared<QMetaObject::Connection>();
    QPointer<media::Camera> cam(camera);
    view->setLocalSource(
        camera,
        [cam, view, connection](QVideoSink* sink) {
            if (!cam)
                return;
            // The same view pointer goes to acquire and to release, so the two calls stay paired.
            // The sink is the context of the connection, which lets Qt drop it by itself if the
            // sink is destroyed first.
            cam->acquire(view);
            *connection = QObject::connect(
                cam, &media::Camera::frameCaptured, sink,
                [sink](const media::CaptureFrame& f) { media::showI420(sink, f.width, f.height, f.y()); });
        },
        [cam, view, connection](QVideoSink*) {
            // Frames are cut off before the camera is released. If the camera has been deleted
            // meanwhile, the QPointer is null and only the disconnect remains to be done.
            QObject::disconnect(*connection);
            if (cam)
                cam->release(view);
        });
}

void ChatViewMediaControls::onDeviceListsChanged() {
    // The chosen devices keep their place by name; one that went away leaves the first.
    auto* devices = media::MediaDevices::instance();
    // The names have to be read before the lists are replaced. With cameras A, B and C and index
    // 2, unplugging A moves C to index 1; if C itself goes, indexOf gives -1 and the index becomes
    // 0. On an empty list value() returns an empty name instead of reading out of range.
    const QString camera = m_cameras.value(m_camIndex), mic = m_mics.value(m_micIndex);
    m_cameras = devices->cameraNames();
    m_mics = devices->microphoneNames();
    m_camIndex = std::max<int>(0, int(m_cameras.indexOf(camera)));
    m_micIndex = std::max<int>(0, int(m_mics.indexOf(mic)));
    // The lists are announced before the indices, so a selector bound to both has its new entries
    // when the selection is updated.
    emit availableDevicesChanged();
    emit devicesChanged();
}

void ChatViewMediaControls::onCameraChanged() {
    // Every view of the own camera shows the camera now chosen.
    if (VideoView* own = RemoteVideoManager::getInstance()->getVideo(kOwnCamera))
        showCamera(own);
    if (m_preview)
        showCamera(m_preview);
}

void ChatViewMediaControls::showOwnCamera() {
    RemoteVideoManager::getInstance()->addNewVideo(makeCameraView(kOwnCamera));
}

void ChatViewMediaControls::toggleCamera(bool on) {
    if (on == m_cameraOn)
        return;
    // Set before publishing starts: a repeated click then stops at the check above, and the
    // callback can tell whether the camera is still wanted.
    m_cameraOn = on;
    emit cameraOnChanged();
    if (on) {
        QPointer<ChatViewMediaControls> self(this);
        MediaStreamManager::getInstance()->publishPublicStream([self] {
            // Publishing may finish after this object is gone or after the user has switched the
            // camera off again; in both cases the camera must stay off and no view may appear.
            if (!self || !self->m_cameraOn)
                return;
            CameraManager::getInstance()->turnOnCamera();
            self->m_videoEnabled = true;
            emit self->videoEnabledChanged();
            self->showOwnCamera();
        });
        return;
    }
    CameraManager::getInstance()->turnOffCamera();
    RemoteVideoManager::getInstance()->requestRemoveVideo(kOwnCamera);
    // Still false when the switch went off before the publishing callback ran; the screen is then
    // not told of a change that never happened.
    if (m_videoEnabled) {
        m_videoEnabled = false;
        emit videoEnabledChanged();
    }
}

// The audioEnabled flag is not touched here. It follows publicAudioOpened and publicAudioClosed,
// so the talk controls wait for the audio itself and not for the switch.
void ChatViewMediaControls::toggleVoice(bool on) {
    if (on == m_voiceOn)
        return;
    m_voiceOn = on;
    emit voiceOnChanged();
    if (on) {
        MediaManager::getInstance()->openAudioPublic();
        MicrophoneManager::getInstance()->turnOnMic(); // besides: the server hears of it twice
        return;
    }
    MediaManager::getInstance()->closeAudioPublic();
    MicrophoneManager::getInstance()->turnOffMic();
    MicrophoneManager::getInstance()->stopSpeak();
    // Only the talking mark is cleared; m_handsfree keeps its value, and the next
    // publicAudioOpened acts on it.
    setTalking(false);
}

void ChatViewMediaControls::toggleHandsfree(bool on) {
    if (on == m_handsfree)
        return;
    m_handsfree = on;
    emit handsfreeChanged();
    if (on)
        MediaManager::getInstance()->startSpeakPublic();
    else
        MediaManager::getInstance()->stopSpeakPublic();
    setTalking(on);
}

void ChatViewMediaControls::talkPressed() {
    MediaManager::getInstance()->startSpeakPublic();
    setTalking(true);
}

void ChatViewMediaControls::talkReleased() {
    MediaManager::getInstance()->stopSpeakPublic();
    setTalking(m_handsfree);
}

// The option is set even when there is no current room. The loop reaches just the members present
// at this moment, and allMutedChanged comes from the Options signal connected in the constructor.
void ChatViewMediaControls::muteAll() {
    Options::getInstance()->setIsMuted(true);
    if (const auto room = RoomsManager::getInstance()->currentRoom())
        for (const auto& member : room->chatClients())
            member->mute();
}

void ChatViewMediaControls::unmuteAll() {
    Options::getInstance()->setIsMuted(false);
    if (const auto room = RoomsManager::getInstance()->currentRoom())
        for (const auto& member : room->chatClients())
            member->unmute();
}

void ChatViewMediaControls::openSettings() {
    // Volumes run from 0 to 1 and the sliders from 0 to 10. Rounding picks the nearest step: 0.76
    // becomes 8, where a plain cast would give 7.
    m_speakerLevel = int(std::lround(OutputVolume::getInstance()->volume() * 10));
    const media::Microphone* mic = MicrophoneManager::getInstance()->microphone();
    m_micLevel = int(std::lround((mic ? mic->volume() : media::Microphone::kDefaultVolume) * 10));
    emit levelsChanged();
    // A preview that already exists is kept, so opening the panel again does not create a second
    // view on the camera.
    if (!m_preview) {
        m_preview = makeCameraView(QStringLiteral("videoView"));
        m_preview->setParent(this);
        m_preview->setShowCloseButton(false);
        emit previewChanged();
    }
    // Comes last, so the levels and the preview are ready when the screen switches to the panel.
    setState(QStringLiteral("settings"));
}

void ChatViewMediaControls::dropPreview() {
    if (!m_preview)
        return;
    // deleteLater waits for the event loop, so the sink is taken away first and the view does not
    // go on drawing until then.
    m_preview->setVideoSink(nullptr);
    m_preview->deleteLater();
    // The QPointer would become null only on the actual deletion; clearing it now lets
    // previewView() report the change and lets openSettings build a new preview.
    m_preview = nullptr;
    emit previewChanged();
}

// Takes effect immediately, without waiting for save. An index outside the list, such as -1 from
// an empty selector, is ignored; selectMicrophone works the same way.
void ChatViewMediaControls::selectCamera(int index) {
    if (index < 0 || index >= m_cameras.size())
        return;
    m_camIndex = index;
    CameraManager::getInstance()->setCamera(index);
    emit devicesChanged();
}

void ChatViewMediaControls::selectMicrophone(int index) {
    if (index < 0 || index >= m_mics.size())
        return;
    m_micIndex = index;
    MicrophoneManager::getInstance()->setMicrophone(index);
    emit devicesChanged();
}

void ChatViewMediaControls::setSpeakerLevel(int level) {
    level = std::clamp(level, 0, 10);
    m_speakerLevel = level;
    // The divisor must be 10.0: whole-number division would turn the levels 0 to 9 into 0. Level 7
    // sets 0.7, and 12 is first cut to 10 and sets 1.0.
    OutputVolume::getInstance()->setVolume(level / 10.0);
    emit levelsChanged();
}

void ChatViewMediaControls::setMicLevel(int level) {
    level = std::clamp(level, 0, 10);
    m_micLevel = level;
    // Without a microphone the level is kept only in m_micLevel, from where save can still store
    // it.
    if (media::Microphone* mic = MicrophoneManager::getInstance()->microphone())
        mic->setVolume(level / 10.0);
    emit levelsChanged();
}

void ChatViewMediaControls::save() {
    // Levels are stored as fractions and devices as list positions, which storedIndex reads at the
    // next construction. If there is no store nothing is written, but the panel closes all the
    // same.
    if (LocalPreferenceStore* store = LocalPreferenceStore::getStore(kStore)) {
        store->setValue(QStringLiteral("speakerLevel"), m_speakerLevel / 10.0);
        store->setValue(QStringLiteral("micLevel"), m_micLevel / 10.0);
        store->setValue(QStringLiteral("micIndex"), m_micIndex);
        store->setValue(QStringLiteral("camIndex"), m_camIndex);
        if (media::Microphone* mic = MicrophoneManager::getInstance()->currentMicrophone())
            AudioProcessingPreferences::store(mic->processing()->settings());
        store->flush();
    }
    setState(QStringLiteral("camera"));
}

// Only leaves the panel: levels and devices picked there are already applied and stay in force,
// yet they are not written to the store.
void ChatViewMediaControls::cancel() {
    setState(QStringLiteral("camera"));
}

void ChatViewMediaControls::endSession() {
    // The streams were stopped by the stream manager; here only what the screen holds goes.
    auto flip = [](bool& flag, auto signal, ChatViewMediaControls* self) {
        if (flag) {
            flag = false;
            emit(self->*signal)();
        }
    };
    // The flags are cleared directly because toggleCamera(false) and toggleVoice(false) would call
    // the managers again for streams that are already stopped. A signal goes out only for a flag
    // that was on.
    flip(m_cameraOn, &ChatViewMediaControls::cameraOnChanged, this);
    flip(m_voiceOn, &ChatViewMediaControls::voiceOnChanged, this);
    flip(m_handsfree, &ChatViewMediaControls::handsfreeChanged, this);
    flip(m_videoEnabled, &ChatViewMediaControls::videoEnabledChanged, this);
    setTalking(false);
    setAudioEnabled(false);
    RemoteVideoManager::getInstance()->requestRemoveVideo(kOwnCamera);
    if (m_preview) {
        // The preview holds the camera while it is drawn.
        m_preview->deleteLater();
        m_preview = nullptr;
        emit previewChanged();
    }
    setState(QStringLiteral("camera"));
}

void ChatViewMediaControls::onBannedAudio(ServerEvent& e) {
    if (!e.isBodyChatClientLocal())
        return;
    // Hands-free goes off first, or the next publicAudioOpened would start speaking by itself.
    // Clearing audioEnabled before the close means that a following publicAudioClosed finds
    // nothing left to change.
    if (m_handsfree) {
        m_handsfree = false;
        emit handsfreeChanged();
    }
    setTalking(false);
    setAudioEnabled(false);
    MediaManager::getInstance()->closeAudioPublic();
}

void ChatViewMediaControls::onBannedAudioExpired(ServerEvent&) {
    // Nothing comes back here; the next "publicAudioOpened" enables the controls.
}

} // namespace brivo
