#pragma once

#include <QByteArray>
#include <QString>

namespace brivo::server {

/// Salted PBKDF2-HMAC-SHA256 of secrets. Member passwords arrive from clients already as the
/// lower-case hex SHA-256 digest of the password; that digest is the secret stored here.
/// Stored form: "pbkdf2-sha256$<iterations>$<salt base64>$<key base64>".
class PasswordHash {
public:
    // About 55 ms per check with Qt's SHA-256 here; the login path runs it once per attempt.
    static constexpr int kDefaultIterations = 30000;
    static constexpr int kSaltBytes = 16;
    static constexpr int kKeyBytes = 32;

    /// RFC 8018 PBKDF2 with HMAC-SHA256.
    static QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                                   int keyLength);
    /// Stored form of secret with a fresh random salt from the system generator.
    static QString make(const QString& secret, int iterations = kDefaultIterations);
    /// True when secret matches stored (constant-time compare); false for any malformed stored text.
    static bool verify(const QString& stored, const QString& secret);
    /// Equal-length-independent constant-time comparison.
    static bool constantTimeEquals(const QByteArray& a, const QByteArray& b);
    /// What a client sends for a password: lower-case hex SHA-256 of its UTF-8 bytes.
    static QString clientDigest(const QString& password);
    /// True for 64 lower-case hexadecimal characters.
    static bool isClientDigest(const QString& text);
    /// Random bytes from the system generator, hex encoded (2 * bytes characters).
    static QString randomHex(int bytes);
};

} // namespace brivo::server
