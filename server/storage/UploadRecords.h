#pragma once

#include "Id.h"
#include <QDateTime>
#include <QStringList>

namespace brivo::server {

class Database;

/// Who uploaded which stored file and how large it is: for each account's quota, and so that a
/// guest's files go with his account.
class UploadRecords {
public:
    explicit UploadRecords(Database& db)
        : m_db(db) {}

    bool add(Id userId, const QString& fileName, qint64 bytes, const QDateTime& now);
    /// Bytes the user's uploads take now.
    qint64 bytesOf(Id userId) const;
    /// Forgets the user's uploads and returns their file names (the caller removes the files).
    QStringList takeOf(Id userId);
    /// The same for uploads whose account is gone.
    QStringList takeOrphans();

private:
    QStringList take(const QString& where, const QVariantList& values);

    Database& m_db;
};

} // namespace brivo::server
