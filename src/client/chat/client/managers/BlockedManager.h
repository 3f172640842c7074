#pragma once

// Still to come: the sorted blocked-users list model, setBlocked from client records and the
// "blockedUsersCollectionChanged" event. What is here is the membership the event filter
// needs; extend this class, keep its API.

#include "chat/client/models/ChatClient.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>

namespace brivo {

/// The users the local user has blocked.
class BlockedManager : public QObject {
    Q_OBJECT
public:
    static BlockedManager* getInstance();
    static void resetInstance();

    void addBlocked(const QSharedPointer<ChatClient>& client);
    void removeBlocked(const QSharedPointer<ChatClient>& client);
    /// False for none; otherwise whether the client's id is marked blocked.
    bool isBlocked(const QSharedPointer<ChatClient>& client) const;
    QList<QSharedPointer<ChatClient>> users() const { return m_users; }

private:
    BlockedManager() = default;
    QList<QSharedPointer<ChatClient>> m_users;
    QHash<qint32, bool> m_ids;
};

} // namespace brivo
