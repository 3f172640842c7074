/*
 * Runs a private nginx RTMP server for a test and watches it through its log. start() writes a
 * configuration into the caller's folder, launches nginx and returns once the port accepts
 * connections. The waitFor methods then poll error.log in that folder, so they depend on the log
 * level set in config() and on the folder start() remembered. describe() joins the process report
 * with the end of the same log.
 */
#include "NginxRtmp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brivo::interop {

QString NginxRtmp::modulePath() {
    // Debian's libnginx-mod-rtmp installs the module here.
    const QString path = QStringLiteral("/usr/lib/nginx/modules/ngx_rtmp_module.so");
    return QFileInfo::exists(path) ? path : QString();
}

// With daemon and master process off, the child that was launched is the one that serves, so pid()
// and stop() act on the server itself.
QString NginxRtmp::config(quint16 port, const QString& dir) {
    // Single process, in the foreground, everything it writes kept inside dir.
    // publish_notify and play_restart make players see the publisher leave (Play.Stop,
    // UnpublishNotify), so readers end when the stream does.
    return QStringLiteral("load_module %1;\n"
                          "daemon off;\n"
                          "master_process off;\n"
                          "worker_processes 1;\n"
                          "error_log %2/error.log info;\n"
                          "pid %2/nginx.pid;\n"
                          "events { worker_connections 1024; }\n"
                          "rtmp {\n"
                          "    server {\n"
                          "        listen 127.0.0.1:%3;\n"
                          "        chunk_size 4096;\n"
                          "        application live {\n"
                          "            live on;\n"
                          "            publish_notify on;\n"
                          "            play_restart on;\n"
                          "        }\n"
                          "    }\n"
                          "}\n")
        .arg(modulePath(), dir)
        .arg(port);
}

bool NginxRtmp::start(const QString& dir, QString* error) {
    const QString nginx = findProgram(QStringLiteral("nginx"));
    if (nginx.isEmpty() || modulePath().isEmpty()) {
        *error = QStringLiteral("nginx or its RTMP module is not installed");
        return false;
    }
    // Set before the first launch because describe() and countLog() find the log through it.
    m_dir = dir;
    // A port picked free can be taken by someone else before nginx binds it: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt picks a new port and rewrites the configuration to match.
        m_port = freePort();
        QFile conf(dir + QStringLiteral("/nginx.conf"));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = QStringLiteral("cannot write %1").arg(conf.fileName());
            return false;
        }
        conf.write(config(m_port, dir).toUtf8());
        conf.close();
        m_process = std::make_unique<PeerProcess>(QStringLiteral("nginx"));
        // -e names the log on the command line too, so messages from before the configuration is
        // read also land in dir.
        if (!m_process->start(nginx, {QStringLiteral("-p"), dir, QStringLiteral("-c"), conf.fileName(),
                                      QStringLiteral("-e"), dir + QStringLiteral("/error.log")})) {
            *error = QStringLiteral("nginx did not start");
            return false;
        }
        // The wait also ends when nginx exits, for instance because it could not bind, so a failed
        // attempt need not use up the 10 seconds. The second isRunning() tells the two outcomes
        // apart.
        if (waitUntil([this] { return !m_process->isRunning() || waitForListening(m_port, 100); }, 10000) &&
            m_process->isRunning())
            return true;
        m_process->stop();
    }
    *error = QString::fromStdString(describe());
    return false;
}

// The process object is kept, so describe() can still report on it afterwards.
void NginxRtmp::stop() {
    if (m_process)
        m_process->stop();
}

// Counts over the whole log, so the figure is cumulative: a player that has left still counts. An
// unreadable log counts as 0.
int NginxRtmp::countLog(const QString& pattern) const {
    QFile file(m_dir + QStringLiteral("/error.log"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count(pattern.toUtf8()));
}

bool NginxRtmp::waitForPlayers(const QString& name, int count, int timeoutMs) const {
    // nginx logs each play request at level info.
    const QString pattern = QStringLiteral("play: name='%1'").arg(name);
    // To wait for a second player of the same name, pass a count of 2, not 1.
    return waitUntil([&] { return countLog(pattern) >= count; }, timeoutMs);
}

bool NginxRtmp::waitForPublisher(const QString& name, int timeoutMs) const {
    // The closing quote belongs to the pattern: waiting for "cam" is not satisfied by "cam2".
    const QString pattern = QStringLiteral("publish: name='%1'").arg(name);
    return waitUntil([&] { return countLog(pattern) >= 1; }, timeoutMs);
}

QString NginxRtmp::appUrl() const {
    return QStringLiteral("rtmp://127.0.0.1:%1/live").arg(m_port);
}

// Only the last 3000 bytes of the log are included, which keeps failure messages readable.
std::string NginxRtmp::describe() const {
    QString log;
    QFile file(m_dir + QStringLiteral("/error.log"));
    if (file.open(QIODevice::ReadOnly))
        log = QString::fromLocal8Bit(file.readAll().right(3000));
    return (m_process ? m_process->describe() : std::string("[nginx] not started")) +
           "\n--- error.log ---\n" + log.toStdString();
}

} // namespace brivo::interop
