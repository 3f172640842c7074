/*
 * Keeps bans as rows of one table and answers whether one applies to a user, an address, a former
 * login or a token. The lookups share one SELECT and one row reader and differ in their WHERE
 * clause; the caller's now goes into each as a bound value. A failed query looks the same as no
 * match: the lookups return nothing and the deletions that count return 0. Rows are removed by
 * lifting or purging, while an expired row that is still stored is ignored by the lookups.
 */
#include "server/storage/BanStore.h"
#include "server/storage/UserStore.h"

#include "server/storage/Database.h"
#include "server/storage/PasswordHash.h"

#include <QCryptographicHash>

namespace brivo::server {

namespace {

// select() reads these columns by position, so their order must match the indexes there. The
// trailing space lets a WHERE clause be appended directly.
const QString kSelect =
    QStringLiteral("SELECT id, user_id, login, address, kind, since, until, by_user_id FROM bans ");

// The hash has no salt, so the same token gives the same text each time and can be found with a
// plain comparison in SQL.
QString tokenHash(const QString& token) {
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

// Returns nothing when neither target is given, when the user does not exist or when the insert
// fails. The Ban it returns is the one place to get the clear token, since select() does not read
// it back.
std::optional<Ban> BanStore::add(BanKind kind, std::optional<Id> userId, const QString& address,
                                 const QDateTime& until, Id byUserId, const QDateTime& now) {
    if (!userId && address.isEmpty())
        return std::nullopt;
    Ban ban;
    ban.userId = userId;
    ban.address = address;
    ban.kind = kind;
    ban.since = now.toUTC();
    ban.until = until.toUTC();
    ban.byUserId = byUserId;
    ban.token = PasswordHash::randomHex(16);
    if (userId) {
        // The login is copied into the ban so that it outlives the account; activeForFormerLogin()
        // depends on that copy. An unknown user ends here, before anything is stored.
        auto q = m_db.exec(QStringLiteral("SELECT login FROM users WHERE id = ?"), {*userId});
        if (!q || !q->next())
            return std::nullopt;
        ban.login = q->value(0).toString();
    }
    auto q = m_db.exec(
        QStringLiteral("INSERT INTO bans (user_id, login, address, kind, since, until, by_user_id, "
                       "token_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {userId ? QVariant(*userId) : QVariant(), ban.login, address, int(kind),
         Database::toDbTime(ban.since), Database::toDbTime(ban.until), byUserId, tokenHash(ban.token)});
    if (!q)
        return std::nullopt;
    ban.id = Database::lastInsertId(*q);
    return ban;
}

// The clause holds only fixed text with placeholders, and values must list their contents in the
// same order.
QList<Ban> BanStore::select(const QString& where, const QVariantList& values) const {
    QList<Ban> list;
    auto q = m_db.exec(kSelect + where, values);
    while (q && q->next()) {
        Ban b;
        b.id = q->value(0).toLongLong();
        // A NULL stays an empty optional instead of turning into user id 0.
        if (!q->value(1).isNull())
            b.userId = q->value(1).toLongLong();
        b.login = q->value(2).toString();
        b.address = q->value(3).toString();
        // Forces a stored number into the enum's range: 7 becomes 3 (Text) and -1 becomes 0
        // (Login).
        b.kind = BanKind(qBound(0, q->value(4).toInt(), 3));
        b.since = Database::fromDbTime(q->value(5));
        b.until = Database::fromDbTime(q->value(6));
        b.byUserId = q->value(7).toLongLong();
        list.append(b);
    }
    return list;
}

std::optional<Ban> BanStore::activeForUser(Id userId, BanKind kind, const QDateTime& now) const {
    // The comparison is strict, so a ban whose end equals now is already over. With several
    // matches the one that ends last is returned.
    const auto list =
        select(QStringLiteral("WHERE user_id = ? AND kind = ? AND until > ? ORDER BY until DESC LIMIT 1"),
               {userId, int(kind), Database::toDbTime(now)});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

std::optional<Ban> BanStore::activeForAddress(const QString& address, BanKind kind, const QDateTime& now,
                                              bool membersOnly) const {
    if (address.isEmpty())
        return std::nullopt;
    // The subquery finds only existing member accounts. Bans made on an address alone have a NULL
    // user_id, which never matches IN, so they are left out as well.
    const QString ofMember =
        membersOnly ? QStringLiteral(" AND user_id IN (SELECT id FROM users WHERE guest = 0)") : QString();
    const auto list = select(QStringLiteral("WHERE address = ? AND kind = ? AND until > ?") + ofMember +
                                 QStringLiteral(" ORDER BY until DESC LIMIT 1"),
                             {address, int(kind), Database::toDbTime(now)});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

std::optional<Ban> BanStore::activeForFormerLogin(const QString& login, BanKind kind,
                                                  const QDateTime& now) const {
    // Both logins go through loginKey(), so they are compared in the same form. An empty login is
    // skipped in the query because it marks a ban on an address alone. The rows come latest end
    // first, so the first match is the longest-lasting one.
    const QString key = UserStore::loginKey(login);
    // Few bans outlive their account, so they are compared here rather than indexed.
    for (const Ban& b :
         select(QStringLiteral("WHERE user_id IS NULL AND login != '' AND kind = ? AND until > ? "
                               "ORDER BY until DESC"),
                {int(kind), Database::toDbTime(now)}))
        if (UserStore::loginKey(b.login) == key)
            return b;
    return std::nullopt;
}

std::optional<Ban> BanStore::activeForToken(const QString& token, const QDateTime& now) const {
    if (token.isEmpty())
        return std::nullopt;
    // Restricted to Login bans: the token of an audio, video or text ban finds nothing here.
    const auto list = select(QStringLiteral("WHERE token_hash = ? AND kind = ? AND until > ?"),
                             {tokenHash(token), int(BanKind::Login), Database::toDbTime(now)});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

// The id breaks ties between bans made at the same moment, which keeps the list's order stable.
QList<Ban> BanStore::active(const QDateTime& now, std::optional<BanKind> kind) const {
    if (kind)
        return select(QStringLiteral("WHERE until > ? AND kind = ? ORDER BY since DESC, id DESC"),
                      {Database::toDbTime(now), int(*kind)});
    return select(QStringLiteral("WHERE until > ? ORDER BY since DESC, id DESC"), {Database::toDbTime(now)});
}

int BanStore::liftForUser(Id userId, std::optional<BanKind> kind) {
    auto q = kind ? m_db.exec(QStringLiteral("DELETE FROM bans WHERE user_id = ? AND kind = ?"),
                              {userId, int(*kind)})
                  : m_db.exec(QStringLiteral("DELETE FROM bans WHERE user_id = ?"), {userId});
    return q ? q->numRowsAffected() : 0;
}

int BanStore::liftForAddress(const QString& address) {
    // Bans on a user alone can have an empty address, and matching on it would lift all of them at
    // once.
    if (address.isEmpty())
        return 0;
    auto q = m_db.exec(QStringLiteral("DELETE FROM bans WHERE address = ?"), {address});
    return q ? q->numRowsAffected() : 0;
}

bool BanStore::lift(Id banId) {
    auto q = m_db.exec(QStringLiteral("DELETE FROM bans WHERE id = ?"), {banId});
    // False for an unknown id as well as for a failed query.
    return q && q->numRowsAffected() == 1;
}

int BanStore::purgeExpired(const QDateTime& now) {
    // The exact complement of the "until > ?" in the lookups, so a ban that is still active is not
    // deleted.
    auto q = m_db.exec(QStringLiteral("DELETE FROM bans WHERE until <= ?"), {Database::toDbTime(now)});
    return q ? q->numRowsAffected() : 0;
}

QString BanStore::kindName(BanKind kind) {
    switch (kind) {
    case BanKind::Login:
        return QStringLiteral("login");
    case BanKind::Audio:
        return QStringLiteral("audio");
    case BanKind::Video:
        return QStringLiteral("video");
    case BanKind::Text:
        return QStringLiteral("text");
    }
    // Reached only by a value outside the enum; select() clamps what it reads, so its bans do not
    // get here.
    return {};
}

QVariantMap BanStore::toRecord(const Ban& ban) {
    QVariantMap m;
    m.insert(QStringLiteral("id"), ban.id);
    m.insert(QStringLiteral("user_id"), ban.userId ? QVariant(*ban.userId) : QVariant());
    m.insert(QStringLiteral("login"), ban.login);
    m.insert(QStringLiteral("address"), ban.address);
    m.insert(QStringLiteral("kind"), kindName(ban.kind));
    m.insert(QStringLiteral("since"), ban.since);
    m.insert(QStringLiteral("until"), ban.until);
    m.insert(QStringLiteral("by_user_id"), ban.byUserId);
    return m;
}

} // namespace brivo::server
