#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace brivo::test {

namespace {

bool run(const QString& dir, const QStringList& args, QString* error) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2")
                     .arg(args.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

bool write(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

TestCertificates make() {
    static QTemporaryDir dir; // lives as long as the process
    TestCertificates c;
    const QString d = dir.path();
    auto path = [&](const char* name) {
        return QDir(d).filePath(QLatin1String(name));
    };
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"};
    const QStringList caExt = {"-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                               "keyUsage=critical,keyCertSign,cRLSign"};
    write(path("local.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:"
                             "FALSE\nextendedKeyUsage=serverAuth\n");
    write(path("other.ext"), "subjectAltName=DNS:other.example\nbasicConstraints=CA:FALSE\n");
    write(path("ca.ext"), "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n");
    // Signs server.csr with the authority; days -1 gives a certificate whose time is over.
    auto sign = [&](const char* ca, const char* ext, int serial, int days, const char* out,
                    const char* csr = "server.csr") {
        return run(d,
                   {"x509", "-req", "-in", csr, "-CA", QStringLiteral("%1.pem").arg(ca), "-CAkey",
                    QStringLiteral("%1.key").arg(ca), "-set_serial", QString::number(serial), "-days",
                    QString::number(days), "-extfile", ext, "-out", out},
                   &c.error);
    };
    const bool made =
        run(d,
            QStringList{"req", "-x509"} + ec +
                QStringList{"-keyout", "ca.key", "-subj", "/CN=Brivo Test CA", "-days", "3650", "-out",
                            "ca.pem"} +
                caExt,
            &c.error) &&
        run(d,
            QStringList{"req", "-x509"} + ec +
                QStringList{"-keyout", "stranger.key", "-subj", "/CN=Stranger CA", "-days", "3650", "-out",
                            "stranger.pem"} +
                caExt,
            &c.error) &&
        // An intermediate authority under the test authority, for a chain.
        run(d,
            QStringList{"req", "-new"} + ec +
                QStringList{"-keyout", "mid.key", "-subj", "/CN=Brivo Test Intermediate", "-out", "mid.csr"},
            &c.error) &&
        run(d,
            {"x509", "-req", "-in", "mid.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "10",
             "-days", "3650", "-extfile", "ca.ext", "-out", "mid.pem"},
            &c.error) &&
        run(d, {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "server.key"},
            &c.error) &&
        run(d, {"req", "-new", "-key", "server.key", "-subj", "/CN=127.0.0.1", "-out", "server.csr"},
            &c.error) &&
        sign("ca", "local.ext", 2, 365, "server.pem") && sign("ca", "local.ext", 3, 365, "renewed.pem") &&
        sign("mid", "local.ext", 4, 365, "leaf.pem") &&
        run(d, {"req", "-new", "-key", "server.key", "-subj", "/CN=other.example", "-out", "other.csr"},
            &c.error) &&
        sign("ca", "other.ext", 5, 365, "other.pem", "other.csr") &&
        sign("ca", "local.ext", 6, -1, "expired.pem") &&
        sign("stranger", "local.ext", 7, 365, "stranger-signed.pem");
    if (!made)
        return c;
    QFile leaf(path("leaf.pem")), mid(path("mid.pem"));
    if (!leaf.open(QIODevice::ReadOnly) || !mid.open(QIODevice::ReadOnly) ||
        !write(path("chain.pem"), leaf.readAll() + mid.readAll())) {
        c.error = QStringLiteral("cannot write the chain");
        return c;
    }
    c.caFile = path("ca.pem");
    c.keyFile = path("server.key");
    c.certFile = path("server.pem");
    c.renewedFile = path("renewed.pem");
    c.chainFile = path("chain.pem");
    c.otherHostFile = path("other.pem");
    c.expiredFile = path("expired.pem");
    c.unknownCaFile = path("stranger-signed.pem");
    c.ok = true;
    return c;
}

} // namespace

const TestCertificates& TestCertificates::get() {
    static const TestCertificates c = make();
    return c;
}

} // namespace brivo::test
