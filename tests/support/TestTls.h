#pragma once

// TLS for tests that link the RTMP library: the throwaway authority of TestCertificates.
#include "TestCertificates.h"

#include "rtmp/Transport.h"

#include <QSslConfiguration>
#include <gtest/gtest.h>

namespace brivo::test {

/// The server side with one of the test certificates (the servers' key).
inline QSslConfiguration serverTls(const QString& certFile = TestCertificates::get().certFile) {
    QSslConfiguration c;
    QString error;
    EXPECT_TRUE(
        rtmp::Transport::loadServerConfiguration(certFile, TestCertificates::get().keyFile, &c, &error))
        << error.toStdString();
    return c;
}

/// The client side, trusting the test authority only.
inline QSslConfiguration clientTls() {
    QString error;
    return rtmp::Transport::clientConfiguration(
        rtmp::Transport::loadCaFile(TestCertificates::get().caFile, &error));
}

/// While it lives, the process's default TLS configuration trusts the test authority (as the
/// client does with a CA file in its configuration), so every connection made meanwhile does.
class TrustTestAuthority {
public:
    TrustTestAuthority()
        : m_saved(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration::setDefaultConfiguration(clientTls());
    }
    ~TrustTestAuthority() { QSslConfiguration::setDefaultConfiguration(m_saved); }
    TrustTestAuthority(const TrustTestAuthority&) = delete;
    TrustTestAuthority& operator=(const TrustTestAuthority&) = delete;

private:
    QSslConfiguration m_saved;
};

} // namespace brivo::test
