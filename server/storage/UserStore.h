#pragma once

#include "Id.h"
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace brivo::server {

class Database;

/// User accounts (members and guests).
///
/// A user row is returned as a QVariantMap with the client-record names where the field is one:
///   "id" (qint64), "login", "loginCensored", "status", "visible" (int 1/0), "group_id" (qint64),
///   "group_name", "profile" (JSON text), "settings" (JSON text), "counter_all", "counter_daily" (int),
/// and the account's own fields: "email", "guest" (bool), "verified" (bool), "registered_at",
/// "last_visit" (QDateTime UTC, invalid when never). The password hash never leaves this class.
/// Live fields of the client record ("address", "country_name", "audio", "video", "speak", "cirrus",
/// bans, "localTime", "getTimezoneOffset") are the session's to add.
/// Logins are unique without regard to letter case.
class UserStore {
public:
    explicit UserStore(Database& db)
        : m_db(db) {}

    /// New account. Members pass the client's SHA-256 hex digest (stored only as salted PBKDF2);
    /// guests pass an empty digest and guest = true and cannot log in by password.
    /// nullopt when the login is empty, taken, or the digest malformed.
    std::optional<Id> create(const QString& login, const QString& clientDigest, const QString& email,
                             Id groupId, bool guest = false, const QDateTime& now = {});
    /// A member account with an already made stored hash (PasswordHash::make of the digest, made
    /// off the database's thread).
    std::optional<Id> createMember(const QString& login, const QString& storedHash, const QString& email,
                                   Id groupId, const QDateTime& now = {});
    std::optional<QVariantMap> byId(Id id) const;
    std::optional<QVariantMap> byLogin(const QString& login) const;
    std::optional<Id> idByLogin(const QString& login) const;
    /// Id of the member (not guest) whose account has this e-mail address (case-insensitive).
    std::optional<Id> idByEmail(const QString& email) const;

    /// Id of the member whose stored hash matches the digest. Unknown logins and guests cost the same
    /// time as a wrong digest and give nullopt.
    std::optional<Id> checkPassword(const QString& login, const QString& clientDigest) const;
    /// What a password check needs, read on the database's thread so the check can run on another:
    /// the member's id (nullopt for unknown logins and guests) and a stored hash to compare with
    /// (a dummy one without a member, so that the check costs the same).
    struct StoredPassword {
        std::optional<Id> id;
        QString hash;
    };
    StoredPassword storedPassword(const QString& login) const;
    /// The case-folded form under which logins are unique.
    static QString loginKey(const QString& login);
    /// Replaces the password (digest as a client sends it). False for a malformed digest or no user.
    bool setPassword(Id id, const QString& clientDigest);
    /// The same with a stored hash already made (PasswordHash::make, off the socket thread).
    bool setStoredPassword(Id id, const QString& storedHash);

    bool setEmail(Id id, const QString& email);
    bool setGroup(Id id, Id groupId);
    bool setLoginCensored(Id id, const QString& text);
    /// Profile and settings are stored as the JSON text clients send (Profile / ClientSettings keys).
    bool setProfile(Id id, const QString& json);
    bool setSettings(Id id, const QString& json);
    QString profile(Id id) const;
    QString settings(Id id) const;
    bool setStatus(Id id, const QString& status);
    bool setVisible(Id id, bool visible);
    bool setVerified(Id id, bool verified);

    /// Counts one visit at now: counter_all + 1; counter_daily + 1, or 1 when the previous visit was
    /// on another UTC day.
    bool recordVisit(Id id, const QDateTime& now);
    /// Removes the account with its contacts; false when there was none.
    bool remove(Id id);
    /// Removes a guest account (false for members and unknown ids). The bans that name it stay,
    /// with their login and address, so that they still hold when the guest comes back.
    bool removeGuest(Id id);
    /// Removes every guest account (left over from an earlier run), keeping their bans; how many.
    int removeGuests();

    /// Users whose login contains text (case-insensitive, % and _ taken literally), by login.
    QVariantList search(const QString& text, int limit = 50) const;
    QVariantList mostVisitedAllTime(int limit) const;
    /// Most visits today (UTC date of now).
    QVariantList mostVisitedToday(int limit, const QDateTime& now) const;
    QVariantList latestRegistered(int limit) const;
    QVariantList inGroup(Id groupId) const;
    int count() const;
    /// Id and login of every account (for indexes kept in memory).
    QList<QPair<Id, QString>> allLogins() const;

private:
    std::optional<Id> insert(const QString& login, const QString& hash, const QString& email, Id groupId,
                             bool guest, const QDateTime& now);
    std::optional<QVariantMap> one(const QString& where, const QVariantList& values) const;
    QVariantList many(const QString& tail, const QVariantList& values) const;

    Database& m_db;
};

} // namespace brivo::server
