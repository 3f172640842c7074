#include "server/storage/Database.h"

#include "server/storage/StorageLog.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>

namespace brivo::server {

namespace {

// Qt keeps connection names in one process-wide table, and adding a name twice replaces the
// earlier connection. The counter gives each Database its own name: brivo-db-0, then brivo-db-1.
QAtomicInt g_connectionCounter;

// Version 1: accounts, groups, rooms, options, content, contacts, bans, recent messages.
const char* const kSchemaV1[] = {
    "CREATE TABLE groups (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, color TEXT NOT NULL DEFAULT "
    "'000000', image TEXT NOT NULL DEFAULT '', permissions INTEGER NOT NULL DEFAULT 0, tabs_permissions "
    "INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE group_rules (ruler_id INTEGER NOT NULL REFERENCES groups(id) ON DELETE CASCADE, ruled_id "
    "INTEGER NOT NULL REFERENCES groups(id) ON DELETE CASCADE, PRIMARY KEY (ruler_id, ruled_id))",
    "CREATE TABLE users (id INTEGER PRIMARY KEY, login TEXT NOT NULL, login_key TEXT NOT NULL UNIQUE, "
    "login_censored TEXT NOT NULL, password_hash TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '', "
    "group_id INTEGER NOT NULL REFERENCES groups(id), profile TEXT NOT NULL DEFAULT '', settings TEXT NOT "
    "NULL DEFAULT '', status TEXT NOT NULL DEFAULT '', visible INTEGER NOT NULL DEFAULT 1, counter_all "
    "INTEGER NOT NULL DEFAULT 0, counter_daily INTEGER NOT NULL DEFAULT 0, last_visit TEXT, registered_at "
    "TEXT NOT NULL, guest INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX users_email ON users (email COLLATE NOCASE)",
    "CREATE TABLE rooms (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_text_color INTEGER NOT NULL "
    "DEFAULT 0, type INTEGER NOT NULL DEFAULT 0, max_users INTEGER NOT NULL DEFAULT 0, password_hash TEXT "
    "NOT NULL DEFAULT '', icon_image TEXT NOT NULL DEFAULT '', room_info_text TEXT NOT NULL DEFAULT '', "
    "welcome_message TEXT NOT NULL DEFAULT '', room_index INTEGER NOT NULL DEFAULT 0, is_default INTEGER "
    "NOT NULL DEFAULT 0)",
    "CREATE TABLE options (key TEXT PRIMARY KEY, value TEXT NOT NULL, is_public INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE templates (id INTEGER PRIMARY KEY, body TEXT NOT NULL, active INTEGER NOT NULL DEFAULT 0, "
    "saved_at TEXT NOT NULL)",
    "CREATE TABLE smilies (id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, image TEXT NOT NULL DEFAULT "
    "'', position INTEGER NOT NULL)",
    "CREATE TABLE contacts (id INTEGER PRIMARY KEY, owner_id INTEGER NOT NULL REFERENCES users(id) ON "
    "DELETE CASCADE, other_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, kind INTEGER NOT "
    "NULL, UNIQUE (owner_id, other_id, kind))",
    "CREATE TABLE bans (id INTEGER PRIMARY KEY, user_id INTEGER REFERENCES users(id) ON DELETE CASCADE, "
    "login TEXT NOT NULL DEFAULT '', address TEXT NOT NULL DEFAULT '', kind INTEGER NOT NULL, since TEXT "
    "NOT NULL, until TEXT NOT NULL, by_user_id INTEGER NOT NULL DEFAULT 0, token_hash TEXT NOT NULL UNIQUE)",
    "CREATE INDEX bans_user ON bans (user_id, kind, until)",
    "CREATE TABLE room_messages (id INTEGER PRIMARY KEY, room_id INTEGER NOT NULL REFERENCES rooms(id) ON "
    "DELETE CASCADE, user_id INTEGER NOT NULL DEFAULT 0, login TEXT NOT NULL, body TEXT NOT NULL, at TEXT "
    "NOT NULL)",
    "CREATE INDEX room_messages_room ON room_messages (room_id, id)",
};

// Version 2: e-mail verification state, e-mail link tokens, moderation log.
const char* const kSchemaV2[] = {
    "ALTER TABLE users ADD COLUMN verified INTEGER NOT NULL DEFAULT 0",
    // Accounts made before verification existed count as verified.
    "UPDATE users SET verified = 1 WHERE guest = 0",
    "CREATE TABLE mail_tokens (token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) "
    "ON DELETE CASCADE, purpose INTEGER NOT NULL, expires TEXT NOT NULL)",
    "CREATE TABLE moderation_log (id INTEGER PRIMARY KEY, at TEXT NOT NULL, actor_id INTEGER NOT NULL, "
    "actor_login TEXT NOT NULL, target_id INTEGER NOT NULL, target_login TEXT NOT NULL, action TEXT NOT "
    "NULL, room_id INTEGER NOT NULL, minutes INTEGER NOT NULL, detail TEXT NOT NULL)",
};

// Version 3: account ids are never handed out again (AUTOINCREMENT: a new account never takes
// the id, and with it the files and private streams, of a removed one); who uploaded what.
// SQLite cannot change a key in place: the table is rebuilt, with foreign keys off meanwhile.
const char* const kSchemaV3[] = {
    "CREATE TABLE users_v3 (id INTEGER PRIMARY KEY AUTOINCREMENT, login TEXT NOT NULL, login_key TEXT NOT "
    "NULL UNIQUE, login_censored TEXT NOT NULL, password_hash TEXT NOT NULL DEFAULT '', email TEXT NOT NULL "
    "DEFAULT '', group_id INTEGER NOT NULL REFERENCES groups(id), profile TEXT NOT NULL DEFAULT '', settings "
    "TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT '', visible INTEGER NOT NULL DEFAULT 1, "
    "counter_all INTEGER NOT NULL DEFAULT 0, counter_daily INTEGER NOT NULL DEFAULT 0, last_visit TEXT, "
    "registered_at TEXT NOT NULL, guest INTEGER NOT NULL DEFAULT 0, verified INTEGER NOT NULL DEFAULT 0)",
    "INSERT INTO users_v3 (id, login, login_key, login_censored, password_hash, email, group_id, profile, "
    "settings, status, visible, counter_all, counter_daily, last_visit, registered_at, guest, verified) "
    "SELECT id, login, login_key, login_censored, password_hash, email, group_id, profile, settings, status, "
    "visible, counter_all, counter_daily, last_visit, registered_at, guest, verified FROM users",
    "DROP TABLE users",
    "ALTER TABLE users_v3 RENAME TO users",
    "CREATE INDEX users_email ON users (email COLLATE NOCASE)",
    ("CREATE TABLE uploads (file_name TEXT PRIMARY KEY, user_id INTEGER NOT NULL, bytes INTEGER NOT NULL, at "
     "TEXT NOT NULL)"),
    "CREATE INDEX uploads_user ON uploads (user_id)",
};

// N is deduced from the array, so a statement added to a schema list is picked up without a count
// to maintain. Only the pointers are copied; the texts are string literals and live as long as the
// program.
template <size_t N>
QList<const char*> listOf(const char* const (&arr)[N]) {
    return QList<const char*>(arr, arr + N);
}

} // namespace

Database::Database()
    : m_connectionName(QStringLiteral("brivo-db-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))) {}

Database::~Database() {
    // Without this the connection would stay registered in Qt's table after the object that knows
    // its name is gone.
    close();
}

bool Database::open(const QString& dataDir, QString* error, int targetVersion) {
    QDir dir(dataDir);
    if (!dir.exists() && !QDir().mkpath(dataDir)) {
        if (error)
            *error = QStringLiteral("cannot create data folder %1").arg(dataDir);
        return false;
    }
    // A read-only or full folder would only show later, as failed writes of every kind.
    QFile probe(dir.absoluteFilePath(QStringLiteral(".write-test")));
    // The probe writes 65536 bytes because creating an empty file can succeed on a full disk.
    // Unbuffered mode sends them to the system at once, so a lack of space shows in the result of
    // write().
    const QByteArray block(64 * 1024, '\0');
    const bool writable = probe.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
                          probe.write(block) == block.size() && probe.flush();
    // Taken before close() and remove(), which reset the file's error text.
    const QString why = probe.errorString();
    probe.close();
    probe.remove();
    if (!writable) {
        if (error)
            *error = QStringLiteral("cannot write in the data folder %1: %2").arg(dir.absolutePath(), why);
        return false;
    }
    if (!openFile(dir.absoluteFilePath(QStringLiteral("brivo.sqlite")), error, targetVersion)) {
        // Some migration failures return false without a text of their own, for example when the
        // version table cannot be created. A more exact message set further down is kept, so the
        // caller should pass in an empty string.
        if (error && error->isEmpty())
            *error = QStringLiteral("cannot open or update the database in %1").arg(dir.absolutePath());
        return false;
    }
    return true;
}

// Every failure path leaves the connection name unregistered, so a later attempt starts from a
// clean state. The same holds for a reopen, because an open connection is closed first.
bool Database::openFile(const QString& filePath, QString* error, int targetVersion) {
    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(filePath);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        // removeDatabase() expects that no QSqlDatabase handle to the connection is left, so the
        // local one is emptied first.
        db = {};
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    // An in-memory database has no folder, so dataDir() is empty for it.
    m_dataDir = filePath == QLatin1String(":memory:") ? QString() : QFileInfo(filePath).absolutePath();
    // SQLite keeps this setting per connection and not in the file, so it has to be given at every
    // open. Without it the REFERENCES and ON DELETE CASCADE clauses of the schema may have no
    // effect.
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    // A statement that meets another connection's lock retries for up to 5000 ms before it fails.
    exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
    if (!migrate(targetVersion, error)) {
        close();
        return false;
    }
    return true;
}

// May be called repeatedly: an unregistered name ends it at once. Queries returned by exec()
// should be gone by then, since they depend on the connection that is removed here. The inner
// block ends the local handle's life before removeDatabase() runs.
void Database::close() {
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::isOpen() const {
    // The name is checked first because looking up an unknown connection makes Qt print a warning.
    return QSqlDatabase::contains(m_connectionName) && connection().isOpen();
}

// The false argument keeps Qt from opening a closed connection again behind the caller's back.
QSqlDatabase Database::connection() const {
    return QSqlDatabase::database(m_connectionName, false);
}

// A failed query also gives 0, the same as a version table without a row.
int Database::schemaVersion() const {
    auto q = exec(QStringLiteral("SELECT version FROM schema_version"));
    if (!q || !q->next())
        return 0;
    return q->value(0).toInt();
}

// The returned query stands before its first row, so a caller that reads must call next() first.
// The number of values has to match the number of placeholders. The SQLite driver prepares a
// single statement per call, which is why the schema lists hold one statement per entry.
std::optional<QSqlQuery> Database::exec(const QString& sql, const QVariantList& values) const {
    QSqlQuery query(connection());
    if (!query.prepare(sql)) {
        qCWarning(lcDatabase) << "prepare failed:" << query.lastError().text() << "in" << sql.left(80);
        return std::nullopt;
    }
    for (const QVariant& value : values) {
        // A null QString would bind as SQL NULL; texts are never NULL in this schema.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(value);
    }
    if (!query.exec()) {
        // The values are not logged: they may hold digests, tokens or personal data.
        qCWarning(lcDatabase) << "statement failed:" << query.lastError().text() << "in" << sql.left(80);
        return std::nullopt;
    }
    return query;
}

// The depth counter tells the outermost call from the nested ones, and only the outermost talks to
// SQLite. A nested call that returns false undoes nothing by itself: the outer fn must pass the
// failure on, or the writes made so far are committed.
bool Database::transaction(const std::function<bool()>& fn) {
    // Nested calls join the outer transaction; its owner commits or rolls back.
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        const bool ok = fn();
        --m_transactionDepth;
        return ok;
    }
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        qCWarning(lcDatabase) << "cannot begin a transaction:" << db.lastError().text();
        return false;
    }
    // Raised only after the transaction has begun, so a failed begin leaves the depth at 0 and the
    // next call tries to begin again.
    ++m_transactionDepth;
    const bool ok = fn();
    --m_transactionDepth;
    if (!ok) {
        qCWarning(lcDatabase) << "transaction rolled back";
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        // A full disk shows here first, with the journal's write.
        qCWarning(lcDatabase) << "transaction failed:" << db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

qint64 Database::lastInsertId(const QSqlQuery& query) {
    return query.lastInsertId().toLongLong();
}

// Converting to UTC and keeping a fixed width is what makes text order equal time order: 14:30 at
// UTC+2 is stored with the time part T12:30:00.000Z. An invalid time gives an empty text, which
// fromDbTime() turns back into an invalid one.
QString Database::toDbTime(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// NULL and text that cannot be parsed both give an invalid QDateTime, so callers check isValid()
// instead of expecting an error.
QDateTime Database::fromDbTime(const QVariant& value) {
    if (value.isNull())
        return {};
    QDateTime t = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return t.isValid() ? t.toUTC() : QDateTime();
}

// A new file goes 0, 1, 2, 3, while a file at version 2 runs only the last step. The version
// number is written in the same transaction as the tables it describes, so if step 3 fails the
// file stays a complete version 2 and the next open tries step 3 again.
bool Database::migrate(int targetVersion, QString* error) {
    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")))
        return false;
    int current = schemaVersion();
    if (current > kSchemaVersion) {
        if (error)
            *error = QStringLiteral("database schema %1 is newer than this server (%2)")
                         .arg(current)
                         .arg(kSchemaVersion);
        return false;
    }
    // Requests outside the known range are clamped: 0 becomes 1 and 9 becomes 3. A target below
    // the file's version changes nothing, since the loop below only moves upwards.
    targetVersion = qBound(1, targetVersion, kSchemaVersion);
    // Rebuilding a table drops the old one: its references must not cascade meanwhile (the
    // pragma has no effect inside a transaction, so it is set around them).
    if (current < targetVersion)
        exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Runs on every return from here on, a failed step included, so the connection does not go on
    // with foreign keys off.
    const auto keysOn = qScopeGuard([this] { exec(QStringLiteral("PRAGMA foreign_keys = ON")); });
    while (current < targetVersion) {
        const int next = current + 1;
        const bool ok = transaction([&] {
            if (!applyVersion(next))
                return false;
            // The version table starts without a row, so the first step has to insert one; an
            // UPDATE would succeed there while changing nothing. Later steps update that single
            // row.
            if (current == 0)
                return exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {next})
                    .has_value();
            return exec(QStringLiteral("UPDATE schema_version SET version = ?"), {next}).has_value();
        });
        if (!ok) {
            if (error)
                *error = QStringLiteral("migration to schema %1 failed").arg(next);
            return false;
        }
        qCInfo(lcDatabase) << "schema migrated to version" << next;
        // Advanced only after the commit, because the lambda reads current by reference to choose
        // between INSERT and UPDATE.
        current = next;
    }
    return true;
}

// Must run inside the caller's transaction: it stops at the first failing statement and leaves the
// undoing of earlier ones to the rollback. A new schema version needs its own list, a branch here
// and a higher kSchemaVersion; a version without a branch fails the migration.
bool Database::applyVersion(int version) {
    QList<const char*> statements;
    if (version == 1)
        statements = listOf(kSchemaV1);
    else if (version == 2)
        statements = listOf(kSchemaV2);
    else if (version == 3)
        statements = listOf(kSchemaV3);
    else
        return false;
    for (const char* sql : statements) {
        if (!exec(QString::fromLatin1(sql)))
            return false;
    }
    return true;
}

} // namespace brivo::server
