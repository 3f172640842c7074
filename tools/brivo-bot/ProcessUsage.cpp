/*
 * Reads Linux's /proc to report a process's memory and processor time, and to find which process
 * listens on a port. The search takes two steps: the TCP tables give the listening socket's inode,
 * then the descriptors of each process are searched for that inode. What cannot be read leaves the
 * -1 defaults or gives 0.
 */
#include "ProcessUsage.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <unistd.h>

namespace brivo::bot {

namespace {

QByteArray readSmall(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}

// The inode of the socket listening on the port, from one of /proc/net/tcp{,6}.
QByteArray listeningInode(const QString& table, quint16 port) {
    const QList<QByteArray> lines = readSmall(table).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() < 10 || f[3] != "0A") // 0A: LISTEN
            continue;
        // Address and port are in hexadecimal: 0100007F:1F90 means port 8080.
        const QByteArray local = f[1];
        const qsizetype colon = local.lastIndexOf(':');
        bool ok = false;
        if (colon > 0 && local.mid(colon + 1).toUInt(&ok, 16) == port && ok)
            return f[9];
    }
    return {};
}

} // namespace

ProcessUsage ProcessUsage::of(qint64 pid) {
    ProcessUsage u;
    if (pid <= 0)
        return u;
    const QString base = QStringLiteral("/proc/%1/").arg(pid);
    for (const QByteArray& line : readSmall(base + QStringLiteral("status")).split('\n')) {
        // "VmRSS: 12345 kB" gives 12345.
        if (line.startsWith("VmRSS:"))
            u.rssKb = line.mid(6).simplified().split(' ').value(0).toLongLong();
    }
    // The command name in field 2 may hold spaces; the fields after it are counted from ')'.
    const QByteArray stat = readSmall(base + QStringLiteral("stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close > 0) {
        // Skipping ") " makes f[0] field 3 of the line, so f[11] and f[12] are fields 14 and 15.
        // With 100 ticks a second, 250 and 50 ticks make 3 seconds.
        const QList<QByteArray> f = stat.mid(close + 2).split(' ');
        if (f.size() > 12) {
            const double tick = double(sysconf(_SC_CLK_TCK));
            u.cpuSeconds = (f[11].toDouble() + f[12].toDouble()) / tick; // utime, stime
        }
    }
    return u;
}

qint64 ProcessUsage::listenerOf(quint16 port) {
    QByteArray inode = listeningInode(QStringLiteral("/proc/net/tcp"), port);
    if (inode.isEmpty())
        inode = listeningInode(QStringLiteral("/proc/net/tcp6"), port);
    if (inode.isEmpty() || inode == "0")
        return 0;
    const QString wanted = QStringLiteral("socket:[%1]").arg(QString::fromLatin1(inode));
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& p : pids) {
        bool ok = false;
        const qint64 pid = p.toLongLong(&ok);
        // Entries of /proc that are not numbers are not processes.
        if (!ok)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // QDir takes socket descriptors for neither files nor directories and lists them under
        // System.
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[128];
            const QByteArray path = QFile::encodeName(fds.filePath(fd));
            const ssize_t n = ::readlink(path.constData(), target, sizeof target);
            // readlink() adds no terminating zero, so the length bounds the comparison.
            if (n > 0 && QLatin1String(target, n) == wanted)
                return pid;
        }
    }
    return 0;
}

} // namespace brivo::bot
