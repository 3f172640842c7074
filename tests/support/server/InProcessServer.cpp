/*
 * Runs the chat server inside the test process. The constructor and serveTestCertificate() merely
 * fill m_options, which start() hands to the server, so a change counts from the next start.
 * stop() also drains deferred deletions, and both restart() and the destructor go through it.
 */
#include "InProcessServer.h"

#include "TestCertificates.h"

#include <QCoreApplication>

namespace brivo::test {

InProcessServer::InProcessServer(const QString& dataDir)
    : m_server(std::make_unique<server::ChatServer>()) {
    // m_dir stays null for a caller's folder, so start() checks the validity of a temporary one
    // alone.
    if (dataDir.isEmpty())
        m_dir = std::make_unique<QTemporaryDir>();
    m_options.dataDir = m_dir ? m_dir->path() : dataDir;
    m_options.rtmpPort = 0;
    m_options.http = false;
    m_options.httpPort = 0;
    m_options.demo = true;
    m_options.keepAliveSeconds = 0;
}

InProcessServer::~InProcessServer() {
    stop();
}

bool InProcessServer::serveTestCertificate(QString* error) {
    const TestCertificates& certs = TestCertificates::get();
    if (!certs.ok) {
        if (error)
            *error = certs.error;
        return false;
    }
    m_options.rtmps = m_options.https = true;
    m_options.rtmpsPort = m_options.httpsPort = 0;
    m_options.certFile = certs.certFile;
    m_options.keyFile = certs.keyFile;
    return true;
}

bool InProcessServer::start(QString* error) {
    if (m_dir && !m_dir->isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (m_options.demo)
        qputenv("BRIVO_DEMO_PASSWORD", kDemoPassword);
    return m_server->start(m_options, error);
}

void InProcessServer::stop() {
    m_server->stop();
    // Connections and sockets go by deleteLater; let them go before the caller goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Handlers run by processEvents() may call deleteLater() themselves; this pass deletes those
    // objects too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool InProcessServer::restart(QString* error) {
    stop();
    return start(error);
}

} // namespace brivo::test
