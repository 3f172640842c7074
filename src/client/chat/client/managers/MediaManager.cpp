/*
 * Sequences public audio: the stream is published first and the microphone turned on from its
 * callback, while the opened and closed signals wait for the results of the microphone calls.
 */
#include "chat/client/managers/MediaManager.h"

#include "chat/client/managers/MicrophoneManager.h"
#include "chat/client/models/ChatClient.h"
#include "mediastream/managers/MediaStreamManager.h"

namespace brivo {

void MediaManager::openAudioPublic() {
    MediaStreamManager::getInstance()->publishPublicStream([this] {
        MicrophoneManager::getInstance()->turnOnMic([this](const QVariant&) { emit publicAudioOpened(); });
    });
}

void MediaManager::closeAudioPublic() {
    // With no local client, or with its audio already off, nothing is sent and publicAudioClosed
    // is not raised.
    const auto local = ChatClient::getLocalChatClient();
    if (!local || !local->audio())
        return;
    MicrophoneManager::getInstance()->turnOffMic([this](const QVariant&) { emit publicAudioClosed(); });
}

void MediaManager::startSpeakPublic() {
    MicrophoneManager::getInstance()->startSpeak();
    if (const auto local = ChatClient::getLocalChatClient())
        local->setIsSpeak(true);
}

void MediaManager::stopSpeakPublic() {
    MicrophoneManager::getInstance()->stopSpeak();
    if (const auto local = ChatClient::getLocalChatClient())
        local->setIsSpeak(false);
}

} // namespace brivo
