/*
 * Starts a child program with its output on two pipes, gathers what it writes and ends it on
 * request, next to helpers for waiting, ports and CPU time. Waiting goes through waitUntil(),
 * which keeps the Qt event loop turning so that the socket notifiers can call collect() and drain
 * the pipes. isRunning() is where the child is reaped, and its stored result serves exitCode(),
 * stop() and describe(). The waits therefore belong on the thread that owns the notifiers.
 */
#include "PeerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of environ to the program; it hands the child this process's
// environment.
extern char** environ;

namespace brivo::interop {

// Slots and timers of the calling thread can run during the wait, so state may change under the
// caller.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        // One last check, so a condition that came true during the final pause still counts.
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns at once when nothing is pending; without this short sleep the
        // loop would spin.
        if (!pred())
            QThread::usleep(500);
    }
    return true;
}

// An absolute path is accepted only if it is executable; other names are searched for in PATH.
// Empty means not found.
QString findProgram(const QString& name) {
    if (QFileInfo(name).isAbsolute())
        return QFileInfo(name).isExecutable() ? name : QString();
    return QStandardPaths::findExecutable(name);
}

// Port 0 lets the system choose. The probe closes on return, so another program may take the port
// before the caller binds it. Returns 0 on failure.
quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool waitForListening(quint16 port, int timeoutMs) {
    return waitUntil(
        [port] {
            // Each try uses a fresh socket and may block for up to 200 ms, so the total can run
            // past timeoutMs.
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            return socket.waitForConnected(200);
        },
        timeoutMs);
}

PeerProcess::PeerProcess(QString name)
    : m_name(std::move(name)) {}

PeerProcess::~PeerProcess() {
    // The child is ended first, while its output can still be collected; then the pipes go.
    stop(2000);
    closePipes();
}

bool PeerProcess::start(const QString& program, const QStringList& args, const QString& workDir) {
    m_commandLine = program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    int out[2], err[2];
    // O_CLOEXEC keeps these descriptors out of other children, which could otherwise hold a pipe
    // open and delay its end of file. The copies made by dup2 below do not carry the flag and
    // survive into the program.
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    if (pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    // words owns the bytes argv points into, so it must stay alive and unchanged until the spawn.
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString& a : args)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const QByteArray dir = workDir.toLocal8Bit();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!dir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    const int spawned = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // Both write ends are closed here whatever the result: while this process held them, read()
    // would never report end of file.
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        // The pid is unspecified after a failed spawn; 0 makes isRunning() false and keeps signals
        // from being sent.
        m_pid = 0;
        m_err = "cannot start " + words[0];
        return false;
    }
    m_ended = false;
    m_outFd = out[0];
    m_errFd = err[0];
    // Non-blocking, so that the read loop in collect() returns when a pipe is empty instead of
    // waiting for the child.
    for (int fd : {m_outFd, m_errFd})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Read as it comes, so a chatty child never fills its pipe and waits.
    m_outReady = std::make_unique<QSocketNotifier>(m_outFd, QSocketNotifier::Read);
    m_errReady = std::make_unique<QSocketNotifier>(m_errFd, QSocketNotifier::Read);
    QObject::connect(m_outReady.get(), &QSocketNotifier::activated, m_outReady.get(), [this] { collect(); });
    QObject::connect(m_errReady.get(), &QSocketNotifier::activated, m_errReady.get(), [this] { collect(); });
    return true;
}

bool PeerProcess::isRunning() const {
    if (m_pid <= 0 || m_ended)
        return false;
    int status = 0;
    // waitpid() yields the status only once, so it is stored along with m_ended for later calls.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_ended = true;
        m_status = status;
        return false;
    }
    return true;
}

// False means the child is still running; it is not stopped here. The final collect() fetches what
// it wrote just before ending.
bool PeerProcess::waitFinished(int timeoutMs) {
    const bool done = waitUntil([this] { return !isRunning(); }, timeoutMs);
    collect();
    return done;
}

bool PeerProcess::waitForError(const QByteArray& text, int timeoutMs) {
    waitUntil(
        [&] {
            collect();
            // Searches all error output since the start, so text that arrived before this call
            // matches too. The child's exit ends the wait early.
            return m_err.contains(text) || !isRunning();
        },
        timeoutMs);
    collect();
    return m_err.contains(text);
}

