/*
 * Publishes the local user's camera and microphone as one stream and publishes it anew after each
 * set-up. setUp() gives it a fresh near id and underlying stream, then reattaches the remembered
 * devices. publish() asks the server, and onStatus() finishes the job once the start is confirmed:
 * it runs the waiting callback and announces the ids. The devices outlive close(), so the next
 * setUp() can resume with them.
 */
#include "mediastream/streams/SendMediaNetStream.h"

#include "ClientLog.h"
#include "chat/client/Options.h"
#include "chat/client/ServerEventScope.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/CameraManager.h"
#include "chat/client/managers/MicrophoneManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "media/Camera.h"
#include "media/Microphone.h"
#include "mediastream/streams/OutgoingStream.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace brivo {

// A null partner makes this the public stream; only that one listens for the audio ban.
SendMediaNetStream::SendMediaNetStream(const QSharedPointer<ChatClient>& partner, QObject* parent)
    : QObject(parent)
    , m_public(!partner)
    , m_partner(partner) {
    connect(CameraManager::getInstance(), &CameraManager::cameraChanged, this,
            &SendMediaNetStream::onCameraChanged);
    connect(MicrophoneManager::getInstance(), &MicrophoneManager::microphoneChanged, this,
            &SendMediaNetStream::onMicrophoneChanged);
    if (m_public)
        ServerEventsManager::getInstance()->subscribe(ServerEvent::NOTIFICATION_USER_BANNED_AUDIO, this,
                                                      &SendMediaNetStream::onBannedAudio);
}

SendMediaNetStream::~SendMediaNetStream() {
    close();
}

// With near id "n1" the public name is "brivo-n1", and the private one for partner 42 is
// "brivo-n1-42".
QString SendMediaNetStream::streamName() const {
    QString name = QStringLiteral("brivo-") + m_nearId;
    if (!m_public && m_partner)
        name += QLatin1Char('-') + QString::number(m_partner->id());
    return name;
}

void SendMediaNetStream::setUp(CommandConnection* connection) {
    // The replaced id is kept for the republish notice in onStatus(). It stays empty after the
    // first set-up, when there is nothing to replace.
    if (!m_nearId.isEmpty())
        m_prevNearId = m_nearId;
    m_nearId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Left true, it would make publish() run its callback at once and never ask the new stream to
    // publish.
    m_launched = false;
    emit nearIdChanged();
    if (m_stream) {
        OutgoingStream* old = std::exchange(m_stream, nullptr);
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    m_stream = OutgoingStream::create(connection, this);
    if (!m_stream)
        return;
    connect(m_stream, &OutgoingStream::netStatus, this, &SendMediaNetStream::onStatus);
    if (m_camera)
        m_stream->attachCamera(m_camera);
    if (m_microphone)
        m_stream->attachMicrophone(m_microphone);
    // A switch turned on while disconnected left its callback waiting: it runs on this publish.
    if (m_camera || m_microphone || m_callback)
        publish(std::exchange(m_callback, {}));
}

void SendMediaNetStream::publish(Callback callback) {
    // There is one slot: each call overwrites a callback that is still waiting.
    m_callback = std::move(callback);
    if (m_launched) {
        // m_launched says that publishing was asked for, not that the server confirmed it, so a
        // callback given in between runs immediately. The slot is emptied first so that the
        // callback may itself call publish().
        if (auto cb = std::exchange(m_callback, {}))
            cb();
        return;
    }
    // Without an underlying stream only the slot changes; the next set-up publishes.
    if (!m_stream)
        return;
    m_launched = true;
    m_stream->publish(streamName(), QStringLiteral("live"));
}

// The device is remembered even without a stream, and setUp() attaches it later. Null detaches it,
// but the stream stays published.
void SendMediaNetStream::sendMicrophone(media::Microphone* microphone) {
    m_microphone = microphone;
    if (!m_stream)
        return;
    m_stream->attachMicrophone(microphone);
    publish();
}

void SendMediaNetStream::sendCamera(media::Camera* camera) {
    m_camera = camera;
    if (!m_stream)
        return;
    m_stream->attachCamera(camera);
    publish();
}

void SendMediaNetStream::close() {
    if (!m_stream)
        return;
    m_launched = false;
    OutgoingStream* stream = std::exchange(m_stream, nullptr);
    // Cut before closing, so that our own close is not mistaken in onStatus() for the server
    // ending the publication.
    stream->disconnect(this);
    stream->close();
    stream->deleteLater();
}

void SendMediaNetStream::onStatus(const QString& code) {
    qCInfo(lcSendMediaNetStream).noquote()
        << "sendStream_netStatusHandler. name=" + streamName() + ", code=" + code;
    if (code == QLatin1String("NetStream.Unpublish.Success") && m_launched) {
        // The server ended the publication (a moderator's room move): it is published again,
        // and the server decides what of it may go where.
        m_launched = false;
        // With no device the stream stays unpublished until the next publish(); m_launched is
        // already false, so that call goes through.
        if (m_camera || m_microphone)
            publish();
        return;
    }
    if (code != QLatin1String("NetStream.Publish.Start"))
        return;
    emit publishingStart();
    if (auto cb = std::exchange(m_callback, {}))
        cb();
    // Sent only after the start is confirmed, since others build the name they play from this far
    // id.
    if (m_public)
        ChatClientRed5Service().setFarId(m_nearId);
    if (m_prevNearId.isEmpty())
        return;
    // Going from id "A" to "B" gives {"nearId":"B","prevId":"A"}, which ties the new stream to the
    // one it replaces.
    const QString body = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("prevId"), m_prevNearId},
                                                                     {QStringLiteral("nearId"), m_nearId}})
                                               .toJson(QJsonDocument::Compact));
    const qint32 self = Options::getInstance()->userId();
    if (m_public) {
        // Without a current room the notice goes out with room id 0.
        const auto room = RoomsManager::getInstance()->currentRoom();
        DataRed5Service().postEvent(ServerEventScope::ROOM, ServerEvent::NOTIFICATION_USER_STREAM_REPUBLISH,
                                    body, self, room ? room->id() : 0);
    } else {
        DataRed5Service().postEvent(ServerEventScope::PERSONAL,
                                    ServerEvent::NOTIFICATION_USER_STREAM_REPUBLISH, body, self, self);
    }
}

// A null m_camera means no camera is being sent, so a change of device must not switch one on. If
// the manager has no current camera, the slot becomes null and later changes are ignored until
// sendCamera().
void SendMediaNetStream::onCameraChanged() {
    if (!m_camera)
        return;
    m_camera = CameraManager::getInstance()->currentCamera();
    if (m_stream)
        m_stream->attachCamera(m_camera);
}

void SendMediaNetStream::onMicrophoneChanged() {
    if (!m_microphone)
        return;
    m_microphone = MicrophoneManager::getInstance()->currentMicrophone();
    if (m_stream)
        m_stream->attachMicrophone(m_microphone);
}

void SendMediaNetStream::onBannedAudio(ServerEvent& e) {
    // The test for 0 keeps a body without a usable id from matching a user id of 0. Closing stops
    // the camera too, as both share this stream.
    if (e.bodyAsId() != 0 && e.bodyAsId() == Options::getInstance()->userId())
        close();
}

} // namespace brivo
