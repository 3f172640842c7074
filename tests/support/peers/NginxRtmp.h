#pragma once

#include "PeerProcess.h"

#include <QString>
#include <memory>

namespace brivo::interop {

/// nginx with its RTMP module as a non-daemon child on a free loopback port, configured from
/// scratch in a folder of the caller: one application "live" with live streaming on.
class NginxRtmp {
public:
    /// The module file, empty when nginx or the module is not installed.
    static QString modulePath();
    static bool isAvailable() {
        return !findProgram(QStringLiteral("nginx")).isEmpty() && !modulePath().isEmpty();
    }

    /// The configuration text for a port and a folder (logs, pid file, temp paths).
    static QString config(quint16 port, const QString& dir);

    /// Writes the config into dir, starts nginx and waits until it listens.
    bool start(const QString& dir, QString* error);
    void stop();

    /// Waits until nginx has logged count play (or publish) requests for name.
    bool waitForPlayers(const QString& name, int count, int timeoutMs) const;
    bool waitForPublisher(const QString& name, int timeoutMs) const;

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process ? m_process->pid() : 0; }
    /// rtmp://127.0.0.1:PORT/live
    QString appUrl() const;
    std::string describe() const;

private:
    int countLog(const QString& pattern) const;

    std::unique_ptr<PeerProcess> m_process;
    quint16 m_port = 0;
    QString m_dir;
};

} // namespace brivo::interop