bool PeerProcess::waitForOutput(const QByteArray& text, int timeoutMs) {
    waitUntil(
        [&] {
            collect();
            return m_out.contains(text) || !isRunning();
        },
        timeoutMs);
    // Catches text written between the last read and the child's exit.
    collect();
    return m_out.contains(text);
}

int PeerProcess::exitCode() const {
    // isRunning() comes first because it may reap the child. The result is -1 while it runs, if it
    // never started and if a signal ended it.
    if (isRunning() || !m_ended || !WIFEXITED(m_status))
        return -1;
    return WEXITSTATUS(m_status);
}

qint64 PeerProcess::pid() const {
    return m_pid;
}

void PeerProcess::interrupt() {
    // Until the child is reaped its pid cannot be reused, so after this check the signal reaches
    // the right process. The call does not wait for an exit.
    if (isRunning())
        ::kill(m_pid, SIGINT);
}

void PeerProcess::stop(int graceMs) {
    if (!isRunning())
        return;
    ::kill(m_pid, SIGTERM);
    // SIGTERM gives the child graceMs to finish; then SIGKILL follows, with up to 3 seconds to
    // reap it.
    if (!waitUntil([this] { return !isRunning(); }, graceMs)) {
        ::kill(m_pid, SIGKILL);
        waitUntil([this] { return !isRunning(); }, 3000);
    }
    collect();
}

void PeerProcess::collect() {
    struct Pipe {
        // A pointer to the member, so that closing the pipe below also resets m_outFd or m_errFd.
        int* fd;
        QSocketNotifier* ready;
        QByteArray* sink;
    };
    for (const Pipe& p :
         {Pipe{&m_outFd, m_outReady.get(), &m_out}, Pipe{&m_errFd, m_errReady.get(), &m_err}}) {
        if (*p.fd < 0)
            continue;
        char buffer[65536];
        ssize_t n;
        // Ends with 0 at end of file, or with -1 when the pipe is empty for now; in the second
        // case it stays open.
        while ((n = ::read(*p.fd, buffer, sizeof buffer)) > 0)
            p.sink->append(buffer, n);
        if (n == 0) { // the child closed its end: nothing more will come
            // The notifier is switched off before its descriptor closes. It is not deleted, since
            // this may be running inside its own signal.
            if (p.ready)
                p.ready->setEnabled(false);
            ::close(*p.fd);
            *p.fd = -1;
        }
    }
}

void PeerProcess::closePipes() {
    // The notifiers watch these descriptors, so they must go before the descriptors are closed.
    m_outReady.reset();
    m_errReady.reset();
    for (int* fd : {&m_outFd, &m_errFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// Returns everything gathered since the start; reading does not remove it.
QByteArray PeerProcess::standardOutput() {
    collect();
    return m_out;
}

QByteArray PeerProcess::standardError() {
    collect();
    return m_err;
}

std::string PeerProcess::describe() {
    collect();
    QString state = isRunning()       ? QStringLiteral("still running")
                    : exitCode() >= 0 ? QStringLiteral("exit code %1").arg(exitCode())
                                      : QStringLiteral("crashed or killed");
    // One arg() call fills all four places in a single pass, so a "%1" inside the command line or
    // the output is left alone.
    return QStringLiteral("[%1] %2 (%3)\n--- stderr (tail) ---\n%4")
        .arg(m_name, m_commandLine, state, QString::fromLocal8Bit(m_err.right(3000)))
        .toStdString();
}

double processCpuSeconds(qint64 pid) {
    // The scheduler's own count, in nanoseconds per thread: a relay spends tenths of a second in a
    // run, where clock ticks of 10 ms would move its figure by several per cent.
    const QStringList threads =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    double ns = 0;
    // If a single thread's figure cannot be read, the partial sum is discarded in favour of the
    // process total in stat.
    bool exact = !threads.isEmpty();
    for (const QString& t : threads) {
        QFile sched(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(t));
        bool ok = false;
        if (sched.open(QIODevice::ReadOnly))
            ns += sched.readAll().split(' ').value(0).toDouble(&ok);
        exact = exact && ok;
    }
    if (exact)
        return ns / 1e9;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name is in parentheses and may hold spaces; fields count from after it.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    // close + 2 skips the parenthesis and the space, so field n sits at index n - 3: utime at 11
    // and stime at 12, which requires at least 13 fields.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // After ")" come state(3) ... utime is field 14 and stime 15 of the whole line.
    if (fields.size() < 13)
        return -1;
    // With 100 ticks per second, 25 user and 5 system ticks give 0.3 seconds.
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

} // namespace brivo::interop
