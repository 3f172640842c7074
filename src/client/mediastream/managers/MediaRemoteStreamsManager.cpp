/*
 * Keeps one incoming stream per remote client id in two maps, public and private, and starts or
 * ends the public ones as room events arrive. Streams are created on demand by streamFor and leave
 * their map when they are disposed here; deletion is deferred to the event loop. A stream can also
 * be found disposed while still in its map, so lookups check isDisposed and streamFor replaces
 * such an entry. Connection changes come from outside through powerOn and powerOff, and changes to
 * the public map are announced by publicStreamsChanged.
 */
#include "mediastream/managers/MediaRemoteStreamsManager.h"
#include "mediastream/streams/RemoteMediaNetStream.h"

#include "chat/client/ServerEventScope.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brivo {

MediaRemoteStreamsManager::MediaRemoteStreamsManager(QObject* parent)
    : QObject(parent) {
    auto* events = ServerEventsManager::getInstance();
    // Enter after the room has listed the newcomer (2); the departures before the room and the
    // registry drop him (0); the media marks after the clients have applied them (1).
    events->subscribe(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, this,
                      &MediaRemoteStreamsManager::onEnterRoom, 1);
    for (const QString& type :
         {ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, ServerEvent::NOTIFICATION_USER_LOGGED_OUT,
          ServerEvent::NOTIFICATION_USER_TIMED_OUT})
        events->subscribe(type, this, &MediaRemoteStreamsManager::onUserGone, 1);
    for (const QString& type : {ServerEvent::NOTIFICATION_USER_KICKED, ServerEvent::NOTIFICATION_USER_BANNED})
        events->subscribe(type, this, &MediaRemoteStreamsManager::onUserRemoved, 1);
    for (const QString& type :
         {ServerEvent::NOTIFICATION_MIC_TURN_ON, ServerEvent::NOTIFICATION_CAMERA_TURN_ON})
        events->subscribe(type, this, &MediaRemoteStreamsManager::onMediaTurnOn, 0);
    for (const QString& type :
         {ServerEvent::NOTIFICATION_MIC_TURN_OFF, ServerEvent::NOTIFICATION_CAMERA_TURN_OFF})
        events->subscribe(type, this, &MediaRemoteStreamsManager::onMediaTurnOff, 0);
    events->subscribe(ServerEvent::NOTIFICATION_USER_STREAM_REPUBLISH, this,
                      &MediaRemoteStreamsManager::onRepublish, 0);
}

// Emits no signal, unlike the other paths that dispose public streams.
MediaRemoteStreamsManager::~MediaRemoteStreamsManager() {
    disposeAll(m_public);
    disposeAll(m_private);
}

// Shared by both maps. Returns null for a null or local client, so callers that have not ruled
// these out must check the result.
RemoteMediaNetStream* MediaRemoteStreamsManager::streamFor(StreamMap& map,
                                                           const QSharedPointer<ChatClient>& client,
                                                           bool isPrivate) {
    if (!client || client->isLocal())
        return nullptr;
    // For a new id the operator inserts a null entry, and writing through the reference fills it
    // without a second lookup.
    RemoteMediaNetStream*& slot = map[client->id()];
    if (!slot || slot->isDisposed()) {
        // The old stream is already disposed here, so it only has to be freed.
        if (slot)
            slot->deleteLater();
        slot = new RemoteMediaNetStream(client, isPrivate, this);
        if (!isPrivate)
            emit publicStreamsChanged();
    }
    return slot;
}

RemoteMediaNetStream* MediaRemoteStreamsManager::getPublicStream(const QSharedPointer<ChatClient>& client) {
    return streamFor(m_public, client, false);
}

// Unlike getPublicStream this never creates a stream, and a disposed one still in the map counts
// as absent.
bool MediaRemoteStreamsManager::hasPublicStream(const QSharedPointer<ChatClient>& client) const {
    const RemoteMediaNetStream* s = client ? m_public.value(client->id()) : nullptr;
    return s && !s->isDisposed();
}

RemoteMediaNetStream*
MediaRemoteStreamsManager::createPrivateRemoteMediaStream(const QSharedPointer<ChatClient>& client) {
    return streamFor(m_private, client, true);
}

void MediaRemoteStreamsManager::deletePrivateStream(const QSharedPointer<ChatClient>& client) {
    if (!client)
        return;
    // Taken out of the map before it is disposed, so a lookup made during disposal no longer finds
    // it.
    if (RemoteMediaNetStream* s = m_private.take(client->id())) {
        s->dispose();
        s->deleteLater();
    }
}

// Skips streams that were disposed but have not yet been replaced or removed from the map.
QList<RemoteMediaNetStream*> MediaRemoteStreamsManager::publicStreams() const {
    QList<RemoteMediaNetStream*> live;
    for (RemoteMediaNetStream* s : m_public)
        if (!s->isDisposed())
            live.append(s);
    return live;
}

// Emits nothing: callers that change the public map announce it once, after their other work.
void MediaRemoteStreamsManager::disposeAll(StreamMap& map) {
    for (RemoteMediaNetStream* s : std::as_const(map)) {
        s->dispose();
        s->deleteLater();
    }
    map.clear();
}

