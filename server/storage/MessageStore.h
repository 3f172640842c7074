#pragma once

#include "Id.h"
#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace brivo::server {

class Database;

/// The last public messages of each room, bounded per room.
class MessageStore {
public:
    static constexpr int kDefaultKeep = 20;

    explicit MessageStore(Database& db)
        : m_db(db) {}

    /// Appends a message and drops the room's older ones beyond keep (at least 1).
    bool append(Id roomId, Id userId, const QString& login, const QString& body, const QDateTime& at,
                int keep = kDefaultKeep);
    /// The room's last messages, oldest first: [{"login", "body", "at" (QDateTime UTC), "user_id"}];
    /// the room switch reply uses "login" and "body".
    QVariantList last(Id roomId, int limit = kDefaultKeep) const;
    /// The last messages over all rooms, oldest first, with "room_id" added.
    QVariantList lastAnyRoom(int limit) const;
    bool clearRoom(Id roomId);

private:
    Database& m_db;
};

} // namespace brivo::server
