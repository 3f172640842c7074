/*
 * Stores member and guest accounts in the users table and answers look-ups, password checks, visit
 * counts and ranked lists. Both ways of creating an account end in insert(), and full user records
 * are read through one() or many(), which share a column list and rowToMap(). Logins are compared
 * by loginKey(), so stored keys and look-ups must use the same folding. Passwords arrive as client
 * digests, are lower-cased and then hashed; an empty stored hash means that the account has no
 * password login.
 */
#include "server/storage/UserStore.h"

#include "server/storage/Database.h"
#include "server/storage/PasswordHash.h"

#include <QRegularExpression>

namespace brivo::server {

namespace {

// rowToMap() reads these by position, 0 to 15, so both must change together. The prefixes are
// needed because users and groups both have an id.
const QString kColumns = QStringLiteral(
    "u.id, u.login, u.login_censored, u.status, u.visible, u.group_id, g.name, u.profile, u.settings, "
    "u.counter_all, u.counter_daily, u.email, u.guest, u.verified, u.registered_at, u.last_visit");
// The LEFT JOIN keeps users whose group does not exist; their group_name comes out empty.
const QString kFrom = QStringLiteral(" FROM users u LEFT JOIN groups g ON g.id = u.group_id ");

// A stored hash to check against when the login is unknown, so both paths cost the same.
const QString& dummyHash() {
    // Made once, on the first call, with the default iteration count, so that a check against it
    // takes as long as one against a real hash of that count.
    static const QString hash = PasswordHash::make(QStringLiteral("no such user"));
    return hash;
}

// Expects a query on a row selected with kColumns. "visible" stays an int of 1 or 0, while "guest"
// and "verified" become bools.
QVariantMap rowToMap(const QSqlQuery& q) {
    QVariantMap m;
    m.insert(QStringLiteral("id"), q.value(0).toLongLong());
    m.insert(QStringLiteral("login"), q.value(1).toString());
    m.insert(QStringLiteral("loginCensored"), q.value(2).toString());
    m.insert(QStringLiteral("status"), q.value(3).toString());
    m.insert(QStringLiteral("visible"), q.value(4).toInt() ? 1 : 0);
    m.insert(QStringLiteral("group_id"), q.value(5).toLongLong());
    m.insert(QStringLiteral("group_name"), q.value(6).toString());
    m.insert(QStringLiteral("profile"), q.value(7).toString());
    m.insert(QStringLiteral("settings"), q.value(8).toString());
    m.insert(QStringLiteral("counter_all"), q.value(9).toInt());
    m.insert(QStringLiteral("counter_daily"), q.value(10).toInt());
    m.insert(QStringLiteral("email"), q.value(11).toString());
    m.insert(QStringLiteral("guest"), q.value(12).toInt() != 0);
    m.insert(QStringLiteral("verified"), q.value(13).toInt() != 0);
    m.insert(QStringLiteral("registered_at"), Database::fromDbTime(q.value(14)));
    m.insert(QStringLiteral("last_visit"), Database::fromDbTime(q.value(15)));
    return m;
}

// Addresses end up in mail headers: one line, one "@", no spaces or controls.
bool plausibleEmail(const QString& email) {
    // The address is optional, so an empty one passes.
    if (email.isEmpty())
        return true;
    // Neither side may contain "@", so "a@b" matches and "a@b@c" does not; a dot in the domain is
    // not required. Pass trimmed text, because "$" also matches just before a final line break.
    static const QRegularExpression re(
        QStringLiteral("^[^@\\s\\x00-\\x1f\\x7f<>,;\"]+@[^@\\s\\x00-\\x1f\\x7f<>,;\"]+$"));
    return email.size() <= 254 && re.match(email).hasMatch();
}

// Makes text literal inside a LIKE pattern whose escape character is the backslash. The backslash
// must be replaced first, or the ones added for % and _ would be doubled. For example, 50%_a
// becomes 50\%\_a.
QString escapeLike(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

} // namespace

// A guest's digest is ignored and his hash stays empty, which storedPassword() treats as no
// password login.
std::optional<Id> UserStore::create(const QString& login, const QString& clientDigest, const QString& email,
                                    Id groupId, bool guest, const QDateTime& now) {
    QString hash;
    if (!guest) {
        // Hex digits may arrive in either case, but the hash depends on the exact text.
        // checkPassword() lower-cases in the same way, so both sides agree.
        const QString digest = clientDigest.toLower();
        if (!PasswordHash::isClientDigest(digest))
            return std::nullopt;
        hash = PasswordHash::make(digest);
    }
    return insert(login, hash, email, groupId, guest, now);
}

std::optional<Id> UserStore::createMember(const QString& login, const QString& storedHash,
                                          const QString& email, Id groupId, const QDateTime& now) {
    // An empty hash would create a member who can never log in by password.
    if (storedHash.isEmpty())
        return std::nullopt;
    return insert(login, storedHash, email, groupId, false, now);
}

// The login is trimmed before it is stored, so " Anna " becomes login "Anna" with key "anna". A
// login that is already taken shows up here as a failed INSERT, not through a look-up beforehand.
std::optional<Id> UserStore::insert(const QString& login, const QString& hash, const QString& email,
                                    Id groupId, bool guest, const QDateTime& now) {
    const QString name = login.trimmed();
    if (name.isEmpty() || !plausibleEmail(email.trimmed()))
        return std::nullopt;
    // The default argument is an invalid time and means the current one.
    const QDateTime at = now.isValid() ? now : QDateTime::currentDateTimeUtc();
    // The censored login starts equal to the login until setLoginCensored() changes it, and new
    // accounts start unverified.
    auto q = m_db.exec(
        QStringLiteral("INSERT INTO users (login, login_key, login_censored, password_hash, email, "
                       "group_id, registered_at, guest, verified) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {name, loginKey(name), name, hash, email.trimmed(), groupId, Database::toDbTime(at), guest ? 1 : 0,
         0});
    if (!q)
        return std::nullopt;
    return Database::lastInsertId(*q);
}

// The condition is pasted into the SQL, so it must be fixed text that uses the u. and g. prefixes,
// with outside values bound. Only the first row is used.
std::optional<QVariantMap> UserStore::one(const QString& where, const QVariantList& values) const {
    auto q = m_db.exec(QStringLiteral("SELECT ") + kColumns + kFrom + where, values);
    if (!q || !q->next())
        return std::nullopt;
    return rowToMap(*q);
}

// The tail may hold WHERE, ORDER BY and LIMIT. No match and a failed query both give an empty
// list.
QVariantList UserStore::many(const QString& tail, const QVariantList& values) const {
    QVariantList list;
    auto q = m_db.exec(QStringLiteral("SELECT ") + kColumns + kFrom + tail, values);
    while (q && q->next())
        list.append(rowToMap(*q));
    return list;
}

std::optional<QVariantMap> UserStore::byId(Id id) const {
    return one(QStringLiteral("WHERE u.id = ?"), {id});
}

std::optional<QVariantMap> UserStore::byLogin(const QString& login) const {
    return one(QStringLiteral("WHERE u.login_key = ?"), {loginKey(login)});
}

std::optional<Id> UserStore::idByLogin(const QString& login) const {
    auto q = m_db.exec(QStringLiteral("SELECT id FROM users WHERE login_key = ?"), {loginKey(login)});
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toLongLong();
}

std::optional<Id> UserStore::idByEmail(const QString& email) const {
    const QString address = email.trimmed();
    // Accounts may have no address, and an empty search must not find one of them.
    if (address.isEmpty())
        return std::nullopt;
    // Several members may share an address; the lowest id wins. NOCASE folds only ASCII letters.
    auto q = m_db.exec(QStringLiteral("SELECT id FROM users WHERE guest = 0 AND email = ? COLLATE NOCASE "
                                      "ORDER BY id LIMIT 1"),
                       {address});
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toLongLong();
}

std::optional<Id> UserStore::checkPassword(const QString& login, const QString& clientDigest) const {
    const StoredPassword stored = storedPassword(login);
    // The hash is verified before the id is looked at, so an unknown login goes through the same
    // key derivation as a known one. Swapping the two conditions would let response time show
    // which logins exist.
    if (!PasswordHash::verify(stored.hash, clientDigest.toLower()) || !stored.id)
        return std::nullopt;
    return stored.id;
}

// An unknown login, a guest, an account with an empty hash and a failed query all give the same
// answer: no id and the dummy hash. The missing id is what rejects the login, so callers must test
// it as well as the hash.
UserStore::StoredPassword UserStore::storedPassword(const QString& login) const {
    auto q = m_db.exec(QStringLiteral("SELECT id, password_hash, guest FROM users WHERE login_key = ?"),
                       {loginKey(login)});
    if (!q || !q->next() || q->value(2).toInt() != 0 || q->value(1).toString().isEmpty())
        return {std::nullopt, dummyHash()};
    return {q->value(0).toLongLong(), q->value(1).toString()};
}

// Stored keys were made by this function, so changing the folding would leave existing accounts
// out of reach until their keys are rebuilt.
QString UserStore::loginKey(const QString& login) {
    return login.trimmed().toCaseFolded();
}

bool UserStore::setPassword(Id id, const QString& clientDigest) {
    const QString digest = clientDigest.toLower();
    if (!PasswordHash::isClientDigest(digest))
        return false;
    return setStoredPassword(id, PasswordHash::make(digest));
}

// The guest condition keeps guests without a password: for them no row matches and the result is
// false.
bool UserStore::setStoredPassword(Id id, const QString& storedHash) {
    if (storedHash.isEmpty())
        return false;
    auto q = m_db.exec(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ? AND guest = 0"),
                       {storedHash, id});
    return q && q->numRowsAffected() == 1;
}

namespace {
// The column name becomes part of the SQL, so pass only literals. SQLite counts matched rows even
// when the value stays the same, so false means an unknown id or a failed statement, not "nothing
// changed".
bool updateOne(Database& db, const char* column, const QVariant& value, Id id) {
    auto q = db.exec(QStringLiteral("UPDATE users SET %1 = ? WHERE id = ?").arg(QLatin1String(column)),
                     {value, id});
    return q && q->numRowsAffected() == 1;
}
} // namespace

// An empty address is accepted and clears the stored one.
bool UserStore::setEmail(Id id, const QString& email) {
    if (!plausibleEmail(email.trimmed()))
        return false;
    return updateOne(m_db, "email", email.trimmed(), id);
}
bool UserStore::setGroup(Id id, Id groupId) {
    return updateOne(m_db, "group_id", groupId, id);
}
bool UserStore::setLoginCensored(Id id, const QString& text) {
    return updateOne(m_db, "login_censored", text, id);
}
// The text is stored as given, without being parsed.
bool UserStore::setProfile(Id id, const QString& json) {
    return updateOne(m_db, "profile", json, id);
}
bool UserStore::setSettings(Id id, const QString& json) {
    return updateOne(m_db, "settings", json, id);
}
bool UserStore::setStatus(Id id, const QString& status) {
    return updateOne(m_db, "status", status, id);
}
bool UserStore::setVisible(Id id, bool visible) {
    return updateOne(m_db, "visible", visible ? 1 : 0, id);
}
bool UserStore::setVerified(Id id, bool verified) {
    return updateOne(m_db, "verified", verified ? 1 : 0, id);
}

QString UserStore::profile(Id id) const {
    auto q = m_db.exec(QStringLiteral("SELECT profile FROM users WHERE id = ?"), {id});
    return q && q->next() ? q->value(0).toString() : QString();
}

QString UserStore::settings(Id id) const {
    auto q = m_db.exec(QStringLiteral("SELECT settings FROM users WHERE id = ?"), {id});
    return q && q->next() ? q->value(0).toString() : QString();
}

// The previous visit must be read before the update, which overwrites it with now.
bool UserStore::recordVisit(Id id, const QDateTime& now) {
    auto q = m_db.exec(QStringLiteral("SELECT last_visit FROM users WHERE id = ?"), {id});
    if (!q || !q->next())
        return false;
    const QDateTime last = Database::fromDbTime(q->value(0));
    // Both dates are taken in UTC. A visit at 23:50 followed by one at 00:10 starts counter_daily
    // again at 1, while counter_all grows by one each time. A first visit has no valid previous
    // time and also starts at 1.
    const bool sameDay = last.isValid() && last.date() == now.toUTC().date();
    auto u = m_db.exec(QStringLiteral("UPDATE users SET counter_all = counter_all + 1, counter_daily = %1, "
                                      "last_visit = ? WHERE id = ?")
                           .arg(sameDay ? QStringLiteral("counter_daily + 1") : QStringLiteral("1")),
                       {Database::toDbTime(now), id});
    return u && u->numRowsAffected() == 1;
}

bool UserStore::remove(Id id) {
    auto q = m_db.exec(QStringLiteral("DELETE FROM users WHERE id = ?"), {id});
    return q && q->numRowsAffected() == 1;
}

// Includes guests, in no set order, with logins as stored and not as folded keys.
QList<QPair<Id, QString>> UserStore::allLogins() const {
    QList<QPair<Id, QString>> out;
    auto q = m_db.exec(QStringLiteral("SELECT id, login FROM users"));
    while (q && q->next())
        out.append({q->value(0).toLongLong(), q->value(1).toString()});
    return out;
}

// The bans must be detached before the account is deleted, because the inner SELECT finds the
// guest only while his row exists. It also requires guest = 1, so a member's bans are left alone.
// For a member or unknown id both statements run without touching a row, which is why the result
// is kept in removed.
bool UserStore::removeGuest(Id id) {
    bool removed = false;
    m_db.transaction([&] {
        if (!m_db.exec(QStringLiteral("UPDATE bans SET user_id = NULL WHERE user_id = "
                                      "(SELECT id FROM users WHERE id = ? AND guest = 1)"),
                       {id}))
            return false;
        auto q = m_db.exec(QStringLiteral("DELETE FROM users WHERE id = ? AND guest = 1"), {id});
        removed = q && q->numRowsAffected() == 1;
        return q.has_value();
    });
    return removed;
}

// Same order as removeGuest(), for all guests at once: detach the bans, then delete the accounts.
int UserStore::removeGuests() {
    int removed = 0;
    m_db.transaction([&] {
        if (!m_db.exec(QStringLiteral(
                "UPDATE bans SET user_id = NULL WHERE user_id IN (SELECT id FROM users WHERE guest = 1)")))
            return false;
        auto q = m_db.exec(QStringLiteral("DELETE FROM users WHERE guest = 1"));
        removed = q ? q->numRowsAffected() : 0;
        return q.has_value();
    });
    return removed;
}

// The limit is kept within 1 to 1000, so 0 gives 1 and 5000 gives 1000; SQLite would take a
// negative LIMIT as no limit at all. Empty text matches every login, guests included. LIKE ignores
// case only for ASCII letters.
QVariantList UserStore::search(const QString& text, int limit) const {
    return many(
        QStringLiteral("WHERE u.login LIKE ? ESCAPE '\\' ORDER BY u.login_key LIMIT ?"),
        {QStringLiteral("%") + escapeLike(text.trimmed()) + QStringLiteral("%"), qBound(1, limit, 1000)});
}

QVariantList UserStore::mostVisitedAllTime(int limit) const {
    return many(QStringLiteral("WHERE u.guest = 0 ORDER BY u.counter_all DESC, u.id LIMIT ?"),
                {qBound(1, limit, 1000)});
}

QVariantList UserStore::mostVisitedToday(int limit, const QDateTime& now) const {
    // counter_daily is reset only by a user's next visit, so someone with 9 visits yesterday and
    // none today still holds 9. Asking for a last visit since midnight UTC leaves such old counts
    // out. The bound is text from toDbTime(), whose form must therefore sort in time order.
    const QString dayStart = Database::toDbTime(QDateTime(now.toUTC().date(), QTime(0, 0), Qt::UTC));
    return many(
        QStringLiteral("WHERE u.guest = 0 AND u.last_visit >= ? ORDER BY u.counter_daily DESC, u.id LIMIT ?"),
        {dayStart, qBound(1, limit, 1000)});
}

// The higher id, normally the later account, comes first when two share a registration time.
QVariantList UserStore::latestRegistered(int limit) const {
    return many(QStringLiteral("WHERE u.guest = 0 ORDER BY u.registered_at DESC, u.id DESC LIMIT ?"),
                {qBound(1, limit, 1000)});
}

// Has no limit and includes guests.
QVariantList UserStore::inGroup(Id groupId) const {
    return many(QStringLiteral("WHERE u.group_id = ? ORDER BY u.login_key"), {groupId});
}

// Counts guests as well as members, unlike the visit and registration lists.
int UserStore::count() const {
    auto q = m_db.exec(QStringLiteral("SELECT COUNT(*) FROM users"));
    return q && q->next() ? q->value(0).toInt() : 0;
}

} // namespace brivo::server
