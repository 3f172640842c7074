#pragma once

#include <QtGlobal>

namespace brivo::bot {

/// Memory and processor time of a process on this machine, read from /proc.
struct ProcessUsage {
    qint64 rssKb = -1;
    double cpuSeconds = -1; ///< user plus system time so far

    static ProcessUsage of(qint64 pid);
    /// The process listening on the TCP port on this machine; 0 when none is found (or it
    /// belongs to a user whose descriptors cannot be read).
    static qint64 listenerOf(quint16 port);
};

} // namespace brivo::bot
