/*
 * Issues and checks mailed tokens, storing a hash in place of the token. Issuing clears out old
 * rows and inserts the new one in a transaction; a later check hashes the presented text and looks
 * for an unexpired row of the same purpose. Consuming is that same check followed by deletion of
 * the row.
 */
#include "server/storage/MailTokenStore.h"

#include "server/storage/Database.h"
#include "server/storage/PasswordHash.h"

#include <QCryptographicHash>

namespace brivo::server {

namespace {
QString tokenHash(const QString& token) {
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}
} // namespace

QString MailTokenStore::issue(Id userId, Purpose purpose, const QDateTime& expires, const QDateTime& now) {
    const QString token = PasswordHash::randomHex(16);
    const bool ok = m_db.transaction([&] {
        // The delete must precede the insert, because the new row has the same user and purpose
        // and would be removed too. It also sweeps out expired tokens of all users.
        return m_db.exec(QStringLiteral(
                             "DELETE FROM mail_tokens WHERE expires <= ? OR (user_id = ? AND purpose = ?)"),
                         {Database::toDbTime(now), userId, int(purpose)}) &&
               m_db.exec(QStringLiteral("INSERT INTO mail_tokens (token_hash, user_id, purpose, expires) "
                                        "VALUES (?, ?, ?, ?)"),
                         {tokenHash(token), userId, int(purpose), Database::toDbTime(expires)});
    });
    // The plain token leaves only once its hash is stored; a null string means failure.
    return ok ? token : QString();
}

std::optional<Id> MailTokenStore::peek(const QString& token, Purpose purpose, const QDateTime& now) const {
    if (token.isEmpty())
        return std::nullopt;
    auto q = m_db.exec(QStringLiteral("SELECT user_id FROM mail_tokens WHERE token_hash = ? AND purpose = ? "
                                      "AND expires > ?"),
                       {tokenHash(token), int(purpose), Database::toDbTime(now)});
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toLongLong();
}

// peek() runs first because the delete removes the row it reads. The delete ignores purpose and
// expiry, so a recovery token presented for verification yields nullopt and is gone afterwards.
std::optional<Id> MailTokenStore::consume(const QString& token, Purpose purpose, const QDateTime& now) {
    const auto userId = peek(token, purpose, now);
    if (!token.isEmpty() &&
        !m_db.exec(QStringLiteral("DELETE FROM mail_tokens WHERE token_hash = ?"), {tokenHash(token)}))
        return std::nullopt; // not used up, so not good for this use either
    return userId;
}

} // namespace brivo::server
