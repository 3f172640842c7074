#pragma once

#include "chat/client/managers/ClientListKeeper.h"
#include "chat/client/models/ClientListModel.h"
#include "util/Singleton.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QVariantList>

namespace brivo {

class ChatClient;

/// The users the local user has blocked: a sorted list (as the buddy list) and the set of their
/// ids. The event filter drops their private messages; the screens ignore their calls and
/// invitations. Changes only the local list; the screens make the remote calls.
class BlockedManager : public QObject, public Singleton<BlockedManager> {
    Q_OBJECT
    Q_PROPERTY(brivo::ClientListModel* users READ users CONSTANT)
public:
    /// Replaces the list; every record goes through the registry (updateOrCreate).
    void setBlocked(const QVariantList& records);
    /// Nothing when the id is already blocked.
    void addBlocked(const QSharedPointer<ChatClient>& client);
    /// Removes the entry with this id (the user may have left since the list showed him).
    void removeBlocked(qint32 id);
    /// False for none; otherwise whether the client's id is marked blocked.
    bool isBlocked(const QSharedPointer<ChatClient>& client) const;
    Q_INVOKABLE bool isBlocked(const brivo::ChatClient* client) const;
    ClientListModel* users() { return m_list.model(); }
    QList<QSharedPointer<ChatClient>> userList() const { return m_list.model()->shown(); }

signals:
    void blockedUsersCollectionChanged();

private:
    friend class Singleton<BlockedManager>;
    BlockedManager() = default;

    ClientListKeeper m_list;
};

} // namespace brivo
