/*
 * Stores room messages and trims each room's history as part of every append, so no separate
 * cleanup is needed. Row ids, not timestamps, define which message is newer, both when trimming
 * and when reading. Readers pick the newest rows first and then turn them round for display.
 */
#include "server/storage/MessageStore.h"

#include "server/storage/Database.h"

namespace brivo::server {

namespace {
// Also bounds one message, so a room's history stays small whatever clients send.
constexpr int kMaxBodyChars = 64 * 1024;
// Caps both what a room may retain and what one read may return.
constexpr int kMaxKeep = 1000;
} // namespace

// An overlong body is refused, not cut. The size counts UTF-16 units, so a character outside the
// basic plane counts as two.
bool MessageStore::append(Id roomId, Id userId, const QString& login, const QString& body,
                          const QDateTime& at, int keep) {
    if (body.size() > kMaxBodyChars)
        return false;
    // At least one row is kept, or the message just inserted would be trimmed at once; 0 becomes 1
    // and 5000 becomes 1000.
    keep = qBound(1, keep, kMaxKeep);
    return m_db.transaction([&] {
        if (!m_db.exec(QStringLiteral("INSERT INTO room_messages (room_id, user_id, login, body, at) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {roomId, userId, login, body, Database::toDbTime(at)}))
            return false;
        // The new row is already in the table here and counts towards keep. With 20 stored and
        // keep 20, the insert makes 21 and the oldest goes.
        return m_db
            .exec(QStringLiteral("DELETE FROM room_messages WHERE room_id = ? AND id NOT IN "
                                 "(SELECT id FROM room_messages WHERE room_id = ? ORDER BY id DESC LIMIT ?)"),
                  {roomId, roomId, keep})
            .has_value();
    });
}

QVariantList MessageStore::last(Id roomId, int limit) const {
    QVariantList list;
    // The inner query takes the newest rows, the outer one restores reading order: from ids 1 to 5
    // with limit 2 it picks 5 and 4, then returns 4 and 5. Negative limits become 0, since SQLite
    // reads a negative LIMIT as no limit.
    auto q = m_db.exec(
        QStringLiteral("SELECT login, body, at, user_id FROM (SELECT id, login, body, at, user_id "
                       "FROM room_messages WHERE room_id = ? ORDER BY id DESC LIMIT ?) ORDER BY id"),
        {roomId, qBound(0, limit, kMaxKeep)});
    while (q && q->next()) {
        QVariantMap m;
        m.insert(QStringLiteral("login"), q->value(0).toString());
        m.insert(QStringLiteral("body"), q->value(1).toString());
        m.insert(QStringLiteral("at"), Database::fromDbTime(q->value(2)));
        m.insert(QStringLiteral("user_id"), q->value(3).toLongLong());
        list.append(m);
    }
    return list;
}

// The limit applies to all rooms together, so a busy room can fill the whole result and quiet ones
// may not appear.
QVariantList MessageStore::lastAnyRoom(int limit) const {
    QVariantList list;
    auto q =
        m_db.exec(QStringLiteral("SELECT login, body, at, user_id, room_id FROM (SELECT * FROM room_messages "
                                 "ORDER BY id DESC LIMIT ?) ORDER BY id"),
                  {qBound(0, limit, kMaxKeep)});
    while (q && q->next()) {
        QVariantMap m;
        m.insert(QStringLiteral("login"), q->value(0).toString());
        m.insert(QStringLiteral("body"), q->value(1).toString());
        m.insert(QStringLiteral("at"), Database::fromDbTime(q->value(2)));
        m.insert(QStringLiteral("user_id"), q->value(3).toLongLong());
        m.insert(QStringLiteral("room_id"), q->value(4).toLongLong());
        list.append(m);
    }
    return list;
}

// Clearing a room without messages also succeeds; false means the statement failed.
bool MessageStore::clearRoom(Id roomId) {
    return m_db.exec(QStringLiteral("DELETE FROM room_messages WHERE room_id = ?"), {roomId}).has_value();
}

} // namespace brivo::server
