// One public message fanned out to N clients in one room over loopback.
//   bench_server_fanout [clients=1000] [messages=200] [client processes=4]
// The server runs in a child process (its CPU time is read from /proc); the receiving clients are
// spread over a few processes so that their own decoding does not queue behind one thread; the
// sender runs here. Prints the time from sending until the last client has the event (p50, p99)
// and the server's CPU time per message.
#include "ServerBenchSupport.h"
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
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using brivo::amf::Value;
using brivo::bench::rssKiB;
using brivo::bench::waitUntil;
namespace C = brivo::protocol::ChatClientService;
namespace Ev = brivo::protocol::ServerEventTypes;

namespace {

qint64 monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void raiseFileLimit(rlim_t want) {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < want) {
        r.rlim_cur = std::min(want, r.rlim_max);
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

double cpuSeconds(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line: 12 and 13 after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

struct Client {
    std::unique_ptr<brivo::rtmp::NetConnection> nc;
    std::unique_ptr<brivo::rtmp::SharedObject> so;
    QString token;
    int id = 0;
    int step = 0; ///< 0 connecting, 1 logged in, 2 in the room
    qint64 lastSeenNs = -1;
    int lastSeq = -1;
};

Value now() {
    return Value::date(QDateTime::currentDateTimeUtc());
}

/// Logs clients [first, first + count) in as guests and puts them into the room; false on time-out.
bool join(std::vector<Client>& all, const QString& url, int room, int first) {
    for (size_t i = 0; i < all.size(); ++i) {
        Client& c = all[i];
        c.nc = std::make_unique<brivo::rtmp::NetConnection>();
        c.nc->connectTo(url);
        const Value login = Value::array({Value::string(QStringLiteral("b%1").arg(first + int(i))),
                                          Value::number(0), Value::string("false")});
        c.nc->call(C::LOGIN_GUEST, {login}, [&c, room](const Value& r) {
            c.token = r.member("accessToken").toString();
            c.nc->call(C::GET_INITIAL_DATA, {Value::array({Value::string(c.token)})},
                       [&c, room](const Value& d) {
                           c.id = static_cast<int>(d.member("localClientId").toInteger());
                           c.nc->call(C::REGISTER_CHAT_CLIENT,
                                      {Value::array({Value::string(c.token), Value::number(c.id),
                                                     Value::boolean(false), now()})});
                           c.nc->call(brivo::protocol::ChatRoomsService::SWITCH_ROOM,
                                      {Value::array({Value::string(c.token), Value::number(c.id),
                                                     Value::null(), Value::number(room), now()})},
                                      [&c](const Value&) { c.step = 2; });
                       });
        });
        if (i % 25 == 24 && !waitUntil(
                                [&] {
                                    return std::all_of(all.begin(), all.begin() + i + 1,
                                                       [](const Client& x) { return x.step == 2; });
                                },
                                120000))
            return false;
    }
    return waitUntil(
        [&] { return std::all_of(all.begin(), all.end(), [](const Client& x) { return x.step == 2; }); },
        120000);
}

/// Opens the event channel of each client (after the joins, so they do not flood everyone) and
/// records when the message with the marker "[seq N]" arrives.
bool listen(std::vector<Client>& all) {
    for (Client& c : all) {
        c.so = std::make_unique<brivo::rtmp::SharedObject>(QStringLiteral("brivo"), true, c.nc.get());
        c.so->setClient([&c](const QString& method, const brivo::amf::ValueList& args) {
            if (method != QLatin1String("receiveEvent") || args.isEmpty() ||
                args.first().member("type").toString() != QLatin1String(Ev::MESSAGE_ROOM))
                return;
            const QString body = args.first().member("body").toString();
            const qsizetype at = body.indexOf(QLatin1String("[seq "));
            c.lastSeq = at < 0 ? -1 : body.mid(at + 5, body.indexOf(']', at) - at - 5).toInt();
            c.lastSeenNs = monotonicNs();
        });
        c.so->connect();
    }
    return waitUntil(
        [&] { return std::all_of(all.begin(), all.end(), [](const Client& x) { return x.so->isSynced(); }); },
        60000);
}

/// A receiving process: reports "ready" (seq -1), then for each message the time the last of its
/// clients had it.
int runReceivers(int argc, char** argv, const QString& url, int room, int first, int count, int reportFd) {
    QCoreApplication app(argc, argv);
    std::vector<Client> all(static_cast<size_t>(count));
    if (!join(all, url, room, first) || !listen(all))
        return 1;
    qint64 report[2] = {-1, 0};
    if (write(reportFd, report, sizeof(report)) != sizeof(report))
        return 1;
    int next = 0;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!std::all_of(all.begin(), all.end(), [next](const Client& x) { return x.lastSeq >= next; }))
            continue;
        qint64 last = 0;
        for (const Client& c : all)
            last = std::max(last, c.lastSeenNs);
        report[0] = next++;
        report[1] = last;
        if (write(reportFd, report, sizeof(report)) != sizeof(report))
            return 0; // the driver is gone
    }
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char** argv) {
    const int clients = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int messages = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    const int procs = argc > 3 ? std::clamp(atoi(argv[3]), 1, clients) : std::min(4, clients);
    raiseFileLimit(rlim_t(clients) * 2 + 256);
    brivo::bench::useServerEnvironment();

    QTemporaryDir dir;
    // Every receiving client comes from this machine, and one sender sends all the messages.
    brivo::server::ServerLimits limits;
    limits.connectionsPerAddress = 0;
    limits.messagesPerMinute = 0;
    const auto child =
        dir.isValid() ? brivo::bench::startChildServer(argc, argv, dir.path(), limits) : std::nullopt;
    if (!child)
        return 1;
    const pid_t server = child->pid;
    const QString url = child->url;
    const int room = child->room;

    const qint64 rssBefore = rssKiB(server);
    const qint64 setupStart = monotonicNs();
    std::vector<pid_t> receivers;
    std::vector<int> reports;
    for (int p = 0; p < procs; ++p) {
        const int first = clients * p / procs, count = clients * (p + 1) / procs - first;
        int r[2];
        if (pipe(r) != 0)
            return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(r[0]);
            _exit(runReceivers(argc, argv, url, room, first, count, r[1]));
        }
        close(r[1]);
        receivers.push_back(pid);
        reports.push_back(r[0]);
    }

