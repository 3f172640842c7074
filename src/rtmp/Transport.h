#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

class QTcpSocket;

namespace brivo::rtmp {

/// How a connection's bytes travel: plain TCP, or TLS (1.2 or 1.3) over it. The handshake and
/// the chunk stream above do not change; only the socket does, made on the thread that owns it.
class Transport {
public:
    /// Plain TCP.
    Transport() = default;
    /// TLS with this configuration (the server's certificate and key for accepted connections,
    /// the trusted authorities for outgoing ones).
    explicit Transport(const QSslConfiguration& tls)
        : m_tls(tls)
        , m_secure(true) {}

    bool isTls() const { return m_secure; }
    const QSslConfiguration& tlsConfiguration() const { return m_tls; }

    /// The socket of an accepted connection; for TLS its server handshake has begun. Null with
    /// *error set (and the descriptor closed) when the descriptor cannot be taken.
    QTcpSocket* accept(qintptr descriptor, QString* error) const;

    /// A server's TLS settings: the certificate chain (leaf first) and its key, TLS 1.2 or 1.3.
    static QSslConfiguration serverConfiguration(const QList<QSslCertificate>& chain, const QSslKey& key);
    /// Reads a PEM certificate chain and a PEM key; false with *error in words when they are
    /// unreadable, do not belong together or the key is encrypted.
    static bool loadServerConfiguration(const QString& certFile, const QString& keyFile,
                                        QSslConfiguration* out, QString* error);
    /// A client's TLS settings: the peer is verified against caCertificates, or the system's
    /// trust store when that is empty; TLS 1.2 or 1.3.
    static QSslConfiguration clientConfiguration(const QList<QSslCertificate>& caCertificates = {});
    /// Reads the PEM certificates of a CA file (empty with *error set when there are none).
    static QList<QSslCertificate> loadCaFile(const QString& path, QString* error);

    /// Bytes the socket still holds for the peer, encrypted ones included.
    static qint64 pendingBytes(const QTcpSocket* socket);
    /// Why the server's certificate was refused, in words for the user.
    static QString describe(const QList<QSslError>& errors, const QString& host);
    /// A TCP connection that did not become a TLS one (a plain server, a broken handshake).
    static QString describeHandshakeFailure(const QString& host, quint16 port, const QString& why);
    /// Whether a connection failure's text is one of the two above: the user must see it.
    static bool isTlsFailure(const QString& description);

private:
    QSslConfiguration m_tls;
    bool m_secure = false;
};

} // namespace brivo::rtmp
