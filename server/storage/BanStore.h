#pragma once

#include "Id.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace brivo::server {

class Database;

/// Kinds of ban: Login keeps the user (or address) out of the chat; Audio/Video/Text take away the
/// microphone, the camera or writing.
enum class BanKind { Login = 0, Audio = 1, Video = 2, Text = 3 };

/// One ban. The token is known in the clear only in the Ban that add() returns (it goes into the banned
/// user's "notification.user.banned"); the database keeps its SHA-256 only.
struct Ban {
    Id id = 0;
    std::optional<Id> userId;
    QString login;   // the user's login when the ban was made, for lists
    QString address; // network address, may be empty
    BanKind kind = BanKind::Login;
    QDateTime since;
    QDateTime until;
    Id byUserId = 0;
    QString token; // only filled by add()
};

/// Bans by user, address and token, each with an end time. Every query takes now, so expiry is exact
/// and testable; expired bans simply stop matching (purgeExpired() deletes them).
class BanStore {
public:
    explicit BanStore(Database& db)
        : m_db(db) {}

    /// Stores a ban until `until` with a fresh 128-bit token. userId and/or address must be given.
    std::optional<Ban> add(BanKind kind, std::optional<Id> userId, const QString& address,
                           const QDateTime& until, Id byUserId, const QDateTime& now);
    /// The active ban of this kind on the user with the latest end, if any.
    std::optional<Ban> activeForUser(Id userId, BanKind kind, const QDateTime& now) const;
    /// The active ban of this kind of an account that is gone (a guest's) under this login, if any.
    std::optional<Ban> activeForFormerLogin(const QString& login, BanKind kind, const QDateTime& now) const;
    /// The active ban of this kind on the address, if any; with membersOnly, only one that was
    /// made on a member (a guest's ban holds his address for guests alone).
    std::optional<Ban> activeForAddress(const QString& address, BanKind kind, const QDateTime& now,
                                        bool membersOnly = false) const;
    /// The active Login ban whose token this is (the start-up settings' ban token); "" never matches.
    std::optional<Ban> activeForToken(const QString& token, const QDateTime& now) const;
    /// Every active ban, newest first (optionally one kind).
    QList<Ban> active(const QDateTime& now, std::optional<BanKind> kind = std::nullopt) const;
    /// Lifts the user's bans (of one kind, or all); returns how many.
    int liftForUser(Id userId, std::optional<BanKind> kind = std::nullopt);
    int liftForAddress(const QString& address);
    bool lift(Id banId);
    /// Deletes bans that ended before now; returns how many.
    int purgeExpired(const QDateTime& now);

    /// A ban as a plain record: "id", "user_id" (or null), "login", "address", "kind" ("login",
    /// "audio", "video", "text"), "since", "until", "by_user_id". Never carries the token.
    static QVariantMap toRecord(const Ban& ban);
    static QString kindName(BanKind kind);

private:
    QList<Ban> select(const QString& where, const QVariantList& values) const;

    Database& m_db;
};

} // namespace brivo::server
