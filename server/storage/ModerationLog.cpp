/*
 * Writes moderation actions as single rows and reads them back in pages, newest first. Logins are
 * stored beside the ids, so an entry can be read without looking up the users it names.
 */
#include "server/storage/ModerationLog.h"

#include "server/storage/Database.h"

namespace brivo::server {

bool ModerationLog::add(const Entry& e) {
    // An entry without a valid time gets the current UTC time, so callers may leave the field
    // unset.
    const QDateTime at = e.at.isValid() ? e.at : QDateTime::currentDateTimeUtc();
    return m_db
        .exec(
            QStringLiteral("INSERT INTO moderation_log (at, actor_id, actor_login, target_id, target_login, "
                           "action, room_id, minutes, detail) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {Database::toDbTime(at), e.actorId, e.actorLogin, e.targetId, e.targetLogin, e.action, e.roomId,
             e.minutes, e.detail})
        .has_value();
}

// Order follows the row id, so an entry added late with an earlier time still comes first. Limit
// 50 with offset 50 returns the 51st to 100th newest; entries added between two page reads shift
// the later page. A limit below 1 becomes 1, and a failed query gives an empty list, just like an
// empty log.
QVariantList ModerationLog::recent(int limit, int offset) const {
    QVariantList list;
    auto q = m_db.exec(
        QStringLiteral("SELECT at, actor_id, actor_login, target_id, target_login, action, room_id, "
                       "minutes, detail FROM moderation_log ORDER BY id DESC LIMIT ? OFFSET ?"),
        {qBound(1, limit, 10000), qMax(0, offset)});
    while (q && q->next()) {
        QVariantMap m;
        m.insert(QStringLiteral("at"), Database::fromDbTime(q->value(0)));
        m.insert(QStringLiteral("actor_id"), q->value(1).toLongLong());
        m.insert(QStringLiteral("actor_login"), q->value(2).toString());
        m.insert(QStringLiteral("target_id"), q->value(3).toLongLong());
        m.insert(QStringLiteral("target_login"), q->value(4).toString());
        m.insert(QStringLiteral("action"), q->value(5).toString());
        m.insert(QStringLiteral("room_id"), q->value(6).toLongLong());
        m.insert(QStringLiteral("minutes"), q->value(7).toInt());
        m.insert(QStringLiteral("detail"), q->value(8).toString());
        list.append(m);
    }
    return list;
}

} // namespace brivo::server
