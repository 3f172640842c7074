/*
 * Keeps user groups and the ruler-to-ruled pairs between them in SQL tables, handing groups out as
 * variant maps. Lookups share one SELECT and one row converter, and single-column changes share
 * one UPDATE helper that reports whether a row was hit. Changes that take several statements run
 * inside a database transaction. Permission queries combine the ruler's own bits with the pairs in
 * group_rules, so a bit counts over another group only where such a pair exists.
 */
#include "server/storage/GroupStore.h"

#include "server/storage/Database.h"

namespace brivo::server {

namespace {

// The trailing space lets callers append a WHERE or ORDER BY clause directly. toRecord() reads
// these columns by position, so a change in their order must be made there too.
const QString kSelect =
    QStringLiteral("SELECT id, name, color, image, permissions, tabs_permissions FROM groups ");

QVariantMap toRecord(const QSqlQuery& q) {
    QVariantMap m;
    m.insert(QStringLiteral("id"), q.value(0).toLongLong());
    m.insert(QStringLiteral("name"), q.value(1).toString());
    m.insert(QStringLiteral("color"), q.value(2).toString());
    m.insert(QStringLiteral("image"), q.value(3).toString());
    m.insert(QStringLiteral("permissions"), q.value(4).toInt());
    m.insert(QStringLiteral("tabs_permissions"), q.value(5).toInt());
    return m;
}

// At most six hex digits, so the value fits RRGGBB; "ff" passes, while "" and "1234567" fail on
// length before any parsing.
bool isHexColor(const QString& text) {
    if (text.isEmpty() || text.size() > 6)
        return false;
    bool ok = false;
    text.toUInt(&ok, 16);
    return ok;
}

} // namespace

std::optional<Id> GroupStore::create(const QString& name, const QString& color, const QString& image,
                                     qint32 permissions, qint32 tabs, std::optional<Id> id) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !isHexColor(color))
        return std::nullopt;
    // A null id makes the database choose one; lastInsertId() then reports the id for both cases.
    auto q =
        m_db.exec(QStringLiteral("INSERT INTO groups (id, name, color, image, permissions, tabs_permissions) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {id ? QVariant(*id) : QVariant(), trimmed, color, image, permissions, tabs});
    if (!q)
        return std::nullopt;
    return Database::lastInsertId(*q);
}

QVariantList GroupStore::all() const {
    QVariantList list;
    auto q = m_db.exec(kSelect + QStringLiteral("ORDER BY id"));
    while (q && q->next())
        list.append(toRecord(*q));
    return list;
}

std::optional<QVariantMap> GroupStore::byId(Id id) const {
    auto q = m_db.exec(kSelect + QStringLiteral("WHERE id = ?"), {id});
    if (!q || !q->next())
        return std::nullopt;
    return toRecord(*q);
}

std::optional<QVariantMap> GroupStore::byName(const QString& name) const {
    // create() and rename() store trimmed names, so the search text is trimmed the same way to
    // match them.
    auto q = m_db.exec(kSelect + QStringLiteral("WHERE name = ?"), {name.trimmed()});
    if (!q || !q->next())
        return std::nullopt;
    return toRecord(*q);
}

namespace {
// SQL cannot bind a column name, so column is pasted into the statement and must be a literal from
// this code, never user input. The value and id are bound. An unknown id updates no row and gives
// false.
bool updateOne(Database& db, const char* column, const QVariant& value, Id id) {
    auto q = db.exec(QStringLiteral("UPDATE groups SET %1 = ? WHERE id = ?").arg(QLatin1String(column)),
                     {value, id});
    return q && q->numRowsAffected() == 1;
}
} // namespace

bool GroupStore::rename(Id id, const QString& name) {
    return !name.trimmed().isEmpty() && updateOne(m_db, "name", name.trimmed(), id);
}
bool GroupStore::setPermissions(Id id, qint32 permissions) {
    return updateOne(m_db, "permissions", permissions, id);
}
bool GroupStore::setTabsPermissions(Id id, qint32 tabs) {
    return updateOne(m_db, "tabs_permissions", tabs, id);
}
bool GroupStore::setColor(Id id, const QString& hexColor) {
    return isHexColor(hexColor) && updateOne(m_db, "color", hexColor, id);
}
bool GroupStore::setImage(Id id, const QString& fileName) {
    return updateOne(m_db, "image", fileName, id);
}

bool GroupStore::remove(Id id, Id moveUsersTo) {
    // An UPDATE or DELETE that matches nothing still succeeds, so missing groups have to be caught
    // here.
    if (id == moveUsersTo || !byId(id) || !byId(moveUsersTo))
        return false;
    // Users move before the group goes, so none is left pointing at a deleted group.
    return m_db.transaction([&] {
        return m_db.exec(QStringLiteral("UPDATE users SET group_id = ? WHERE group_id = ?"),
                         {moveUsersTo, id}) &&
               m_db.exec(QStringLiteral("DELETE FROM groups WHERE id = ?"), {id});
    });
}

QList<Id> GroupStore::ruledGroupIds(Id groupId) const {
    QList<Id> ids;
    auto q = m_db.exec(
        QStringLiteral("SELECT ruled_id FROM group_rules WHERE ruler_id = ? ORDER BY ruled_id"), {groupId});
    while (q && q->next())
        ids.append(q->value(0).toLongLong());
    return ids;
}

bool GroupStore::setRuledGroupIds(Id groupId, const QList<Id>& ruled) {
    if (!byId(groupId))
        return false;
    // The old pairs are deleted first, so an empty list simply leaves the group ruling nobody. OR
    // IGNORE lets a repeated id in ruled pass without failing the whole replacement.
    return m_db.transaction([&] {
        if (!m_db.exec(QStringLiteral("DELETE FROM group_rules WHERE ruler_id = ?"), {groupId}))
            return false;
        for (Id id : ruled) {
            // INSERT ... SELECT drops ids of groups that do not exist.
            if (!m_db.exec(QStringLiteral("INSERT OR IGNORE INTO group_rules (ruler_id, ruled_id) "
                                          "SELECT ?, id FROM groups WHERE id = ?"),
                           {groupId, id}))
                return false;
        }
        return true;
    });
}

// The join yields a row only when the ruling pair exists. A ruler with permissions 35 (kick 1, ban
// 2, use chat 32) gives 35 & 8207 = 3 over a ruled group: chat use is no power over others and
// drops out. A group has no power over its own members unless it is paired with itself.
qint32 GroupStore::permissionsOver(Id rulerGroupId, Id targetGroupId) const {
    auto q =
        m_db.exec(QStringLiteral("SELECT g.permissions FROM group_rules r JOIN groups g ON g.id = r.ruler_id "
                                 "WHERE r.ruler_id = ? AND r.ruled_id = ?"),
                  {rulerGroupId, targetGroupId});
    if (!q || !q->next())
        return 0;
    return q->value(0).toInt() & kRulingPermissionMask;
}

QVariantList GroupStore::activePermissions(Id rulerGroupId) const {
    QVariantList list;
    auto ruler = byId(rulerGroupId);
    // An unknown ruler gets 0 bits, so every group is still listed, each with permission 0.
    const qint32 bits =
        ruler ? ruler->value(QStringLiteral("permissions")).toInt() & kRulingPermissionMask : 0;
    const QList<Id> ruled = ruledGroupIds(rulerGroupId);
    auto q = m_db.exec(QStringLiteral("SELECT id FROM groups ORDER BY id"));
    while (q && q->next()) {
        const Id id = q->value(0).toLongLong();
        QVariantMap entry;
        entry.insert(QStringLiteral("group"), id);
        entry.insert(QStringLiteral("permission"), ruled.contains(id) ? bits : 0);
        list.append(entry);
    }
    return list;
}

} // namespace brivo::server
