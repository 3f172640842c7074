#pragma once

#include <QHash>
#include <QList>
#include <QObject>

namespace brivo {

class ChatClient;
class ServerEvent;

/// Delivers the server events every client handles to the live clients of the id concerned.
/// One subscription per event type (at the client's priority) instead of one per client keeps a
/// room switch of thousands of new clients linear; every live client still gets the events about
/// its id, registered or not. Subscribed under the event manager, so a new manager gets a new
/// router on the next client's creation.
class ChatClientEventRouter : public QObject {
    Q_OBJECT
public:
    /// Called by every client at creation and destruction.
    static void attach(ChatClient* client);
    static void detach(ChatClient* client);
    /// Live clients of an id (several when an old one outlived its registry entry).
    static QList<ChatClient*> clientsOf(qint32 id);

private:
    ChatClientEventRouter();
    static void ensure();
    using Method = void (ChatClient::*)(ServerEvent&);
    enum class Party { Sender, Body, Receiver };
    void route(const QString& type, Party party, Method method, int priority);
};

} // namespace brivo
