#pragma once

// What the server benchmarks share: a server in a child process, waiting on the event loop and
// reading a child's memory.

#include "server/ChatServer.h"
#include "server/storage/ChatStore.h"
#include "server/storage/DemoSeeder.h"
#include "server/storage/OptionStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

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

/// Resident memory of a process in KiB (VmRSS; with field "RssAnon:" its own memory without the
/// mapped files, code included), or -1.
inline qint64 rssKiB(pid_t pid, const QByteArray& field = "VmRSS:") {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

/// The server's choice of event dispatcher (see server/main.cpp) and quiet logs, for every process
/// the benchmark starts after this.
inline void useServerEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "brivo.*.debug=false;brivo.*.info=false");
}

struct ChildServer {
    pid_t pid = 0;
    QString url;  ///< "rtmp://127.0.0.1:PORT/brivo" ("rtmps://" when it serves TLS)
    int room = 0; ///< a room without limit, "Bench"
};

/// Forks a child that runs a demo-seeded server (no web server, no keep-alive) with these limits
/// on a free port of 127.0.0.1 and the data folder dataDir; nullopt when it does not start. With
/// a certificate and key it serves RTMPS only.
inline std::optional<ChildServer> startChildServer(int argc, char** argv, const QString& dataDir,
                                                   const server::ServerLimits& limits,
                                                   const QString& certFile = {},
                                                   const QString& keyFile = {}) {
    const bool tls = !certFile.isEmpty();
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        QCoreApplication app(argc, argv);
        server::ChatServer chat;
        server::ChatServerOptions o;
        o.dataDir = dataDir;
        o.rtmpPort = 0;
        o.http = false;
        o.demo = true;
        o.keepAliveSeconds = 0;
        o.limits = limits;
        if (tls) {
            o.rtmp = false;
            o.rtmps = true;
            o.rtmpsPort = 0;
            o.certFile = certFile;
            o.keyFile = keyFile;
        }
        QString error;
        if (!chat.start(o, &error)) {
            std::fprintf(stderr, "server: %s\n", qPrintable(error));
            _exit(1);
        }
        const auto room = chat.store().rooms().create({{"name", "Bench"}, {"max_users", 0}});
        const quint32 msg[2] = {tls ? chat.rtmpsPort() : chat.rtmpPort(),
                                static_cast<quint32>(room.value_or(0).value())};
        if (write(fds[1], msg, sizeof(msg)) != sizeof(msg))
            _exit(1);
        close(fds[1]);
        _exit(app.exec());
    }
    close(fds[1]);
    quint32 info[2] = {0, 0};
    const bool started = read(fds[0], info, sizeof(info)) == sizeof(info);
    close(fds[0]);
    if (!started) {
        std::fprintf(stderr, "the server did not start\n");
        return std::nullopt;
    }
    return ChildServer{pid,
                       QStringLiteral("%1://127.0.0.1:%2/brivo").arg(tls ? "rtmps" : "rtmp").arg(info[0]),
                       static_cast<int>(info[1])};
}

/// Runs the brivo-server program as scripts/run does, on dataDir (the demo site, a room without a
/// member limit made beforehand and no keep-alive), on a free port of 127.0.0.1, without HTTP,
/// with `--limit` for each of limits ("name=value"); nullopt when it does not start. With a
/// certificate and key it serves RTMPS only. Forks without an application object of this
/// process, so it may run before one is made.
inline std::optional<ChildServer> startServerProgram(const QString& program, const QString& dataDir,
                                                     const QStringList& limits, const QString& certFile = {},
                                                     const QString& keyFile = {}) {
    int room = 0;
    {
        server::ChatStore store;
        QString why, seeded;
        QTextStream out(&seeded);
        if (!store.open(dataDir, &why) ||
            (!server::DemoSeeder::seedIfEmpty(store, out, server::DemoSeeder::defaultAssetsDir(), &why) &&
             !why.isEmpty())) {
            std::fprintf(stderr, "cannot prepare the data folder: %s\n", qPrintable(why));
            return std::nullopt;
        }
        const auto id = store.rooms().create({{"name", "Bench"}, {"max_users", 0}});
        store.options().set(QString::fromLatin1(server::OptionKey::KeepAliveSeconds), 0);
        if (!id)
            return std::nullopt;
        room = static_cast<int>(id->value());
    }
    const bool tls = !certFile.isEmpty();
    QStringList args{QStringLiteral("--data"), dataDir, QStringLiteral("--demo"),
                     QStringLiteral("--no-http")};
    if (tls)
        args << QStringLiteral("--no-rtmp") << QStringLiteral("--rtmps") << QStringLiteral("127.0.0.1:0")
             << QStringLiteral("--cert") << certFile << QStringLiteral("--key") << keyFile;
    else
        args << QStringLiteral("--rtmp") << QStringLiteral("127.0.0.1:0");
    for (const QString& l : limits)
        args << QStringLiteral("--limit") << l;
    std::vector<std::string> strings{program.toStdString()};
    for (const QString& a : args)
        strings.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : strings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    // Once listening it says "brivo-server: rtmp://127.0.0.1:PORT/brivo  http://...". The pipe stays
    // open: it prints nothing more that would fill it.
    std::string line;
    char c = 0;
    while (line.rfind("brivo-server:", 0) != 0 || line.back() != '\n') {
        if (!line.empty() && line.back() == '\n')
            line.clear();
        if (read(fds[0], &c, 1) != 1)
            break;
        line += c;
    }
    const QString first = QString::fromStdString(line);
    const qsizetype at = first.indexOf(QLatin1String("://"));
    const qsizetype colon = at < 0 ? -1 : first.indexOf(':', at + 3);
    const int port = colon < 0 ? 0 : first.mid(colon + 1).section('/', 0, 0).toInt();
    if (port <= 0) {
        std::fprintf(stderr, "the server did not start: %s\n", line.c_str());
        return std::nullopt;
    }
    return ChildServer{pid, QStringLiteral("%1://127.0.0.1:%2/brivo").arg(tls ? "rtmps" : "rtmp").arg(port),
                       room};
}

} // namespace brivo::bench
