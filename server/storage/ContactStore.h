#pragma once

#include "Id.h"
#include <QList>

namespace brivo::server {

class Database;

/// Each user's buddy list and blocked list.
class ContactStore {
public:
    enum class Kind { Buddy, Blocked };

    explicit ContactStore(Database& db)
        : m_db(db) {}

    /// Adds other to owner's list; false when either user is missing, they are the same, or it is there.
    bool add(Kind kind, Id owner, Id other);
    bool remove(Kind kind, Id owner, Id other);
    /// True when other is on owner's list ("isBuddy": is the candidate on the owner's buddy list).
    bool has(Kind kind, Id owner, Id other) const;
    /// The users on owner's list, in the order added.
    QList<Id> ids(Kind kind, Id owner) const;

private:
    Database& m_db;
};

} // namespace brivo::server