    QCoreApplication app(argc, argv);
    std::vector<Client> senderList(1);
    bool ok = join(senderList, url, room, clients);
    Client& sender = senderList.front();
    // One report from every receiving process, read while this process keeps serving its events.
    std::vector<QByteArray> pending(reports.size());
    std::vector<std::unique_ptr<QSocketNotifier>> wakers; // a report wakes the event loop at once
    for (int fd : reports) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        wakers.push_back(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read));
        QObject::connect(wakers.back().get(), &QSocketNotifier::activated, &app, [] {});
    }
    auto collect = [&](qint64 seq, qint64* last) {
        *last = 0;
        std::vector<bool> have(reports.size(), false);
        return waitUntil(
            [&] {
                for (size_t i = 0; i < reports.size(); ++i) {
                    char buf[256];
                    ssize_t n;
                    while ((n = read(reports[i], buf, sizeof(buf))) > 0)
                        pending[i].append(buf, n);
                    while (!have[i] && pending[i].size() >= qsizetype(2 * sizeof(qint64))) {
                        qint64 report[2];
                        memcpy(report, pending[i].constData(), sizeof(report));
                        pending[i].remove(0, sizeof(report));
                        if (report[0] == seq) {
                            have[i] = true;
                            *last = std::max(*last, report[1]);
                        }
                    }
                }
                return std::all_of(have.begin(), have.end(), [](bool b) { return b; });
            },
            120000);
    };
    qint64 ignored = 0;
    ok = ok && collect(-1, &ignored);
    if (!ok) {
        std::fprintf(stderr, "the clients did not all join\n");
    } else {
        std::printf("setup of %d clients in %d processes: %.1f s\n", clients, procs,
                    double(monotonicNs() - setupStart) / 1e9);
        const qint64 rssJoined = rssKiB(server);
        std::printf("server memory: %.1f KiB per logged-in idle connection (RSS %.1f MiB before, %.1f MiB "
                    "with %d clients)\n",
                    double(rssJoined - rssBefore) / double(clients + 1), double(rssBefore) / 1024.0,
                    double(rssJoined) / 1024.0, clients + 1);
    }

    std::vector<double> latenciesMs;
    const double cpuBefore = cpuSeconds(server);
    for (int m = 0; ok && m < messages; ++m) {
        const QString text =
            QStringLiteral("<P><FONT FACE=\"Arial\" SIZE=\"14\" COLOR=\"#003366\"><B>bench message "
                           "[seq %1]</B></FONT></P>")
                .arg(m);
        const qint64 t0 = monotonicNs();
        sender.nc->call(
            brivo::protocol::ChatRoomService::SEND_MESSAGE,
            {Value::array({Value::string(sender.token), Value::number(room), Value::string(text)})});
        qint64 last = 0;
        if (!collect(m, &last)) {
            std::fprintf(stderr, "message %d did not reach everyone\n", m);
            break;
        }
        latenciesMs.push_back(double(last - t0) / 1e6);
    }
    const double cpuAfter = cpuSeconds(server);
    if (!latenciesMs.empty()) {
        std::printf("fan-out of one message to %d clients, %zu messages\n", clients, latenciesMs.size());
        std::printf("  time to the last client: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    percentile(latenciesMs, 0.5), percentile(latenciesMs, 0.99),
                    *std::max_element(latenciesMs.begin(), latenciesMs.end()));
        std::printf("  server CPU per message: %.2f ms\n",
                    (cpuAfter - cpuBefore) * 1000.0 / double(latenciesMs.size()));
    }
    for (pid_t pid : receivers)
        kill(pid, SIGTERM);
    kill(server, SIGTERM);
    for (pid_t pid : receivers)
        waitpid(pid, nullptr, 0);
    waitpid(server, nullptr, 0);
    return latenciesMs.size() == size_t(messages) ? 0 : 1;
}
