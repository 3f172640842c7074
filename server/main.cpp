// brivo-server --data DIR [--rtmp HOST:PORT] [--http HOST:PORT] [--no-rtmp] [--no-http]
//              [--rtmps HOST:PORT] [--https HOST:PORT] [--cert FILE --key FILE] [--secure-logins-only]
//              [--demo] [--assets DIR]
// brivo-server --data DIR admin COMMAND ...
#include "server/ChatServer.h"
#include "server/MemoryReturn.h"
#include "server/ServerLog.h"
#include "server/SignalWatcher.h"
#include "server/storage/AdminCommands.h"
#include "server/storage/ChatStore.h"
#include "server/storage/DemoSeeder.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QTextStream>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace brivo::server;

namespace {

QString usage() {
    return QStringLiteral(
               "usage: brivo-server --data DIR [--rtmp HOST:PORT] [--http HOST:PORT] [--no-rtmp] "
               "[--no-http]\n"
               "                    [--rtmps HOST:PORT] [--https HOST:PORT] [--cert FILE --key FILE]\n"
               "                    [--secure-logins-only] [--demo] [--assets DIR] [--limit NAME=VALUE]...\n"
               "       brivo-server --data DIR admin COMMAND ...\n"
               "limits: ") +
           ServerLimits::names() + QStringLiteral("\n") + AdminCommands::usage();
}

// Splits at the last colon, so a bracketed IPv6 address keeps its own colons: "[::1]:8080" gives
// host "::1" and port 8080. Apart from "localhost" the host must be a literal address, as no name
// lookup is done. The outputs are written only when the whole text is valid, so a refused endpoint
// leaves the caller's defaults alone.
bool parseEndpoint(const QString& text, QHostAddress* address, quint16* port) {
    const qsizetype colon = text.lastIndexOf(':');
    // Refuses both a missing colon (-1) and an empty host (0).
    if (colon <= 0)
        return false;
    bool ok = false;
    // An empty or non-numeric port clears ok. Together with the 65535 bound this makes the later
    // cast to quint16 lossless; port 0 is accepted.
    const uint p = text.mid(colon + 1).toUInt(&ok);
    if (!ok || p > 65535)
        return false;
    QString host = text.left(colon);
    if (host == QLatin1String("localhost"))
        host = QStringLiteral("127.0.0.1");
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    QHostAddress a;
    if (!a.setAddress(host))
        return false;
    *address = a;
    *port = static_cast<quint16>(p);
    return true;
}

/// Every idle socket holds a descriptor: run with as many as the system lets us have.
void raiseDescriptorLimit() {
#ifdef Q_OS_UNIX
    // Raises the soft limit to the hard one, which needs no privileges. If either call fails, the
    // server simply runs with the limit it already had.
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
#endif
}

} // namespace

int main(int argc, char** argv) {
    MemoryReturn::configureAllocator();
    // Qt's own poll dispatcher costs about half of GLib's per event with a thousand sockets.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // Qt picks its event dispatcher while the application object is built, so QT_NO_GLIB must be
    // in the environment before this line. A value the user has set is left as it is.
    QCoreApplication app(argc, argv);
    // Per-call and per-message traces are for debugging; QT_LOGGING_RULES turns them back on.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("brivo.*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("brivo-server"));
    QTextStream out(stdout), err(stderr), in(stdin);

    ChatServerOptions options;
    QStringList args = app.arguments().mid(1);
    QStringList adminArgs;
    bool admin = false;
    // Each branch tests the option's name and its value together. A known option with a missing or
    // malformed value therefore fails its own condition, matches none of the later ones and ends
    // in the "bad argument" branch. A --limit is split at its first '=', so the value may contain
    // further ones.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves i onto the value, so the loop does not read it again as an option. The reference a
        // still names the option, which is what the error message prints.
        auto value = [&](QString* v) {
            if (i + 1 >= args.size())
                return false;
            *v = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("admin")) {
            // The words after "admin" are passed on unparsed, so --data has to come before it.
            admin = true;
            adminArgs = args.mid(i + 1);
            break;
        } else if (a == QLatin1String("--data") && value(&v)) {
            options.dataDir = v;
        } else if (a == QLatin1String("--rtmp") && value(&v) &&
                   parseEndpoint(v, &options.rtmpAddress, &options.rtmpPort)) {
        } else if (a == QLatin1String("--http") && value(&v) &&
                   parseEndpoint(v, &options.httpAddress, &options.httpPort)) {
        } else if (a == QLatin1String("--no-http")) {
            options.http = false;
        } else if (a == QLatin1String("--no-rtmp")) {
            options.rtmp = false;
        } else if (a == QLatin1String("--rtmps") && value(&v) &&
                   parseEndpoint(v, &options.rtmpsAddress, &options.rtmpsPort)) {
            options.rtmps = true;
        } else if (a == QLatin1String("--https") && value(&v) &&
                   parseEndpoint(v, &options.httpsAddress, &options.httpsPort)) {
            options.https = true;
        } else if (a == QLatin1String("--cert") && value(&v)) {
            options.certFile = v;
        } else if (a == QLatin1String("--key") && value(&v)) {
            options.keyFile = v;
        } else if (a == QLatin1String("--secure-logins-only")) {
            options.secureLoginsOnly = true;
        } else if (a == QLatin1String("--limit") && value(&v) && v.contains('=') &&
                   options.limits.set(v.section('=', 0, 0), v.section('=', 1))) {
        } else if (a == QLatin1String("--demo")) {
            options.demo = true;
        } else if (a == QLatin1String("--assets") && value(&v)) {
            options.assetsDir = v;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << usage();
            // Help leaves before the check for --data, so it works without one.
            return 0;
        } else {
            err << "brivo-server: bad argument " << a << "\n" << usage();
            return 2;
        }
    }
    if (options.dataDir.isEmpty()) {
        err << "brivo-server: --data DIR is required\n" << usage();
        return 2;
    }

    // Admin commands work on the database directly and return their exit code; neither the server
    // nor the event loop is started.
    if (admin) {
        ChatStore store;
        QString why;
        if (!store.open(options.dataDir, &why)) {
            err << "brivo-server: cannot open the database: " << why << "\n";
            return 1;
        }
        // An account needs a group to belong to.
        if (!DemoSeeder::seedBaseIfEmpty(store)) {
            err << "brivo-server: cannot create the basic groups\n";
            return 1;
        }
        return AdminCommands::run(store, adminArgs, in, out, err);
    }

    raiseDescriptorLimit();
    ChatServer server;
    // Declared after the server and so destroyed before it: the lambdas below hold the server by
    // reference and must not be called once it is gone.
    SignalWatcher watcher;
    QObject::connect(&watcher, &SignalWatcher::terminationRequested, &app, [&](int signalNumber) {
        qCInfo(lcChatServer) << "signal" << signalNumber << "received: shutting down";
        // quit() only asks the event loop to end, so the server is stopped first, while the
        // application object is still fully there.
        server.stop();
        QCoreApplication::quit();
    });
    QObject::connect(&watcher, &SignalWatcher::reloadRequested, &app, [&] { server.reloadCertificate(); });
    QString why;
    if (!server.start(options, &why)) {
        err << "brivo-server: " << why << "\n";
        return 1;
    }
    // trimmed() drops the space that join() leaves when one of the two URLs is empty.
    out << "brivo-server: " << QStringList{server.rtmpUrl(), server.rtmpsUrl()}.join(' ').trimmed() << "  "
        << server.webBase() << "\n";
    // exec() blocks until shutdown, and without the flush the line could sit in the stream's
    // buffer all that time.
    out.flush();
    return app.exec();
}