void MediaRemoteStreamsManager::disposePublic(qint32 clientId, bool departed) {
    if (RemoteMediaNetStream* s = m_public.take(clientId)) {
        // Marked before the disposal, so the stream already knows that its publisher is gone when
        // it is disposed.
        if (departed)
            s->markDeparted();
        s->dispose();
        s->deleteLater();
        emit publicStreamsChanged();
    }
}

void MediaRemoteStreamsManager::playChatClients(const QList<QSharedPointer<ChatClient>>& members) {
    // Everything goes first, so a member who was already playing gets a new stream as well.
    disposeAll(m_public);
    for (const QSharedPointer<ChatClient>& member : members) {
        if (member && !member->isLocal() && member->canProduceMedia())
            getPublicStream(member)->play();
    }
    // Emitted even when no member qualifies, because the old streams are gone.
    emit publicStreamsChanged();
}

void MediaRemoteStreamsManager::powerOn(CommandConnection* connection) {
    m_connection = connection;
    // The streams hear "connected" after this manager: hand them the connection first, so that
    // those created while disconnected play now.
    for (StreamMap* map : {&m_public, &m_private})
        for (RemoteMediaNetStream* s : std::as_const(*map))
            if (!s->isDisposed()) {
                // The connection has to be set before play, which otherwise would start without
                // it.
                s->setConnection(connection);
                s->play();
            }
}

void MediaRemoteStreamsManager::powerOff() {
    disposeAll(m_public);
    disposeAll(m_private);
    // Cleared before the signal, so listeners that ask for the connection get null.
    m_connection = nullptr;
    emit publicStreamsChanged();
}

void MediaRemoteStreamsManager::endSession() {
    disposeAll(m_public);
    disposeAll(m_private);
    emit publicStreamsChanged();
}

void MediaRemoteStreamsManager::onEnterRoom(ServerEvent& e) {
    if (!e.isReceiverRoomCurrent())
        return;
    const auto user = e.senderChatClient();
    // A newcomer is played at once only if he has a valid far id and active media; otherwise his
    // stream waits for a later event, such as turning on a device.
    if (user && user->hasValidFarId() && !user->isLocal() && user->isMediaActive())
        getPublicStream(user)->play();
}

void MediaRemoteStreamsManager::onMediaTurnOn(ServerEvent& e) {
    if (e.scope() != ServerEventScope::ROOM || !e.isReceiverRoomCurrent())
        return;
    const auto user = e.senderChatClient();
    // Microphone and camera share one stream per user, so the second device to be turned on finds
    // the stream already there; hence playIfNeeded rather than play.
    if (user && !user->isLocal())
        getPublicStream(user)->playIfNeeded();
}

void MediaRemoteStreamsManager::onMediaTurnOff(ServerEvent& e) {
    if (e.scope() != ServerEventScope::ROOM || !e.isReceiverRoomCurrent())
        return;
    const auto user = e.senderChatClient();
    // The stream ends only with the last device: with the camera still on, turning the microphone
    // off keeps it. This relies on the client's marks being updated before this handler runs.
    if (user && !user->isLocal() && !user->isMediaActive())
        disposePublic(user->id(), true);
}

// The sender must still be registered, which is why this handler is subscribed ahead of the
// registry's removal. A user without a public stream passes through without effect.
void MediaRemoteStreamsManager::onUserGone(ServerEvent& e) {
    // A time-out may be a cut connection: he may be back in a moment under a new far id.
    if (e.isSenderChatClientExists() && e.isReceiverRoomCurrent())
        disposePublic(e.senderId(), e.type() != ServerEvent::NOTIFICATION_USER_TIMED_OUT);
}

void MediaRemoteStreamsManager::onUserRemoved(ServerEvent& e) {
    if (!e.isSenderChatClientExists() || !e.isReceiverRoomCurrent())
        return;
    const QVariantMap body = e.body().toMap();
    // The removed user is named in the body, not by the sender. A body that is not a map converts
    // to an empty one, so its id is then read by bodyAsId.
    const qint32 id = body.contains(QStringLiteral("clientId"))
                          ? body.value(QStringLiteral("clientId")).toInt()
                          : e.bodyAsId();
    const auto user = ChatClient::getById(id);
    if (user && !user->isLocal())
        disposePublic(id, true);
}

void MediaRemoteStreamsManager::onRepublish(ServerEvent& e) {
    // The publisher came back on a new connection: his stream has a new name. Follow it when
    // it replaces the one we play.
    const auto user = e.senderChatClient();
    if (!user || user->isLocal() || e.scope() != ServerEventScope::ROOM || !e.isReceiverRoomCurrent())
        return;
    // Malformed JSON gives an empty object, hence an empty nearId, and the event is ignored below.
    const QJsonObject ids = QJsonDocument::fromJson(e.body().toString().toUtf8()).object();
    const QString prev = ids.value(QStringLiteral("prevId")).toString();
    const QString next = ids.value(QStringLiteral("nearId")).toString();
    // With far id "A", the pair "A" to "B" is followed, "C" to "B" is ignored as it concerns
    // another stream, and a missing prevId is accepted.
    if (next.isEmpty() || user->farId() == next || (!prev.isEmpty() && user->farId() != prev))
        return;
    // Stored even when the user cannot produce media now, so that a later play uses the new name.
    user->setFarId(next);
    if (user->canProduceMedia())
        getPublicStream(user)->playIfNeeded();
}

} // namespace brivo
