#pragma once

#include "chat/client/events/ServerEvent.h"
#include "util/Singleton.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace brivo {

/// Receives the server's event records ("receiveEvent" of the event channel, as the connection
/// owner announces them), drops them while
/// nobody is logged in, turns events not addressed to the local user or the current room into
/// "spy.message" events, takes users entering a room into the registry, applies the leave-room
/// and private-message guards and delivers each event by type name to its subscribers.
///
/// Subscriptions are tied to a subscriber QObject and end when it is destroyed. Delivery is by
/// priority, higher first, equal priorities in subscription order; a handler may replace the
/// event's body for the handlers after it.
class ServerEventsManager : public QObject, public Singleton<ServerEventsManager> {
    Q_OBJECT
public:
    using Handler = std::function<void(ServerEvent& event)>;

    /// Subscribes `subscriber` to events of `type`; a null subscriber subscribes nothing.
    void subscribe(const QString& type, QObject* subscriber, Handler handler, int priority = 0);
    template <class T>
    void subscribe(const QString& type, T* subscriber, void (T::*method)(ServerEvent&), int priority = 0) {
        subscribe(
            type, subscriber, [subscriber, method](ServerEvent& e) { (subscriber->*method)(e); }, priority);
    }
    /// Ends the subscriptions of `subscriber` to `type` (every type when `type` is empty).
    void unsubscribe(const QString& type, QObject* subscriber);
    int subscriptionCount(const QString& type) const;

    /// One event record from the server (a map of scope, type, body, sender, receiver).
    void receiveEvent(const QVariant& record);
    /// Delivers an event under its type to the subscribers, in order, without any filtering.
    void dispatch(ServerEvent& event);

private:
    friend class Singleton<ServerEventsManager>;
    ServerEventsManager();

    struct Subscription {
        QPointer<QObject> subscriber;
        Handler handler;
        int priority = 0;
        bool active = true;
    };
    QHash<QString, QList<std::shared_ptr<Subscription>>> m_subscriptions;
};

} // namespace brivo
