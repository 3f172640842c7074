// The brivo-server program's memory per logged-in member, and what it gives back once they left.
//   bench_server_members [members=3000] [rounds=2] [client processes=4] [--server PATH]
//                        [--compare NAME=VALUE,...]
// Starts the brivo-server program (as scripts/run does, the per-address limit lifted for the
// benchmark's clients) on a data folder with a room without a member limit. Each round logs in
// `members` guests from a few client processes, puts them into that room with the event channel
// open (as the client does), reads the server's resident memory, logs them all out and reads it
// again once the server is quiet. Prints the memory fresh, idle (the floor: after one member came
// and left, which loads what every login uses, the address database among it), per member and
// after/idle, all also without the mapped files (code and data files, shared and given back by the
// system at need). With --compare a second server with those limits and glibc's allocator
// as it comes (MALLOC_ARENA_MAX at glibc's default, which the server leaves alone) runs in the same
// rounds, one after the other.
#include "ServerBenchSupport.h"
#include "protocol/RemoteMethods.h"
#include "rtmp/NetConnection.h"
#include "rtmp/SharedObject.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

using brivo::amf::Value;
using brivo::bench::rssKiB;
using brivo::bench::waitUntil;
namespace C = brivo::protocol::ChatClientService;

namespace {

struct Member {
    std::unique_ptr<brivo::rtmp::NetConnection> nc;
    std::unique_ptr<brivo::rtmp::SharedObject> so;
    QString token;
    bool inRoom = false;
    bool failed = false;
};

Value now() {
    return Value::date(QDateTime::currentDateTimeUtc());
}

/// Logs the member in as a guest and takes him into the room, as the client does.
void join(Member& m, const QString& url, const QString& nick, int room) {
    m.nc = std::make_unique<brivo::rtmp::NetConnection>();
    m.nc->connectTo(url);
    m.nc->call(
        C::LOGIN_GUEST, {Value::array({Value::string(nick), Value::number(0), Value::string("false")})},
        [&m, room](const Value& r) {
            m.token = r.member("accessToken").toString();
            if (m.token.isEmpty()) {
                m.failed = true;
                return;
            }
            m.nc->call(
                C::GET_INITIAL_DATA, {Value::array({Value::string(m.token)})}, [&m, room](const Value& d) {
                    const Value id = Value::number(double(d.member("localClientId").toInteger()));
                    m.nc->call(C::REGISTER_CHAT_CLIENT,
                               {Value::array({Value::string(m.token), id, Value::boolean(false), now()})});
                    m.nc->call(brivo::protocol::ChatRoomsService::SWITCH_ROOM,
                               {Value::array(
                                   {Value::string(m.token), id, Value::null(), Value::number(room), now()})},
                               [&m](const Value& r) {
                                   m.inRoom = !r.isNull();
                                   m.failed = r.isNull();
                               });
                });
        });
}

/// A client process: logs its members in (a few at a time, so that the logins do not time out
/// on a busy machine), opens their event channels, says "ready" when all are in and keeps them
/// alive with pings until it is ended.
int runMembers(QCoreApplication& app, const QString& url, int room, int first, int count) {
    std::vector<Member> all(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        join(all[size_t(i)], url, QStringLiteral("m%1").arg(first + i), room);
        if ((i % 25 == 24 || i == count - 1) &&
            !waitUntil(
                [&] {
                    return std::all_of(all.begin(), all.begin() + i + 1,
                                       [](const Member& m) { return m.inRoom || m.failed; });
                },
                180000))
            return 1;
    }
    if (std::any_of(all.begin(), all.end(), [](const Member& m) { return m.failed; }))
        return 1;
    for (Member& m : all) {
        m.so = std::make_unique<brivo::rtmp::SharedObject>(QStringLiteral("brivo"), true, m.nc.get());
        m.so->setClient([](const QString&, const brivo::amf::ValueList&) {});
        m.so->connect();
    }
    if (!waitUntil(
            [&] {
                return std::all_of(all.begin(), all.end(), [](const Member& m) { return m.so->isSynced(); });
            },
            180000))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer keepAlive; // the server closes a login connection that stays silent
    QObject::connect(&keepAlive, &QTimer::timeout, &keepAlive, [&all] {
        for (Member& m : all)
            m.nc->call(brivo::protocol::PING, {});
    });
    keepAlive.start(10000);
    // "leave" on the standard input: every member logs out, as the client does when its user quits.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char buf[64];
        if (read(STDIN_FILENO, buf, sizeof buf) <= 0) {
            app.exit(0); // the driver is gone
            return;
        }
        input.setEnabled(false);
        keepAlive.stop();
        auto answered = std::make_shared<int>(0);
        for (Member& m : all)
            m.nc->call(C::LOGOUT, {Value::array({Value::string(m.token)})}, [answered, &all](const Value&) {
                if (++*answered < int(all.size()))
                    return;
                for (Member& x : all)
                    x.nc->close();
                std::printf("left\n");
                std::fflush(stdout);
            });
    });
    return app.exec();
}

