/*
 * Keeps one-way links between users in the contacts table, one row per owner, other and kind, so a
 * buddy entry and a block can exist for the same pair. A failed statement looks like false or an
 * empty list to the caller.
 */
#include "server/storage/ContactStore.h"

#include "server/storage/Database.h"

namespace brivo::server {

bool ContactStore::add(Kind kind, Id owner, Id other) {
    if (owner == other)
        return false;
    // Foreign keys refuse unknown users; the unique key refuses a second copy.
    auto q = m_db.exec(QStringLiteral("INSERT OR IGNORE INTO contacts (owner_id, other_id, kind) "
                                      "SELECT ?, ?, ? WHERE EXISTS (SELECT 1 FROM users WHERE id = ?) "
                                      "AND EXISTS (SELECT 1 FROM users WHERE id = ?)"),
                       {owner, other, int(kind), owner, other});
    // OR IGNORE does not cover foreign key violations, so the EXISTS tests turn an unknown user
    // into zero inserted rows instead of a failed statement. A duplicate also affects 0 rows and
    // gives false.
    return q && q->numRowsAffected() == 1;
}

bool ContactStore::remove(Kind kind, Id owner, Id other) {
    auto q =
        m_db.exec(QStringLiteral("DELETE FROM contacts WHERE owner_id = ? AND other_id = ? AND kind = ?"),
                  {owner, other, int(kind)});
    return q && q->numRowsAffected() == 1;
}

bool ContactStore::has(Kind kind, Id owner, Id other) const {
    auto q =
        m_db.exec(QStringLiteral("SELECT 1 FROM contacts WHERE owner_id = ? AND other_id = ? AND kind = ?"),
                  {owner, other, int(kind)});
    return q && q->next();
}

QList<Id> ContactStore::ids(Kind kind, Id owner) const {
    QList<Id> list;
    auto q =
        m_db.exec(QStringLiteral("SELECT other_id FROM contacts WHERE owner_id = ? AND kind = ? ORDER BY id"),
                  {owner, int(kind)});
    while (q && q->next())
        list.append(q->value(0).toLongLong());
    return list;
}

} // namespace brivo::server
