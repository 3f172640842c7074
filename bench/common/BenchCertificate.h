#pragma once

// A self-signed certificate for 127.0.0.1 made with the openssl command line, for benchmarks that
// compare TLS with plain connections, and the process-wide trust in it.

#include "rtmp/Transport.h"

#include <QDir>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>

namespace brivo::bench {

struct BenchCertificate {
    QString certFile, keyFile;

    /// Makes the key and certificate in dir; false when openssl fails.
    bool make(const QString& dir) {
        certFile = QDir(dir).filePath(QStringLiteral("bench-cert.pem"));
        keyFile = QDir(dir).filePath(QStringLiteral("bench-key.pem"));
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                 keyFile, "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days", "2",
                 "-out", certFile});
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    /// Every TLS connection this process makes from now on trusts the certificate (and nothing else).
    void trust() const {
        QString error;
        QSslConfiguration::setDefaultConfiguration(
            rtmp::Transport::clientConfiguration(rtmp::Transport::loadCaFile(certFile, &error)));
    }
};

} // namespace brivo::bench