/// One brivo-server program under test.
struct Server {
    QString label;
    QStringList limits;
    bool defaultArenas = false;
    QTemporaryDir dir;
    pid_t pid = 0;
    QString url;
    int room = 0;
    qint64 fresh = 0; ///< before any login
    qint64 idle = 0;  ///< after one member came and left
    qint64 idleAnon = 0;
    std::vector<double> perMember, afterRatio;
    std::vector<qint64> joined, after;
    std::vector<double> perMemberAnon, afterAnonRatio;
};

bool prepare(Server& s, const QString& program) {
    // glibc's own cap: eight heaps per core.
    if (s.defaultArenas)
        qputenv("MALLOC_ARENA_MAX", QByteArray::number(8 * QThread::idealThreadCount()));
    else
        qunsetenv("MALLOC_ARENA_MAX");
    QStringList limits{QStringLiteral("connectionsPerAddress=0")};
    limits << s.limits;
    const auto child = brivo::bench::startServerProgram(program, s.dir.path(), limits);
    qunsetenv("MALLOC_ARENA_MAX");
    if (!child)
        return false;
    s.pid = child->pid;
    s.url = child->url;
    s.room = child->room;
    return true;
}

/// Waits until the server's memory stops moving (or maxMs pass) and returns it.
qint64 settledRss(pid_t pid, int maxMs) {
    qint64 last = rssKiB(pid);
    QElapsedTimer t;
    t.start();
    int still = 0;
    while (t.elapsed() < maxMs && still < 3) {
        QElapsedTimer step;
        step.start();
        waitUntil([&step] { return step.elapsed() >= 500; }, 1000);
        const qint64 now = rssKiB(pid);
        still = std::abs(now - last) < 64 ? still + 1 : 0;
        last = now;
    }
    return last;
}

