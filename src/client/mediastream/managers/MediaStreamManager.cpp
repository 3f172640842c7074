/*
 * Joins the sending and receiving halves of the media streams behind one object and ties both to
 * the command connection. When the connection comes up, the current one is handed to both halves;
 * when it is lost, both are shut down. Ending a session clears the streams but leaves the
 * connection in place. The remaining methods forward to one of the halves, with the private-call
 * variants adding the steps that start a stream. The object registers itself as the instance of
 * two interfaces, through which other code can reach it.
 */
#include "mediastream/managers/MediaStreamManager.h"

#include "ClientLog.h"
#include "chat/client/managers/MicrophoneManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/models/ChatClient.h"
#include "mediastream/managers/MediaRemoteStreamsManager.h"
#include "mediastream/managers/MediaSendStreamManager.h"
#include "mediastream/streams/RemoteMediaNetStream.h"
#include "mediastream/streams/SendMediaNetStream.h"

namespace brivo {

MediaStreamManager::MediaStreamManager()
    : m_send(new MediaSendStreamManager(this))
    , m_remote(new MediaRemoteStreamsManager(this)) {
    // The halves already exist when these signals are connected, so the handlers can use them
    // without a check.
    auto* connections = Red5CommandNetConnectionManager::getInstance();
    connect(connections, &Red5CommandNetConnectionManager::connected, this, &MediaStreamManager::onConnected);
    connect(connections, &Red5CommandNetConnectionManager::disconnected, this, &MediaStreamManager::poweroff);
    StreamControl::setInstance(this);
    PrivateCallStreams::setInstance(this);
}

MediaStreamManager::~MediaStreamManager() {
    // Cleared only while it still points here, so that an instance registered later is not
    // removed.
    if (StreamControl::instance() == this)
        StreamControl::setInstance(nullptr);
    if (PrivateCallStreams::instance() == this)
        PrivateCallStreams::setInstance(nullptr);
}

void MediaStreamManager::onConnected() {
    CommandConnection* connection = Red5CommandNetConnectionManager::getInstance()->currentConnection();
    // Sending is set up before the remote streams begin to play again.
    m_send->reset(connection);
    m_remote->powerOn(connection);
}

void MediaStreamManager::poweroff() {
    qCInfo(lcMediaStreamManager) << "poweroff";
    m_send->shutDown();
    m_remote->powerOff();
}

void MediaStreamManager::endSession() {
    qCInfo(lcMediaStreamManager) << "session end";
    m_send->endSession();
    m_remote->endSession();
}

void MediaStreamManager::setChatClients(const QList<QSharedPointer<ChatClient>>& members) {
    m_remote->playChatClients(members);
}

QString MediaStreamManager::nearId() const {
    return m_send->publicStream()->nearId();
}

// Only looks, while getPublicRemoteMediaStream creates a stream when there is none. Use this one
// for a query that must not change anything.
bool MediaStreamManager::isPublicRemoteStreamCreated(const QSharedPointer<ChatClient>& client) const {
    return client && !client->isLocal() && m_remote->hasPublicStream(client);
}

// Null for a null or local client. A new stream is returned without being played.
RemoteStreamControl*
MediaStreamManager::getPublicRemoteMediaStream(const QSharedPointer<ChatClient>& client) {
    return m_remote->getPublicStream(client);
}

RemoteStreamControl*
MediaStreamManager::createPrivateRemoteMediaStream(const QSharedPointer<ChatClient>& client) {
    return m_remote->createPrivateRemoteMediaStream(client);
}

void MediaStreamManager::deletePrivateStream(const QSharedPointer<ChatClient>& client) {
    m_remote->deletePrivateStream(client);
}

void MediaStreamManager::sendPublicMicrophone(media::Microphone* microphone) {
    m_send->publicStream()->sendMicrophone(microphone);
}

void MediaStreamManager::sendPublicCamera(media::Camera* camera) {
    m_send->publicStream()->sendCamera(camera);
}

void MediaStreamManager::publishPublicStream(std::function<void()> callback) {
    m_send->publicStream()->publish(std::move(callback));
}

SendMediaNetStream* MediaStreamManager::createPrivateSendStream(const QSharedPointer<ChatClient>& partner) {
    return m_send->createPrivateSendStream(partner);
}

void MediaStreamManager::deletePrivateSendStream(SendMediaNetStream* stream) {
    m_send->deletePrivateSendStream(stream);
}

// Creates and publishes in one step, and returns the new stream's near id. Without a partner
// nothing is created and the text is empty. Each call adds a stream, even if the partner already
// has one.
QString MediaStreamManager::createPrivateSendStream(const QSharedPointer<ChatClient>& partner,
                                                    bool withMicrophone) {
    if (!partner)
        return {};
    SendMediaNetStream* stream = m_send->createPrivateSendStream(partner);
    // Attached before publish, so the stream has its microphone from the start.
    if (withMicrophone)
        stream->sendMicrophone(MicrophoneManager::getInstance()->microphone());
    stream->publish();
    return stream->nearId();
}

// False means that no stream was available, which is the case for a null or local partner; true
// says only that play was called. An existing live stream is reused.
bool MediaStreamManager::playPrivateStream(const QSharedPointer<ChatClient>& partner) {
    RemoteMediaNetStream* stream = m_remote->createPrivateRemoteMediaStream(partner);
    if (!stream)
        return false;
    stream->play();
    return true;
}

void MediaStreamManager::deletePrivateSendStream(const QSharedPointer<ChatClient>& partner) {
    if (!partner)
        return;
    // privateStreams returns a copy of the list, so streams can be removed from the original
    // during the loop. It runs to the end and so removes each stream of this partner, matched by
    // id rather than by pointer.
    for (SendMediaNetStream* s : m_send->privateStreams())
        if (s->partner() && s->partner()->id() == partner->id())
            m_send->deletePrivateSendStream(s);
}

} // namespace brivo
