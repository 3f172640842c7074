#pragma once

#include "chat/client/managers/ClientListKeeper.h"
#include "chat/client/models/ClientListModel.h"
#include "util/Singleton.h"

#include <QObject>
#include <QSharedPointer>
#include <QVariantList>

namespace brivo {

class ChatClient;

/// The local user's buddies: a sorted list of registered clients (higher group permission value
/// first, users without a loaded group last, then nickname ignoring case) and the set of their
/// ids. Changes only the local list; the screens make the remote calls.
class BuddiesManager : public QObject, public Singleton<BuddiesManager> {
    Q_OBJECT
    Q_PROPERTY(brivo::ClientListModel* users READ users CONSTANT)
public:
    /// Replaces the list; every record goes through the registry (updateOrCreate).
    void setBuddies(const QVariantList& records);
    /// Nothing when the id is already a buddy.
    void addBuddy(const QSharedPointer<ChatClient>& client);
    /// Removes the entry with this id (the user may have left since the list showed him).
    void removeBuddy(qint32 id);
    bool isBuddy(const QSharedPointer<ChatClient>& client) const;
    Q_INVOKABLE bool isBuddy(const brivo::ChatClient* client) const;
    ClientListModel* users() { return m_list.model(); }

signals:
    void buddiesManagerUsersChanged();

private:
    friend class Singleton<BuddiesManager>;
    BuddiesManager();
    /// The listed client of this id, whichever object the registry holds now.
    QSharedPointer<ChatClient> listed(qint32 id) const;

    ClientListKeeper m_list;
};

} // namespace brivo
