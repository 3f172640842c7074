/*
 * Changes the list and the id set together, so membership tests need no search through the list.
 */
#include "chat/client/managers/ClientListKeeper.h"

#include "chat/client/models/ChatClient.h"

namespace brivo {

void ClientListKeeper::replace(const QVariantList& records) {
    QList<QSharedPointer<ChatClient>> clients;
    m_ids.clear();
    for (const QVariant& r : records) {
        const auto c = ChatClient::updateOrCreate(r);
        // Ids 5, 8, 5 leave two entries, the first 5 and the 8; a record that yields no client is
        // skipped.
        if (!c || m_ids.contains(c->id()))
            continue;
        clients.append(c);
        m_ids.insert(c->id());
    }
    m_users.setClients(clients);
}

bool ClientListKeeper::add(const QSharedPointer<ChatClient>& client) {
    if (!client || m_ids.contains(client->id()))
        return false;
    // The list goes first, because an id it refuses must not be marked as held.
    if (!m_users.add(client))
        return false;
    m_ids.insert(client->id());
    return true;
}

bool ClientListKeeper::remove(qint32 id) {
    // The model removes by pointer, so the held object is found by id first.
    const auto held = m_users.findByIdOrNick(id, {});
    if (!held || !m_users.remove(held.data()))
        return false;
    m_ids.remove(id);
    return true;
}

bool ClientListKeeper::contains(const ChatClient* client) const {
    return client && m_ids.contains(client->id());
}

} // namespace brivo
