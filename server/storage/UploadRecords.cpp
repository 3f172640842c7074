/*
 * Keeps one row per stored upload with its owner and size, adds the sizes up per user, and hands
 * back file names while deleting their rows. Both take methods differ only in the condition they
 * pass to take().
 */
#include "server/storage/UploadRecords.h"

#include "server/storage/Database.h"

#include <QSqlQuery>

namespace brivo::server {

// A row that collides with a unique key of the table replaces the old one instead of failing.
bool UploadRecords::add(Id userId, const QString& fileName, qint64 bytes, const QDateTime& now) {
    return m_db
        .exec(QStringLiteral(
                  "INSERT OR REPLACE INTO uploads (file_name, user_id, bytes, at) VALUES (?, ?, ?, ?)"),
              {fileName, userId, bytes, Database::toDbTime(now)})
        .has_value();
}

qint64 UploadRecords::bytesOf(Id userId) const {
    // SUM over no rows is NULL, which COALESCE turns into 0.
    auto q =
        m_db.exec(QStringLiteral("SELECT COALESCE(SUM(bytes), 0) FROM uploads WHERE user_id = ?"), {userId});
    return q && q->next() ? q->value(0).toLongLong() : 0;
}

QStringList UploadRecords::takeOf(Id userId) {
    return take(QStringLiteral("user_id = ?"), {userId});
}

QStringList UploadRecords::takeOrphans() {
    return take(QStringLiteral("user_id NOT IN (SELECT id FROM users)"), {});
}

// The condition becomes part of the SQL text, so pass fixed text and bind the values. Names are
// read before the DELETE, since afterwards nothing tells which files the rows named.
QStringList UploadRecords::take(const QString& where, const QVariantList& values) {
    QStringList names;
    m_db.transaction([&] {
        auto q = m_db.exec(QStringLiteral("SELECT file_name FROM uploads WHERE ") + where, values);
        if (!q)
            return false;
        while (q->next())
            names.append(q->value(0).toString());
        return m_db.exec(QStringLiteral("DELETE FROM uploads WHERE ") + where, values).has_value();
    });
    return names;
}

} // namespace brivo::server