/// Logs members in and out; round -1 warms the server up (one login loads what every later one
/// uses, the address database among it) and records nothing.
bool runRound(const QString& self, Server& s, int members, int procs, int round) {
    const int firstNick = round < 0 ? 1000000 : round * members;
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int p = 0; p < procs; ++p) {
        const int first = members * p / procs, count = members * (p + 1) / procs - first;
        clients.push_back(std::make_unique<QProcess>());
        clients.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        clients.back()->start(self, {"--client", s.url, QString::number(s.room),
                                     QString::number(firstNick + first), QString::number(count)});
    }
    // Thousands of logins take minutes on a busy machine.
    const bool ok = waitUntil(
                        [&] {
                            for (auto& c : clients)
                                if (c->state() == QProcess::NotRunning)
                                    return true;
                            return std::all_of(clients.begin(), clients.end(),
                                               [](const auto& c) { return c->peek(16).startsWith("ready"); });
                        },
                        600000) &&
                    std::all_of(clients.begin(), clients.end(),
                                [](const auto& c) { return c->state() == QProcess::Running; });
    if (ok && round >= 0) {
        const qint64 joined = settledRss(s.pid, 5000);
        s.joined.push_back(joined);
        s.perMember.push_back(double(joined - s.idle) * 1024.0 / 1000.0 / members);
        s.perMemberAnon.push_back(double(rssKiB(s.pid, "RssAnon:") - s.idleAnon) * 1024.0 / 1000.0 / members);
    }
    for (auto& c : clients)
        c->write("leave\n");
    // Each logout is announced to those still in the room: thousands take a while.
    waitUntil(
        [&] {
            return std::all_of(clients.begin(), clients.end(), [](const auto& c) {
                return c->state() != QProcess::Running || c->peek(64).contains("left");
            });
        },
        600000);
    for (auto& c : clients)
        c->terminate();
    for (auto& c : clients)
        c->waitForFinished(30000);
    if (!ok || round < 0)
        return ok;
    // The server sees the closes, frees the sessions and gives memory back a second later.
    const qint64 after = settledRss(s.pid, 15000);
    s.after.push_back(after);
    s.afterRatio.push_back(double(after) / double(std::max<qint64>(1, s.idle)));
    s.afterAnonRatio.push_back(double(rssKiB(s.pid, "RssAnon:")) / double(std::max<qint64>(1, s.idleAnon)));
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    brivo::bench::useServerEnvironment();
    if (argc == 6 && QByteArray(argv[1]) == "--client") {
        QCoreApplication app(argc, argv);
        return runMembers(app, QString::fromLatin1(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    }
    std::vector<QByteArray> positional;
    QString program;
#ifdef BRIVO_SERVER
    program = QStringLiteral(BRIVO_SERVER);
#endif
    QStringList compare;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--server" && i + 1 < argc)
            program = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--compare" && i + 1 < argc)
            compare = QString::fromLocal8Bit(argv[++i]).split(',', Qt::SkipEmptyParts);
        else
            positional.push_back(a);
    }
    const int members = positional.size() > 0 ? std::max(1, positional[0].toInt()) : 3000;
    const int rounds = positional.size() > 1 ? std::max(1, positional[1].toInt()) : 2;
    const int procs = positional.size() > 2 ? std::clamp(positional[2].toInt(), 1, members) : 4;
    if (program.isEmpty()) {
        std::fprintf(stderr, "needs the brivo-server program (--server PATH)\n");
        return 1;
    }
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();

    std::vector<std::unique_ptr<Server>> servers;
    servers.push_back(std::make_unique<Server>());
    servers.back()->label = QStringLiteral("default");
    if (!compare.isEmpty()) {
        servers.push_back(std::make_unique<Server>());
        servers.back()->label = compare.join(',') + QStringLiteral(", glibc arenas");
        servers.back()->limits = compare;
        servers.back()->defaultArenas = true;
    }
    for (auto& s : servers) {
        if (!s->dir.isValid() || !prepare(*s, program)) {
            std::fprintf(stderr, "the server (%s) did not start\n", qPrintable(s->label));
            return 1;
        }
        s->fresh = settledRss(s->pid, 5000);
        if (!runRound(self, *s, 1, 1, -1)) {
            std::fprintf(stderr, "the server (%s) did not take its first member\n", qPrintable(s->label));
            return 1;
        }
        s->idle = settledRss(s->pid, 15000);
        s->idleAnon = rssKiB(s->pid, "RssAnon:");
    }
    std::printf("%d members in one room, %d client processes, %d rounds, servers in turn\n", members, procs,
                rounds);
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round)
        for (auto& s : servers) {
            ok = runRound(self, *s, members, procs, round);
            if (!ok) {
                std::fprintf(stderr, "round %d: the members of the server (%s) did not all get in\n",
                             round + 1, qPrintable(s->label));
                break;
            }
            std::printf("round %d %-40s fresh %lld KiB, idle %lld KiB, with members %lld KiB (%.1f KB each), "
                        "after they left "
                        "%lld KiB (x%.2f of idle); without mapped files %.1f KB each, x%.2f\n",
                        round + 1, qPrintable(s->label), static_cast<long long>(s->fresh),
                        static_cast<long long>(s->idle), static_cast<long long>(s->joined.back()),
                        s->perMember.back(), static_cast<long long>(s->after.back()), s->afterRatio.back(),
                        s->perMemberAnon.back(), s->afterAnonRatio.back());
            std::fflush(stdout);
        }
    if (ok)
        for (auto& s : servers)
            std::printf(
                "%-48s median of %d rounds: %.1f KB per member (goal under 25), after they left x%.2f "
                "of idle; without mapped files %.1f KB, x%.2f\n",
                qPrintable(s->label), rounds, median(s->perMember), median(s->afterRatio),
                median(s->perMemberAnon), median(s->afterAnonRatio));
    if (servers.size() == 2 && ok)
        std::printf("memory per member default / %s: x%.2f\n", qPrintable(servers[1]->label),
                    median(servers[0]->perMember) / median(servers[1]->perMember));
    for (auto& s : servers) {
        kill(s->pid, SIGTERM);
        waitpid(s->pid, nullptr, 0);
    }
    return ok ? 0 : 1;
}
