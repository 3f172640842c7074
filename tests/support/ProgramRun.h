#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brivo::test {

struct ProgramRun {
    bool ok = false; ///< ran and exited with 0
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

/// Runs program (looked up in PATH) to its end, its standard input empty, and keeps what it
/// wrote; killed after timeoutMs. Started with posix_spawn: QProcess starts its children with a
/// clone() that ThreadSanitizer's runtime cannot follow.
ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs = 60000);

} // namespace brivo::test
