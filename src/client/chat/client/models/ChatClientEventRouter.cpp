/*
 * Keeps a per-thread record of the live client objects and passes server events on to them. A
 * client is entered by attach() and removed by detach(); one table finds clients by id, the other
 * remembers the id each pointer was filed under. The first attach() also creates the router, whose
 * constructor makes one subscription per event type. When an event arrives, the id is read from
 * its sender, receiver or body, and the bound ChatClient method runs on the clients filed under
 * that id.
 */
#include "chat/client/models/ChatClientEventRouter.h"

#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"

#include <QPointer>

namespace brivo {

namespace {
// Clients held by other singletons may outlive this registry when their thread ends.
thread_local bool t_liveDestroyed = false;
struct LiveClients {
    QHash<qint32, QList<ChatClient*>> byId;
    QHash<const ChatClient*, qint32> ids;
    // The flag is a plain bool without a destructor, so it can still be read once the tables are
    // gone; detach() and clientsOf() test it before they touch them.
    ~LiveClients() { t_liveDestroyed = true; }
};
LiveClients& liveClients() {
    thread_local LiveClients l;
    return l;
}
QHash<qint32, QList<ChatClient*>>& live() {
    return liveClients().byId;
}
QHash<const ChatClient*, qint32>& attachedIds() {
    return liveClients().ids;
}
// The router is a child of the event manager and dies with it; QPointer then reads null, which is
// what makes ensure() build a new one.
QPointer<ChatClientEventRouter>& router() {
    thread_local QPointer<ChatClientEventRouter> r;
    return r;
}
} // namespace

void ChatClientEventRouter::attach(ChatClient* client) {
    ensure();
    // The id is read once and filed, so it must be set before attach() is called; a later change
    // of id would not move the client to another list.
    const qint32 id = client->id();
    live()[id].append(client);
    attachedIds().insert(client, id);
}

void ChatClientEventRouter::detach(ChatClient* client) {
    if (t_liveDestroyed)
        return;
    const auto it = attachedIds().constFind(client);
    if (it == attachedIds().constEnd())
        return;
    // Uses the id recorded at attach() rather than asking the client, so the entry is found under
    // the key it was filed with.
    auto l = live().find(*it);
    if (l != live().end()) {
        l->removeOne(client);
        // Empty lists are removed, otherwise the table would keep a key for every id ever seen.
        if (l->isEmpty())
            live().erase(l);
    }
    attachedIds().erase(it);
}

QList<ChatClient*> ChatClientEventRouter::clientsOf(qint32 id) {
    return t_liveDestroyed ? QList<ChatClient*>() : live().value(id);
}

void ChatClientEventRouter::ensure() {
    if (!router())
        router() = new ChatClientEventRouter();
}

ChatClientEventRouter::ChatClientEventRouter()
    : QObject(ServerEventsManager::getInstance()) {
    // Priority 1: applied before the room re-filters (visibility) and before the media layer and
    // the screens read the far id and flags (camera, microphone, text ban).
    route(ServerEvent::NOTIFICATION_USER_VISIBILITY_CHANGED, Party::Sender, &ChatClient::onVisibilityChanged,
          1);
    route(ServerEvent::NOTIFICATION_CAMERA_TURN_ON, Party::Sender, &ChatClient::onCameraTurnOn, 1);
    route(ServerEvent::NOTIFICATION_CAMERA_TURN_OFF, Party::Sender, &ChatClient::onCameraTurnOff, 1);
    route(ServerEvent::NOTIFICATION_MIC_TURN_ON, Party::Sender, &ChatClient::onMicTurnOn, 1);
    route(ServerEvent::NOTIFICATION_MIC_TURN_OFF, Party::Sender, &ChatClient::onMicTurnOff, 1);
    route(ServerEvent::NOTIFICATION_USER_BANNED_TEXT, Party::Sender, &ChatClient::onBannedText, 1);
    route(ServerEvent::NOTIFICATION_USER_PROFILE_CHANGED, Party::Sender, &ChatClient::onProfileChanged, 0);
    route(ServerEvent::NOTIFICATION_USER_SETTINGS_CHANGED, Party::Sender, &ChatClient::onSettingsChanged, 0);
    route(ServerEvent::NOTIFICATION_USER_STATUS_CHANGED, Party::Sender, &ChatClient::onStatusChanged, 0);
    route(ServerEvent::NOTIFICATION_MIC_SPEAK_ON, Party::Sender, &ChatClient::onSpeakOn, 0);
    route(ServerEvent::NOTIFICATION_MIC_SPEAK_OFF, Party::Sender, &ChatClient::onSpeakOff, 0);
    // Here the banned user's id is in the event body, and for the expiry it is the receiver; the
    // sender would select the wrong client.
    route(ServerEvent::NOTIFICATION_USER_BANNED_AUDIO, Party::Body, &ChatClient::onBannedAudio, 0);
    route(ServerEvent::NOTIFICATION_USER_BANNED_AUDIO_EXPIRED, Party::Receiver,
          &ChatClient::onBannedAudioExpired, 0);
}

void ChatClientEventRouter::route(const QString& type, Party party, Method method, int priority) {
    ServerEventsManager::getInstance()->subscribe(
        type, this,
        [party, method](ServerEvent& e) {
            const qint32 id = party == Party::Sender     ? e.senderId()
                              : party == Party::Receiver ? e.receiverId()
                                                         : e.bodyAsId();
            // A handler may drop the last holder of another client; follow the live set.
            const QList<ChatClient*> targets = live().value(id);
            // The loop runs over a copy, so detach() may edit the table meanwhile. Each pointer is
            // looked up before it is dereferenced: with A and B both under id 7, if A's handler
            // destroys B, B is skipped.
            for (ChatClient* c : targets)
                if (attachedIds().contains(c))
                    (c->*method)(e);
        },
        priority);
}

} // namespace brivo
