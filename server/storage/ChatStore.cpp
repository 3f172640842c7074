/*
 * Builds the stores over one shared database, then opens it and writes the option defaults, which
 * needs the open database; open() returns false if either step fails.
 */
#include "server/storage/ChatStore.h"

namespace brivo::server {

ChatStore::ChatStore()
    : m_users(m_db)
    , m_groups(m_db)
    , m_rooms(m_db)
    , m_options(m_db)
    , m_content(m_db)
    , m_contacts(m_db)
    , m_bans(m_db)
    , m_messages(m_db)
    , m_moderationLog(m_db)
    , m_mailTokens(m_db)
    , m_uploads(m_db) {}

bool ChatStore::open(const QString& dataDir, QString* error) {
    if (!m_db.open(dataDir, error))
        return false;
    if (!m_options.ensureDefaults()) {
        if (error)
            *error = QStringLiteral("cannot store the option defaults");
        return false;
    }
    return true;
}

} // namespace brivo::server
