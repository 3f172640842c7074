#pragma once

// What the server benchmarks share: waiting on the event loop and reading a child's memory.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <functional>
#include <sys/types.h>

namespace brivo::bench {

/// Handles events until pred() holds; checks it after every batch of events (a 100 ms tick
/// makes sure the time-out is seen even when nothing arrives).
inline bool waitUntil(const std::function<bool()>& pred, int ms) {
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(100);
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

/// Resident memory of a process in KiB (VmRSS), or -1.
inline qint64 rssKiB(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace brivo::bench
