/*
 * Gathers the paths of the test certificates from a directory fixed when the tests are compiled,
 * and hands out one shared, read-only set per process.
 */
#include "TestCertificates.h"

#include <QDir>
#include <QFile>

namespace brivo::test {

namespace {

TestCertificates load() {
    TestCertificates c;
    const QDir dir(QStringLiteral(BRIVO_TEST_CERTIFICATES_DIR));
    // Only this marker is looked for; the paths below are filled in without checking that their
    // files exist.
    if (!QFile::exists(dir.filePath(QStringLiteral("ready")))) {
        c.error =
            QStringLiteral("no test certificates in %1 (made by make_test_certificates.sh at build time)")
                .arg(dir.path());
        return c;
    }
    c.caFile = dir.filePath(QStringLiteral("ca.pem"));
    c.keyFile = dir.filePath(QStringLiteral("server.key"));
    c.certFile = dir.filePath(QStringLiteral("server.pem"));
    c.renewedFile = dir.filePath(QStringLiteral("renewed.pem"));
    c.chainFile = dir.filePath(QStringLiteral("chain.pem"));
    c.otherHostFile = dir.filePath(QStringLiteral("other.pem"));
    c.expiredFile = dir.filePath(QStringLiteral("expired.pem"));
    c.unknownCaFile = dir.filePath(QStringLiteral("stranger-signed.pem"));
    c.ok = true;
    return c;
}

} // namespace

const TestCertificates& TestCertificates::get() {
    // load() runs once, at the first call, and a failed result is kept for the rest of the process
    // too.
    static const TestCertificates c = load();
    return c;
}

} // namespace brivo::test
