/*
 * Turns records from the command connection into events and hands them to the handlers subscribed
 * to their type. receiveEvent() first filters: events addressed elsewhere go out as
 * SpyServerEvent, and some others are dropped. For an entering user it also updates the client
 * registry and the rooms before dispatch(), so handlers find that work done. Subscriptions are
 * shared objects with an active flag, through which a dispatch under way notices that one was
 * removed.
 */
#include "chat/client/managers/ServerEventsManager.h"

#include "ClientLog.h"
#include "chat/client/Options.h"
#include "chat/client/ServerEventScope.h"
#include "chat/client/events/SpyServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "util/VariantUtil.h"

namespace brivo {

ServerEventsManager::ServerEventsManager() {
    connect(Red5CommandNetConnectionManager::getInstance(), &Red5CommandNetConnectionManager::eventReceived,
            this, &ServerEventsManager::receiveEvent);
}

void ServerEventsManager::subscribe(const QString& type, QObject* subscriber, Handler handler, int priority) {
    if (!subscriber || !handler)
        return;
    auto sub = std::make_shared<Subscription>();
    sub->subscriber = subscriber;
    sub->handler = std::move(handler);
    sub->priority = priority;
    auto& list = m_subscriptions[type];
    // After every subscription of the same or a higher priority: equal ones keep their order.
    qsizetype at = list.size();
    // With priorities 10, 5, 5, 0 in the list, a new 5 stops at the 0 and goes in at index 3,
    // behind its equals. If no lower priority is found, it goes to the end.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i)->priority < priority) {
            at = i;
            break;
        }
    }
    list.insert(at, sub);
    connect(subscriber, &QObject::destroyed, this, [this, type, raw = sub.get()] {
        auto it = m_subscriptions.find(type);
        if (it == m_subscriptions.end())
            return;
        it->removeIf([raw](const std::shared_ptr<Subscription>& s) {
            if (s.get() != raw)
                return false;
            // Removal from the list does not reach the snapshot a running dispatch() walks;
            // clearing the flag is what makes it pass over this subscription.
            s->active = false;
            return true;
        });
    });
}

// An empty type removes the subscriber from the lists of all types.
void ServerEventsManager::unsubscribe(const QString& type, QObject* subscriber) {
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
        if (!type.isEmpty() && it.key() != type)
            continue;
        it->removeIf([subscriber](const std::shared_ptr<Subscription>& s) {
            if (s->subscriber != subscriber)
                return false;
            s->active = false;
            return true;
        });
    }
}

int ServerEventsManager::subscriptionCount(const QString& type) const {
    int n = 0;
    for (const auto& s : m_subscriptions.value(type))
        if (s->active && s->subscriber)
            ++n;
    return n;
}

void ServerEventsManager::dispatch(ServerEvent& event) {
    // A snapshot: handlers may subscribe or unsubscribe while the event is on its way.
    const auto list = m_subscriptions.value(event.type());
    // A handler removed by an earlier one is skipped through its flag, and one added meanwhile
    // gets its first call with the next event.
    for (const auto& s : list) {
        if (s->active && s->subscriber)
            s->handler(event);
    }
}

void ServerEventsManager::receiveEvent(const QVariant& record) {
    // A record that arrives before there is a login, a local client and a current room is dropped
    // for good; nothing is queued for later.
    if (!LoginManager::getInstance()->isLogged())
        return;
    const auto local = ChatClient::getLocalChatClient();
    if (!local)
        return;
    const auto room = RoomsManager::getInstance()->currentRoom();
    if (!room)
        return;
    if (record.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcServerEventsManager) << "event record that is not an object ignored";
        return;
    }

    ServerEvent event = ServerEvent::fromRecord(record);
    const qint32 localId = Options::getInstance()->userId();

    // For local user 7 in room 3, a personal event to user 9 is a spy event, and so is a room
    // event to room 4 or one to room 3 from a sender not in it. Events of other scopes are not.
    bool spy = false;
    if (event.scope() == ServerEventScope::PERSONAL)
        spy = event.receiverId() != localId;
    else if (event.scope() == ServerEventScope::ROOM)
        spy = event.receiverId() != room->id() || !room->hasChatClientWithId(event.senderId());
    if (spy) {
        SpyServerEvent spyEvent(event.scope(), event.body(), event.senderId(), event.receiverId(),
                                event.type());
        // Spy events leave here, so they neither touch the client registry and the rooms nor pass
        // the leave and blocked-sender checks below.
        dispatch(spyEvent);
        return;
    }

    const QString& type = event.type();
    if (type == ServerEvent::NOTIFICATION_USER_ENTER_ROOM) {
        if (event.senderId() == localId)
            return;
        // The body is the entering user's record; one about somebody else would overwrite that
        // user's registered record, so it is not taken in.
        if (VariantUtil::toInt(VariantUtil::toMap(event.body()).value(QStringLiteral("id"))) ==
            event.senderId())
            ChatClient::updateOrCreate(event.body());
        else
            qCWarning(lcServerEventsManager)
                << "enter-room record does not describe its sender; not registered";
        // Out of every room first, so the room entered adds him afresh.
        if (const auto entering = ChatClient::getById(event.senderId())) {
            auto rooms = RoomsManager::getInstance()->roomList();
            // A deleted room leaves the list but can still be the current one, so it is added to
            // this copy to be cleared of the user too.
            if (!rooms.contains(room))
                rooms.append(room);
            for (const auto& r : rooms)
                if (r->hasChatClient(entering))
                    r->removeChatClient(entering);
        }
    } else if (type == ServerEvent::NOTIFICATION_USER_LEAVE_ROOM) {
        const auto left = event.receiverChatRoom();
        // A leave event for an unknown room, or for a user no longer in it, reaches no handler, so
        // a repeated one has no effect.
        if (!left || !left->hasChatClientWithId(event.senderId()))
            return;
    } else if (type == ServerEvent::MESSAGE_PRIVATE) {
        const auto sender = event.senderChatClient();
        // Private messages from unknown or blocked senders stop here, so handlers need not check
        // for them.
        if (!sender || BlockedManager::getInstance()->isBlocked(sender))
            return;
    }
    dispatch(event);
}

} // namespace brivo
