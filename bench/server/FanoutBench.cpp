// One public message fanned out to N clients in one room over loopback.
//   bench_server_fanout [clients=1000] [messages=50]
// The server runs in a child process (so its CPU time can be read from /proc); the clients run
// in this process. Prints the time from sending until the last client has the event (p50, p99)
// and the server's CPU time per message.
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "rtmp/NetConnection.h"
#include "rtmp/SharedObject.h"
#include "server/ChatServer.h"
#include "server/storage/ChatStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using brivo::amf::Value;
namespace C = brivo::protocol::ChatClientService;
namespace Ev = brivo::protocol::ServerEventTypes;

namespace {

void raiseFileLimit(rlim_t want) {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < want) {
        r.rlim_cur = std::min(want, r.rlim_max);
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

bool waitUntil(const std::function<bool()>& pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

/// Child: the server on a free port, which it writes to the pipe, until killed.
int runServer(int argc, char** argv, const QString& dataDir, int pipeFd) {
    QCoreApplication app(argc, argv);
    brivo::server::ChatServer server;
    brivo::server::ChatServerOptions o;
    o.dataDir = dataDir;
    o.rtmpPort = 0;
    o.http = false;
    o.demo = true;
    o.keepAliveSeconds = 0;
    QString error;
    if (!server.start(o, &error)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }
    const auto room = server.store().rooms().create({{"name", "Bench"}, {"max_users", 0}});
    const quint32 msg[2] = {server.rtmpPort(), static_cast<quint32>(room.value_or(0))};
    if (write(pipeFd, msg, sizeof(msg)) != sizeof(msg))
        return 1;
    close(pipeFd);
    return app.exec();
}

double cpuSeconds(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line: 12 and 13 after the name.
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

struct Client {
    std::unique_ptr<brivo::rtmp::NetConnection> nc;
    std::unique_ptr<brivo::rtmp::SharedObject> so;
    QString token;
    int id = 0;
    int step = 0; ///< 0 connecting, 1 logged in, 2 in the room, -1 failed
    qint64 lastSeen = -1;
    int lastSeq = -1;
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char** argv) {
    const int clients = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int messages = argc > 2 ? std::max(1, atoi(argv[2])) : 50;
    raiseFileLimit(rlim_t(clients) * 2 + 256);

    QTemporaryDir dir;
    int fds[2];
    if (!dir.isValid() || pipe(fds) != 0)
        return 1;
    // The server's choice of event dispatcher (see server/main.cpp), for both processes.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "brivo.*.info=false");
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        _exit(runServer(argc, argv, dir.path(), fds[1]));
    }
    close(fds[1]);
    quint32 info[2] = {0, 0};
    if (read(fds[0], info, sizeof(info)) != sizeof(info)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const QString url = QStringLiteral("rtmp://127.0.0.1:%1/brivo").arg(info[0]);
    const int room = static_cast<int>(info[1]);

    QCoreApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    std::vector<Client> all(static_cast<size_t>(clients) + 1); // the last one sends
    const auto now = [] {
        return Value::date(QDateTime::currentDateTimeUtc());
    };
    for (size_t i = 0; i < all.size(); ++i) {
        Client& c = all[i];
        c.nc = std::make_unique<brivo::rtmp::NetConnection>();
        c.nc->connectTo(url);
        c.nc->call(C::LOGIN_GUEST,
                   {Value::array({Value::string(QStringLiteral("b%1").arg(i)), Value::number(0),
                                  Value::string("false")})},
                   [&c, &now](const Value& r) {
                       c.token = r.member("accessToken").toString();
                       c.nc->call(C::GET_INITIAL_DATA, {Value::array({Value::string(c.token)})},
                                  [&c, &now](const Value& d) {
                                      c.id = static_cast<int>(d.member("localClientId").toInteger());
                                      c.nc->call(C::REGISTER_CHAT_CLIENT,
                                                 {Value::array({Value::string(c.token), Value::number(c.id),
                                                                Value::boolean(false), now()})});
                                      c.step = 1;
                                  });
                   });
        // Keep the number of handshakes in flight modest.
        if (i % 50 == 49)
            waitUntil(
                [&] {
                    return std::all_of(all.begin(), all.begin() + i + 1,
                                       [](const Client& x) { return x.step >= 1; });
                },
                60000);
    }
    if (!waitUntil(
            [&] { return std::all_of(all.begin(), all.end(), [](const Client& x) { return x.step >= 1; }); },
            120000)) {
        std::fprintf(stderr, "logins did not complete\n");
        kill(child, SIGTERM);
        return 1;
    }
    for (Client& c : all) {
        c.nc->call(brivo::protocol::ChatRoomsService::SWITCH_ROOM,
                   {Value::array({Value::string(c.token), Value::number(c.id), Value::null(),
                                  Value::number(room), now()})},
                   [&c](const Value&) { c.step = 2; });
        waitUntil([&] { return c.step == 2; }, 60000);
    }
    // The event channel is opened last, so the joins above do not flood every client.
    for (size_t i = 0; i < all.size(); ++i) {
        Client& c = all[i];
        c.so = std::make_unique<brivo::rtmp::SharedObject>(QStringLiteral("brivo"), true, c.nc.get());
        c.so->setClient([&c, &clock](const QString& method, const brivo::amf::ValueList& args) {
            if (method != QLatin1String("receiveEvent") || args.isEmpty())
                return;
            if (args.first().member("type").toString() != QLatin1String(Ev::MESSAGE_ROOM))
                return;
            const QString body = args.first().member("body").toString();
            const qsizetype at = body.indexOf(QLatin1String("[seq "));
            c.lastSeq = at < 0 ? -1 : body.mid(at + 5, body.indexOf(']', at) - at - 5).toInt();
            c.lastSeen = clock.nsecsElapsed();
        });
        c.so->connect();
    }
    waitUntil(
        [&] { return std::all_of(all.begin(), all.end(), [](const Client& x) { return x.so->isSynced(); }); },
        60000);
    std::printf("setup of %d clients: %.1f s\n", clients, double(clock.elapsed()) / 1000.0);

    Client& sender = all.back();
    std::vector<double> latenciesMs;
    const double cpuBefore = cpuSeconds(child);
    for (int m = 0; m < messages; ++m) {
        const qint64 t0 = clock.nsecsElapsed();
        const QString text = QStringLiteral("<P><FONT FACE=\"Arial\" SIZE=\"14\" COLOR=\"#003366\"><B>bench "
                                            "message [seq %1]</B></FONT></P>")
                                 .arg(m);
        sender.nc->call(
            brivo::protocol::ChatRoomService::SEND_MESSAGE,
            {Value::array({Value::string(sender.token), Value::number(room), Value::string(text)})});
        const bool done = waitUntil(
            [&] {
                return std::all_of(all.begin(), all.end() - 1,
                                   [m](const Client& x) { return x.lastSeq == m; });
            },
            30000);
        if (!done) {
            std::fprintf(stderr, "message %d did not reach everyone\n", m);
            break;
        }
        qint64 last = 0;
        for (auto it = all.begin(); it != all.end() - 1; ++it)
            last = std::max(last, it->lastSeen);
        latenciesMs.push_back(double(last - t0) / 1e6);
    }
    const double cpuAfter = cpuSeconds(child);
    if (!latenciesMs.empty()) {
        std::printf("fan-out of one message to %d clients, %zu messages\n", clients, latenciesMs.size());
        std::printf("  time to the last client: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    percentile(latenciesMs, 0.5), percentile(latenciesMs, 0.99),
                    *std::max_element(latenciesMs.begin(), latenciesMs.end()));
        std::printf("  server CPU per message: %.2f ms\n",
                    (cpuAfter - cpuBefore) * 1000.0 / double(latenciesMs.size()));
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return latenciesMs.size() == size_t(messages) ? 0 : 1;
}
