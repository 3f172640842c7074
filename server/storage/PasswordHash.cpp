/*
 * Derives and checks salted password hashes with PBKDF2 over HMAC-SHA256. make() draws a salt,
 * derives a key and packs scheme, iteration count, salt and key into one text; verify() unpacks
 * that text, repeats the derivation with the values found in it and compares the two keys. Because
 * the count travels with each hash, changing the default leaves existing hashes verifiable.
 */
#include "server/storage/PasswordHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace brivo::server {

namespace {

constexpr int kBlock = 64; // SHA-256 block size
const QLatin1String kScheme("pbkdf2-sha256");

// HMAC-SHA256 with the pads prepared once per password, so each PBKDF2 round costs two hashes.
class HmacSha256 {
public:
    explicit HmacSha256(QByteArray key) {
        // HMAC hashes a key longer than a block and zero-pads a shorter one, so both pads end up
        // exactly kBlock bytes. A client digest has 64 characters and is used unchanged.
        if (key.size() > kBlock)
            key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        key.resize(kBlock, '\0');
        m_inner = key;
        m_outer = key;
        for (int i = 0; i < kBlock; ++i) {
            m_inner[i] = char(m_inner[i] ^ 0x36);
            m_outer[i] = char(m_outer[i] ^ 0x5c);
        }
    }
    // The hash object is shared by both passes and by successive calls, hence the reset before
    // each pass; one instance must not be used by two threads at once.
    QByteArray mac(const QByteArray& message) {
        m_hash.reset();
        m_hash.addData(m_inner);
        m_hash.addData(message);
        const QByteArray inner = m_hash.result();
        m_hash.reset();
        m_hash.addData(m_outer);
        m_hash.addData(inner);
        return m_hash.result();
    }

private:
    QByteArray m_inner;
    QByteArray m_outer;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

QByteArray randomBytes(int count) {
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

} // namespace

QByteArray PasswordHash::pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                                      int keyLength) {
    if (iterations < 1 || keyLength < 1)
        return {};
    HmacSha256 hmac(password);
    QByteArray derived;
    // Each pass adds 32 bytes: a 32-byte key takes one pass, a 40-byte key two, with the surplus
    // cut off below. PBKDF2 numbers its blocks from 1.
    for (quint32 block = 1; derived.size() < keyLength; ++block) {
        QByteArray message = salt;
        // The block number goes in big-endian, so block 1 appends the bytes 0, 0, 0, 1.
        message.append(char(block >> 24))
            .append(char(block >> 16))
            .append(char(block >> 8))
            .append(char(block));
        QByteArray u = hmac.mac(message);
        QByteArray t = u;
        // Starts at 1 because the mac over salt and block number was already the first iteration.
        for (int i = 1; i < iterations; ++i) {
            u = hmac.mac(u);
            for (int j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        derived.append(t);
    }
    derived.truncate(keyLength);
    return derived;
}

QString PasswordHash::make(const QString& secret, int iterations) {
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray key = pbkdf2Sha256(secret.toUtf8(), salt, iterations, kKeyBytes);
    // Base64 has no "$" in its alphabet, so verify() can split on it and count on four parts.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool PasswordHash::verify(const QString& stored, const QString& secret) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // Bounded so a tampered row cannot stall the server.
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty key has to fail here: pbkdf2Sha256() returns empty bytes for length 0, and those
    // would compare equal for any secret.
    if (!salt || !key || key.decoded.isEmpty() || key.decoded.size() > 64)
        return false;
    const QByteArray candidate =
        pbkdf2Sha256(secret.toUtf8(), salt.decoded, iterations, int(key.decoded.size()));
    return constantTimeEquals(candidate, key.decoded);
}

bool PasswordHash::constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    // Walk the longer length so the time does not depend on where the first difference is.
    const qsizetype n = qMax(a.size(), b.size());
    // Starts from the length difference, since the zeros used past the shorter end would otherwise
    // make "a" equal to "a" plus a zero byte.
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? uchar(a[i]) : 0;
        const unsigned char y = i < b.size() ? uchar(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

QString PasswordHash::clientDigest(const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Upper-case A to F is refused, so UserStore lower-cases a digest before asking.
bool PasswordHash::isClientDigest(const QString& text) {
    if (text.size() != 64)
        return false;
    for (QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

QString PasswordHash::randomHex(int bytes) {
    return QString::fromLatin1(randomBytes(bytes).toHex());
}

} // namespace brivo::server
