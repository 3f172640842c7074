#pragma once

#include "chat/client/models/ClientListModel.h"

#include <QSet>
#include <QSharedPointer>
#include <QVariantList>

namespace brivo {

class ChatClient;

/// A sorted list of registered clients and the set of their ids, kept in step: the common core
/// of the buddy and blocked lists. Changes only the local list; the owner emits its own signal.
class ClientListKeeper {
public:
    ClientListKeeper() { m_users.setAutoRefresh(true); }
    ClientListKeeper(const ClientListKeeper&) = delete;
    ClientListKeeper& operator=(const ClientListKeeper&) = delete;

    /// Replaces the list; every record goes through the registry (updateOrCreate), repeated ids
    /// are kept once.
    void replace(const QVariantList& records);
    /// False (nothing changes) when null, the id is already held, or the list refuses it.
    bool add(const QSharedPointer<ChatClient>& client);
    /// Removes the entry with this id, whichever object it holds: the registry may have dropped
    /// or replaced the user since.
    bool remove(qint32 id);
    /// False for none; otherwise whether the client's id is held.
    bool contains(const ChatClient* client) const;

    ClientListModel* model() { return &m_users; }
    const ClientListModel* model() const { return &m_users; }

private:
    ClientListModel m_users;
    QSet<qint32> m_ids;
};

} // namespace brivo
