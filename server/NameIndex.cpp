/*
 * Tells whether a name could pass for that of a stored account. The first isConfusable call fills
 * the key table from all stored logins; until then accountCreated and accountRemoved do nothing,
 * since that fill reads the store itself. Afterwards they keep the table current. accountRemoved
 * takes the login from the stored row, so it must run before that row is deleted.
 */
#include "server/NameIndex.h"

#include "server/NameRules.h"
#include "server/storage/UserStore.h"

namespace brivo::server {

NameIndex::NameIndex(UserStore& users)
    : m_users(users) {}

bool NameIndex::isConfusable(const QString& name) {
    if (!m_built) {
        for (const auto& [id, login] : m_users.allLogins())
            add(id, login);
        m_built = true;
    }
    const QString loginKey = UserStore::loginKey(name);
    for (const QString& key : NameRules::lookAlikeKeys(name)) {
        // Entries with equal keys lie next to each other in a QMultiHash, so the walk ends at the
        // first other key; erase already returns the next entry.
        for (auto it = m_byKey.find(key); it != m_byKey.end() && it.key() == key;) {
            const auto row = m_users.byId(it->id);
            if (!row || UserStore::loginKey(row->value("login").toString()) != it->loginKey) {
                it = m_byKey.erase(it); // the account is gone (its id may be another's now)
                continue;
            }
            // The very same name is for the other rules (taken, a guest's own name again).
            if (it->loginKey != loginKey)
                return true;
            ++it;
        }
    }
    return false;
}

void NameIndex::add(Id userId, const QString& login) {
    for (const QString& key : NameRules::lookAlikeKeys(login))
        m_byKey.insert(key, NamedAccount{userId, UserStore::loginKey(login)});
}

void NameIndex::accountCreated(Id userId, const QString& login) {
    if (m_built)
        add(userId, login);
}

void NameIndex::accountRemoved(Id userId) {
    if (!m_built)
        return;
    const auto row = m_users.byId(userId);
    if (!row)
        return;
    for (const QString& key : NameRules::lookAlikeKeys(row->value("login").toString()))
        for (auto it = m_byKey.find(key); it != m_byKey.end() && it.key() == key;)
            it = it->id == userId ? m_byKey.erase(it) : std::next(it);
}

} // namespace brivo::server
