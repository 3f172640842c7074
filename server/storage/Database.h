#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace brivo::server {

/// The server's one SQLite database (DATA_DIR/brivo.sqlite), opened through Qt SQL under a connection
/// name of its own, with WAL, foreign keys and a schema version table that migrations advance.
/// Single-threaded: use it from the thread that opened it.
class Database {
public:
    /// Schema version this build creates and migrates to.
    static constexpr int kSchemaVersion = 3;

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Opens (creating when missing) dataDir/brivo.sqlite and migrates it to targetVersion.
    /// A database newer than this build is refused. On failure returns false and sets *error.
    bool open(const QString& dataDir, QString* error = nullptr, int targetVersion = kSchemaVersion);
    /// Same for an explicit file path.
    bool openFile(const QString& filePath, QString* error = nullptr, int targetVersion = kSchemaVersion);
    void close();
    bool isOpen() const;

    /// The version recorded in the schema version table (0 before the first migration).
    int schemaVersion() const;
    /// Folder holding the database file (the data folder).
    QString dataDir() const { return m_dataDir; }
    QSqlDatabase connection() const;

    /// Prepares sql, binds values in order (positional "?"), executes. Failures are logged without
    /// the bound values and give nullopt. Every statement of the storage goes through here.
    std::optional<QSqlQuery> exec(const QString& sql, const QVariantList& values = {}) const;
    /// Runs fn inside one transaction: commit when it returns true, roll back otherwise.
    /// A call from inside fn joins the running transaction.
    bool transaction(const std::function<bool()>& fn);
    /// Last inserted row id of a query that inserted.
    static qint64 lastInsertId(const QSqlQuery& query);
    /// Times are stored as UTC ISO text with milliseconds, which sorts and compares as text.
    static QString toDbTime(const QDateTime& time);
    static QDateTime fromDbTime(const QVariant& value);

private:
    bool migrate(int targetVersion, QString* error);
    bool applyVersion(int version);

    QString m_connectionName;
    QString m_dataDir;
    int m_transactionDepth = 0;
};

} // namespace brivo::server
