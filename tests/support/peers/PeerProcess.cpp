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
#include <unistd.h>

namespace brivo::interop {

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!pred())
            QThread::usleep(500);
    }
    return true;
}

QString findProgram(const QString& name) {
    if (QFileInfo(name).isAbsolute())
        return QFileInfo(name).isExecutable() ? name : QString();
    return QStandardPaths::findExecutable(name);
}

quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool waitForListening(quint16 port, int timeoutMs) {
    return waitUntil(
        [port] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            return socket.waitForConnected(200);
        },
        timeoutMs);
}

PeerProcess::PeerProcess(QString name)
    : m_name(std::move(name)) {
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { collect(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] { collect(); });
}

PeerProcess::~PeerProcess() {
    stop(2000);
}

bool PeerProcess::start(const QString& program, const QStringList& args, const QString& workDir) {
    m_commandLine = program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    if (!workDir.isEmpty())
        m_process.setWorkingDirectory(workDir);
    m_process.setProgram(program);
    m_process.setArguments(args);
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.start();
    return m_process.waitForStarted(10000);
}

bool PeerProcess::isRunning() const {
    return m_process.state() != QProcess::NotRunning;
}

bool PeerProcess::waitFinished(int timeoutMs) {
    const bool done = waitUntil([this] { return !isRunning(); }, timeoutMs);
    collect();
    return done;
}

bool PeerProcess::waitForError(const QByteArray& text, int timeoutMs) {
    waitUntil(
        [&] {
            collect();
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
    collect();
    return m_out.contains(text);
}

int PeerProcess::exitCode() const {
    if (isRunning() || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

qint64 PeerProcess::pid() const {
    return m_process.processId();
}

void PeerProcess::interrupt() {
    if (isRunning())
        ::kill(pid_t(m_process.processId()), SIGINT);
}

void PeerProcess::stop(int graceMs) {
    if (!isRunning())
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(graceMs)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    collect();
}

void PeerProcess::collect() {
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
}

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
    QString state = isRunning() ? QStringLiteral("still running")
                    : m_process.exitStatus() == QProcess::NormalExit
                        ? QStringLiteral("exit code %1").arg(m_process.exitCode())
                        : QStringLiteral("crashed or killed");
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
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // After ")" come state(3) ... utime is field 14 and stime 15 of the whole line.
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

} // namespace brivo::interop
