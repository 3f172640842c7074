#pragma once

#include "server/storage/Id.h"

#include <QMultiHash>
#include <QString>

namespace brivo::server {

class UserStore;

/// The accounts' names by their look-alike keys, to refuse a name that passes for another's
/// ("аlice" with a Cyrillic "а" for "alice"). Built from the stored accounts when first asked.
class NameIndex {
public:
    explicit NameIndex(UserStore& users);

    /// True when name looks like the name of another account (online users included), though it
    /// is not the same name.
    bool isConfusable(const QString& name);
    /// A new account: its name joins the index.
    void accountCreated(Id userId, const QString& login);
    /// An account about to be removed: its keys go now, not when a like name comes (one entry per
    /// guest ever would stay otherwise).
    void accountRemoved(Id userId);

private:
    void add(Id userId, const QString& login);

    struct NamedAccount {
        Id id;
        QString loginKey;
    };
    UserStore& m_users;
    /// look-alike key -> accounts; entries whose account is gone (or whose id now names another
    /// account) are dropped when met
    QMultiHash<QString, NamedAccount> m_byKey;
    bool m_built = false;
};

} // namespace brivo::server
