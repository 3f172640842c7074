#pragma once

#include "server/storage/BanStore.h"
#include "server/storage/ContactStore.h"
#include "server/storage/ContentStore.h"
#include "server/storage/Database.h"
#include "server/storage/GroupStore.h"
#include "server/storage/MailTokenStore.h"
#include "server/storage/MessageStore.h"
#include "server/storage/ModerationLog.h"
#include "server/storage/OptionStore.h"
#include "server/storage/RoomStore.h"
#include "server/storage/UploadRecords.h"
#include "server/storage/UserStore.h"

namespace brivo::server {

/// Everything the server keeps on disk: one Database and the stores over it.
///
/// Access tokens are not stored: they live with the app's sessions in memory (a restart logs everyone
/// out). Ban tokens and e-mail link tokens are stored, as SHA-256 digests only.
/// All stores are used from one thread (the server's event loop).
class ChatStore {
public:
    ChatStore();

    /// Opens DATA_DIR/brivo.sqlite (creating and migrating) and inserts missing option defaults.
    bool open(const QString& dataDir, QString* error = nullptr);
    void close() { m_db.close(); }
    bool isOpen() const { return m_db.isOpen(); }
    QString dataDir() const { return m_db.dataDir(); }

    Database& database() { return m_db; }
    UserStore& users() { return m_users; }
    GroupStore& groups() { return m_groups; }
    RoomStore& rooms() { return m_rooms; }
    OptionStore& options() { return m_options; }
    ContentStore& content() { return m_content; }
    ContactStore& contacts() { return m_contacts; }
    BanStore& bans() { return m_bans; }
    MessageStore& messages() { return m_messages; }
    ModerationLog& moderationLog() { return m_moderationLog; }
    MailTokenStore& mailTokens() { return m_mailTokens; }
    UploadRecords& uploads() { return m_uploads; }

private:
    Database m_db;
    UserStore m_users;
    GroupStore m_groups;
    RoomStore m_rooms;
    OptionStore m_options;
    ContentStore m_content;
    ContactStore m_contacts;
    BanStore m_bans;
    MessageStore m_messages;
    ModerationLog m_moderationLog;
    MailTokenStore m_mailTokens;
    UploadRecords m_uploads;
};

} // namespace brivo::server
