#pragma once

#include "Id.h"
#include <QDateTime>
#include <QString>
#include <optional>

namespace brivo::server {

class Database;

/// Single-use tokens for the links sent by e-mail (address verification, password recovery).
/// Only the SHA-256 of a token is stored; the token itself exists in the mail alone.
class MailTokenStore {
public:
    enum class Purpose { Verification = 0, Recovery = 1 };

    explicit MailTokenStore(Database& db)
        : m_db(db) {}

    /// A fresh 128-bit token (32 hex characters) for userId, valid until expires.
    /// Earlier tokens of the same user and purpose are withdrawn.
    QString issue(Id userId, Purpose purpose, const QDateTime& expires, const QDateTime& now);
    /// The user id when token exists for purpose and has not expired; the token is used up either way
    /// (nullopt when it cannot be removed).
    std::optional<Id> consume(const QString& token, Purpose purpose, const QDateTime& now);
    /// The user id when the token is valid, without using it (for showing a form first).
    std::optional<Id> peek(const QString& token, Purpose purpose, const QDateTime& now) const;

private:
    Database& m_db;
};

} // namespace brivo::server
