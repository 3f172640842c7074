#pragma once

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace brivo::interop {

/// Runs the Qt event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs);

/// The absolute path of a program on PATH (or an absolute path that exists), empty when missing.
QString findProgram(const QString& name);

/// A loopback TCP port that was free a moment ago.
quint16 freePort();

/// True once something accepts TCP connections on 127.0.0.1:port.
bool waitForListening(quint16 port, int timeoutMs);

/// One child process of a test (a peer server, a publisher, a player). Output is collected;
/// the destructor stops the process if it still runs. Started with posix_spawn: QProcess starts
/// its children with a clone() that ThreadSanitizer's runtime cannot follow.
class PeerProcess {
public:
    explicit PeerProcess(QString name = QStringLiteral("peer"));
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool start(const QString& program, const QStringList& args, const QString& workDir = {});
    bool isRunning() const;
    /// Waits (running the event loop) for the process to end.
    bool waitFinished(int timeoutMs);
    /// Waits until the collected stderr contains text (or the process ends).
    bool waitForError(const QByteArray& text, int timeoutMs);
    /// Waits until the collected stdout contains text.
    bool waitForOutput(const QByteArray& text, int timeoutMs);
    /// Exit code when it ended normally, -1 when it crashed, was killed or still runs.
    int exitCode() const;
    qint64 pid() const;
    /// SIGINT: lets ffmpeg-style tools flush and exit.
    void interrupt();
    /// SIGTERM, then SIGKILL if it does not end within graceMs.
    void stop(int graceMs = 3000);

    QByteArray standardOutput();
    QByteArray standardError();
    /// Name, command line, exit state and the tail of stderr, for failure messages.
    std::string describe();

private:
    void collect();
    void closePipes();

    QString m_name;
    QString m_commandLine;
    pid_t m_pid = 0;
    mutable bool m_ended = false;
    mutable int m_status = 0; ///< waitpid's, once ended
    int m_outFd = -1;
    int m_errFd = -1;
    std::unique_ptr<QSocketNotifier> m_outReady;
    std::unique_ptr<QSocketNotifier> m_errReady;
    QByteArray m_out;
    QByteArray m_err;
};

/// CPU time (user + system) a process has used, in seconds, from /proc/PID/stat; -1 if unknown.
double processCpuSeconds(qint64 pid);

} // namespace brivo::interop
