#pragma once

#include <QString>

namespace brivo::test {

/// A throwaway certificate authority and server certificates, made once per build by
/// make_test_certificates.sh. Every server certificate shares one P-256 key.
struct TestCertificates {
    bool ok = false;
    QString error;         ///< why, when !ok
    QString caFile;        ///< the authority tests trust
    QString keyFile;       ///< the servers' key
    QString certFile;      ///< 127.0.0.1 and localhost, signed by the authority
    QString renewedFile;   ///< the same names, a later serial (a renewed certificate)
    QString chainFile;     ///< certFile, then an intermediate authority's certificate (a chain)
    QString otherHostFile; ///< "other.example" only
    QString expiredFile;   ///< 127.0.0.1, its time over
    QString unknownCaFile; ///< 127.0.0.1, signed by an authority nobody trusts

    /// Found at the first call; check ok.
    static const TestCertificates& get();
};

} // namespace brivo::test
