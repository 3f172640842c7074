#pragma once

#include "Id.h"
#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace brivo::server {

class Database;

/// Append-only record of moderation and administration actions.
class ModerationLog {
public:
    struct Entry {
        QDateTime at;
        Id actorId = 0;
        QString actorLogin;
        Id targetId = 0; // 0 when the action has no user target
        QString targetLogin;
        QString action; // "kick", "ban", "ban_audio", "ban_video", "ban_text", "unban", "move", ...
        Id roomId = 0;
        int minutes = 0;
        QString detail;
    };

    explicit ModerationLog(Database& db)
        : m_db(db) {}

    bool add(const Entry& entry);
    /// The newest limit entries, newest first, as maps with the Entry field names in snake case:
    /// "at", "actor_id", "actor_login", "target_id", "target_login", "action", "room_id", "minutes",
    /// "detail".
    /// offset skips that many of the newest (for paging).
    QVariantList recent(int limit = 100, int offset = 0) const;

private:
    Database& m_db;
};

} // namespace brivo::server
