/*
 * Chooses and configures the socket under a connection, either plain TCP or TLS, and turns TLS
 * failures into sentences for the user. PEM files pass through one bounded reader before they are
 * parsed into certificates, keys and configurations; an accepted descriptor is then wrapped in a
 * socket that uses the stored configuration. Errors travel as text, and isTlsFailure recognises
 * the sentences built here by their opening words, so wording and matching have to change
 * together.
 */
#include "Transport.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>

#include <unistd.h>

namespace brivo::rtmp {

namespace {
// Limit of 1048576 bytes on a file read whole into memory; a file of exactly that size is still
// accepted.
constexpr qint64 MaxPemBytes = 1024 * 1024;

// Returns an empty array both on failure and for an empty file. Only a failure writes *error, so
// callers pass an empty string and take one that is still empty to mean that the file had no
// content. error must not be null.
QByteArray readPem(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return {};
    }
    if (f.size() > MaxPemBytes) {
        *error = QStringLiteral("%1 is too large for a PEM file").arg(path);
        return {};
    }
    return f.readAll();
}
} // namespace

// The returned socket has no parent, so the caller owns it. With TLS it comes back before the
// handshake has finished: startServerEncryption only begins it, and the rest needs the socket's
// events.
QTcpSocket* Transport::accept(qintptr descriptor, QString* error) const {
    QTcpSocket* socket = m_secure ? new QSslSocket : new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        *error = socket->errorString();
        // The error text was copied above because it is read from the socket that goes here.
        delete socket;
        ::close(int(descriptor));
        return nullptr;
    }
    if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
        ssl->setSslConfiguration(m_tls);
        // Must follow both calls above: the handshake runs on the adopted descriptor and uses the
        // certificate and key in m_tls.
        ssl->startServerEncryption();
    }
    return socket;
}

QSslConfiguration Transport::serverConfiguration(const QList<QSslCertificate>& chain, const QSslKey& key) {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setProtocol(QSsl::TlsV1_2OrLater);
    c.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    if (!chain.isEmpty()) {
        c.setLocalCertificate(chain.first());
        c.setLocalCertificateChain(chain);
    }
    c.setPrivateKey(key);
    return c;
}

bool Transport::loadServerConfiguration(const QString& certFile, const QString& keyFile,
                                        QSslConfiguration* out, QString* error) {
    QString why;
    const QByteArray certPem = readPem(certFile, &why);
    if (certPem.isEmpty()) {
        *error = why.isEmpty() ? QStringLiteral("%1 is empty").arg(certFile) : why;
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certPem, QSsl::Pem);
    if (chain.isEmpty()) {
        *error = QStringLiteral("%1 holds no PEM certificate").arg(certFile);
        return false;
    }
    // why is still empty here, since a non-empty certificate read leaves it untouched; the same
    // test for an empty file therefore works again.
    const QByteArray keyPem = readPem(keyFile, &why);
    if (keyPem.isEmpty()) {
        *error = why.isEmpty() ? QStringLiteral("%1 is empty").arg(keyFile) : why;
        return false;
    }
    QSslKey key;
    // QSslKey has to be told the algorithm and is null when the PEM does not match it, so each is
    // tried in turn. For an EC key the RSA attempt gives null, the EC attempt succeeds and DSA is
    // not tried.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        key = QSslKey(keyPem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        *error = QStringLiteral("%1 holds no readable PEM private key (an encrypted key needs its "
                                "passphrase removed)")
                     .arg(keyFile);
        return false;
    }
    *out = serverConfiguration(chain, key);
    // *out is written only on this path; after a failure the caller's configuration is unchanged.
    return true;
}

QSslConfiguration Transport::clientConfiguration(const QList<QSslCertificate>& caCertificates) {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setProtocol(QSsl::TlsV1_2OrLater);
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caCertificates.isEmpty())
        c.setCaCertificates(caCertificates);
    return c;
}

QList<QSslCertificate> Transport::loadCaFile(const QString& path, QString* error) {
    QString why;
    // A failed read gives no bytes and so no certificates, which lets the single check below cover
    // both cases; why then holds the more exact reason.
    const QByteArray pem = readPem(path, &why);
    const QList<QSslCertificate> certs = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certs.isEmpty())
        *error = why.isEmpty() ? QStringLiteral("%1 holds no PEM certificate").arg(path) : why;
    return certs;
}

// For TLS, bytesToWrite counts the plain bytes not yet encrypted, and the encrypted ones waiting
// for the network are counted apart. With 1000 plain and 300 encrypted bytes the result is 1300. A
// null socket counts as 0.
qint64 Transport::pendingBytes(const QTcpSocket* socket) {
    if (!socket)
        return 0;
    qint64 n = socket->bytesToWrite();
    if (const auto* ssl = qobject_cast<const QSslSocket*>(socket))
        n += ssl->encryptedBytesToWrite();
    return n;
}

QString Transport::describe(const QList<QSslError>& errors, const QString& host) {
    // The first error that says something about trust decides; the others follow from it.
    for (const QSslError& e : errors) {
        switch (e.error()) {
        case QSslError::HostNameMismatch:
            return QStringLiteral("The server's certificate is not valid for %1.").arg(host);
        case QSslError::CertificateExpired:
            return QStringLiteral("The server's certificate has expired.");
        case QSslError::CertificateNotYetValid:
            return QStringLiteral("The server's certificate is not valid yet.");
        case QSslError::CertificateRevoked:
            return QStringLiteral("The server's certificate has been revoked.");
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
        case QSslError::CertificateRejected:
            return QStringLiteral(
                "The server's certificate is not signed by an authority this client trusts.");
        // An unlisted error does not end the search: if one comes before CertificateExpired, the
        // expiry is still what gets reported.
        default:
            break;
        }
    }
    if (!errors.isEmpty())
        return QStringLiteral("The server's certificate could not be verified: %1")
            .arg(errors.first().errorString());
    return QStringLiteral("The secure connection to %1 could not be set up.").arg(host);
}

QString Transport::describeHandshakeFailure(const QString& host, quint16 port, const QString& why) {
    return QStringLiteral("The server at %1:%2 did not set up a secure connection (%3).")
        .arg(host)
        .arg(port)
        .arg(why);
}

// Matches the fixed openings of the texts from describe and describeHandshakeFailure. The last
// form needs both parts, because the host and port stand between them and its opening alone is
// less specific.
bool Transport::isTlsFailure(const QString& description) {
    return description.startsWith(QLatin1String("The server's certificate")) ||
           description.startsWith(QLatin1String("The secure connection to ")) ||
           (description.startsWith(QLatin1String("The server at ")) &&
            description.contains(QLatin1String(" did not set up a secure connection")));
}

} // namespace brivo::rtmp
