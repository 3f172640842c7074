#pragma once

// Still to come: the room record's accessors and change events, the member list as a filtered and
// sorted list model, counts, the minute timer and the room's server-event handlers. What is here is
// the id and the member look-ups the event filter already needs; extend this class, keep its API.

#include "chat/client/models/ChatClient.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QVariantMap>

namespace brivo {

/// One chat room, built from a room record; for the current room, its members.
class ChatRoom : public QObject {
    Q_OBJECT
public:
    explicit ChatRoom(const QVariantMap& record, QObject* parent = nullptr);

    qint32 id() const;
    QVariantMap record() const { return m_record; }

    /// Every member, shown or not.
    QList<QSharedPointer<ChatClient>> chatClients() const { return m_members; }
    void addChatClient(const QSharedPointer<ChatClient>& client);
    /// False for none; true when a member has the same id or the same nickname.
    bool hasChatClient(const QSharedPointer<ChatClient>& client) const;
    /// hasChatClient() of the registered client of that id (false when not registered).
    bool hasChatClientWithId(qint32 id) const;
    /// Removes the first member with the same id or nickname; raises nothing.
    void removeChatClient(const QSharedPointer<ChatClient>& client);

private:
    static bool sameClient(const ChatClient& a, const ChatClient& b);

    QVariantMap m_record;
    QList<QSharedPointer<ChatClient>> m_members;
};

} // namespace brivo
