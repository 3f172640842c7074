/*
 * Holds the local user's one microphone and ties it to the room: codec from the site options,
 * speaking sign on the local ChatClient, and the commands to the server. The device is made on the
 * first microphone() call or exchanged by setMicrophone(); both go through adopt(), which retires
 * the old one and sets up the new. m_microphone is null before first use and whenever no device
 * could be created, so code here checks it before touching the device.
 */
#include "chat/client/managers/MicrophoneManager.h"

#include "ClientLog.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/managers/AudioProcessingPreferences.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "media/AudioMixer.h"
#include "media/MediaDevices.h"
#include "media/Microphone.h"
#include "mediastream/PublishCodecs.h"
#include "mediastream/managers/MediaStreamManager.h"
#include "util/VariantUtil.h"

namespace brivo {

MicrophoneManager::MicrophoneManager() {
    // Options may arrive after the microphone was made.
    connect(Options::getInstance(), &Options::allOptionsChanged, this,
            [this] { configure(m_microphone.get()); });
}

// Defined here because the unique_ptr needs the complete media::Microphone type to delete it, and
// the header only declares that class.
MicrophoneManager::~MicrophoneManager() = default;

void MicrophoneManager::configure(media::Microphone* mic) {
    if (!mic)
        return;
    mic->setSilenceLevel(0);
    mic->setLoopBack(false);
    const Options* o = Options::getInstance();
    // Without options the codec stays as it is; the allOptionsChanged connection made in the
    // constructor runs this again once they arrive.
    if (!o->allOptions().isValid())
        return;
    const media::AudioEncoderSettings codec = PublishCodecs::audio(*o);
    mic->setCodec(codec.codec, codec.sampleRate, codec.quality);
}

// Creates the device on demand. The index stays -1 when none is stored or the stored value does
// not convert. If creation gives nothing, m_microphone stays null and the next call tries again.
media::Microphone* MicrophoneManager::microphone() {
    if (!m_microphone) {
        int index = -1;
        auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT);
        if (store && store->contains(QStringLiteral("micIndex")))
            index = VariantUtil::toInt(store->value(QStringLiteral("micIndex")), -1);
        adopt(media::MediaDevices::instance()->createMicrophone(index));
        if (m_microphone && store && store->contains(QStringLiteral("micLevel")))
            m_microphone->setVolume(VariantUtil::toDouble(store->value(QStringLiteral("micLevel")),
                                                          media::Microphone::kDefaultVolume));
    }
    return m_microphone.get();
}

void MicrophoneManager::setMicrophone(int index) {
    // Volume and processing settings are read first because adopt() lets go of the old device.
    // They are put back afterwards because adopt() loads the saved settings into the new one,
    // which would otherwise win over the live ones.
    const double volume = m_microphone ? m_microphone->volume() : media::Microphone::kDefaultVolume;
    const auto processing =
        m_microphone ? m_microphone->processing()->settings() : AudioProcessingPreferences::load();
    adopt(media::MediaDevices::instance()->createMicrophone(index));
    if (m_microphone) {
        m_microphone->setVolume(volume);
        m_microphone->processing()->setSettings(processing); // switched in the panel, perhaps not saved yet
    }
    emit microphoneChanged();
}

void MicrophoneManager::adopt(std::unique_ptr<media::Microphone> mic) {
    if (m_microphone) {
        // The retired object lives on until the event loop deletes it, so its processing is cut
        // off first; otherwise it could still move the speaking sign. deleteLater also lets a slot
        // running on the microphone's own signal exchange it.
        disconnect(m_microphone->processing(), nullptr, this, nullptr);
        m_microphone.release()->deleteLater();
        // The old device no longer reports, so a sign left on would stay on until the new one next
        // changes state.
        if (const auto local = ChatClient::getLocalChatClient())
            local->setSpeaking(false);
    }
    m_microphone = std::move(mic);
    if (!m_microphone)
        return;
    configure(m_microphone.get());
    media::MicrophoneProcessing* processing = m_microphone->processing();
    processing->setSettings(AudioProcessingPreferences::load());
    processing->setEchoReference(media::AudioMixer::instance()->echoReference());
    // The local user's speaking sign: his processed microphone while it sends.
    connect(processing, &media::MicrophoneProcessing::speakingChanged, this, [processing] {
        if (const auto local = ChatClient::getLocalChatClient())
            local->setSpeaking(processing->speaking());
    });
    connect(m_microphone.get(), &media::Microphone::unavailable, this, [this] {
        const QString name = m_microphone ? m_microphone->name() : QString();
        qCInfo(lcMicrophoneManager) << "microphone gone:" << name;
        emit microphoneLost(QStringLiteral("The microphone \"%1\" is no longer available.").arg(name));
    });
}

void MicrophoneManager::setMicOpenImagePath(const QString& path) {
    m_open = path;
    emit imagePathsChanged();
}
void MicrophoneManager::setMicCloseImagePath(const QString& path) {
    m_close = path;
    emit imagePathsChanged();
}
void MicrophoneManager::setMicSpeakImagePath(const QString& path) {
    m_speak = path;
    emit imagePathsChanged();
}

// The local user shows audio at once, without waiting for the server's answer.
void MicrophoneManager::turnOnMic(ResultCallback callback) {
    if (const auto local = ChatClient::getLocalChatClient())
        local->setAudio(true);
    ChatClientRed5Service(this, std::move(callback)).turnOnMic();
}

// Speaking ends first: only when stopSpeak has been answered is the local audio flag cleared and
// turnOffMic sent. The caller's callback receives the result of turnOffMic, not that of stopSpeak.
void MicrophoneManager::turnOffMic(ResultCallback callback) {
    stopSpeak([this, callback = std::move(callback)](const QVariant&) {
        const auto local = ChatClient::getLocalChatClient();
        if (!local)
            return;
        local->setAudio(false);
        ChatClientRed5Service(this, callback).turnOffMic();
    });
}

void MicrophoneManager::startSpeak() {
    // microphone() rather than currentMicrophone(), so the first attempt to speak creates the
    // device.
    MediaStreamManager::getInstance()->sendPublicMicrophone(microphone());
    ChatClientRed5Service().startSpeak();
}

// Withdraws the microphone from the public stream by passing null before the server is told.
// turnOffMic() uses this as its first step.
void MicrophoneManager::stopSpeak(ResultCallback callback) {
    MediaStreamManager::getInstance()->sendPublicMicrophone(nullptr);
    ChatClientRed5Service(this, std::move(callback)).stopSpeak();
}

} // namespace brivo
