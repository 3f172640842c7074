#pragma once

#include "server/ChatServer.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace brivo::test {

/// brivo-server in this process for a test or a benchmark: a data folder of its own, ports the
/// system picks on 127.0.0.1, no web server, no keep-alive timeout and the demo site, whose
/// accounts all take kDemoPassword. Change options() before start() for anything else.
class InProcessServer {
public:
    static constexpr const char* kDemoPassword = "demo-password-1";

    /// dataDir "" : a temporary folder that goes with this object.
    explicit InProcessServer(const QString& dataDir = {});
    ~InProcessServer();
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;

    /// What the next start() uses.
    server::ChatServerOptions& options() { return m_options; }
    /// RTMPS and HTTPS beside the plain listeners, on the test certificate (made on first use);
    /// false with *error set when it cannot be made.
    bool serveTestCertificate(QString* error = nullptr);

    bool start(QString* error = nullptr);
    /// Closes every connection and lets the closed sockets go.
    void stop();
    /// Stops and starts again on the same data folder with options().
    bool restart(QString* error = nullptr);

    server::ChatServer& server() { return *m_server; }
    server::ChatServer* operator->() { return m_server.get(); }
    QString dataDir() const { return m_options.dataDir; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    server::ChatServerOptions m_options;
    std::unique_ptr<server::ChatServer> m_server;
};

} // namespace brivo::test
