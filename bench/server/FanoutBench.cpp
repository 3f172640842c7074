// One public message fanned out to N clients in one room over loopback, for several I/O thread
// counts (and transports) side by side.
//   bench_server_fanout [clients=1000] [messages=200] [client processes per server=4] [threads=0,1,2,4]
//                       [transports=plain, or plain,tls]
// A thread count N:C also sets connectionsPerIoThread to C (the default 200 starts the threads by
// load; 0 starts all N at once). With "plain,tls" each thread count runs twice, over RTMP and over
// RTMPS (a self-signed certificate made with openssl, which every client trusts).
// One brivo-server program per thread count runs (its CPU time is read from /proc), pinned to
// as many cores as it has I/O threads (one for 0, where the chat thread does everything: the
// server before I/O threads); BENCH_NO_PIN=1 leaves them free. Each server's receiving clients are
// spread over a few processes so that their own decoding does not queue behind one thread; the
// senders run here. Messages go to the servers in turn (A, B, C, A, B, C...). Prints, per server,
// the time from sending until its last client has the event (p50, p99), its CPU time per message
// and per delivered message, and its resident memory per logged-in idle connection.
#include "BenchCertificate.h"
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
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sched.h>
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
int runReceivers(int argc, char** argv, const QString& url, int room, int first, int count, int reportFd,
                 const brivo::bench::BenchCertificate& cert) {
    QCoreApplication app(argc, argv);
    if (!cert.certFile.isEmpty())
        cert.trust();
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

/// One server under test with its receiving processes and its sender.
struct Target {
    int ioThreads = 0;
    QByteArray spec; ///< as given: "N" or "N:connectionsPerIoThread"
    bool tls = false;
    QString cores;
    pid_t server = 0;
    QString url;
    int room = 0;
    std::vector<pid_t> receivers;
    std::vector<int> reports;
    std::vector<QByteArray> pending;
    std::vector<std::unique_ptr<QSocketNotifier>> wakers; // a report wakes the event loop at once
    std::vector<Client> sender{1};
    qint64 rssBefore = 0, rssJoined = 0;
    std::vector<double> latenciesMs;
    double cpuSeconds = 0;
    bool ok = true;
};

/// Pins the calling process to cores [first, first + count).
void pinTo(int first, int count) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = first; c < first + count; ++c)
        CPU_SET(c, &set);
    sched_setaffinity(0, sizeof(set), &set);
}

/// Reads the reports of a target's receivers until each has sent the one for seq.
bool collect(Target& t, qint64 seq, qint64* last, int timeoutMs = 120000) {
    *last = 0;
    std::vector<bool> have(t.reports.size(), false);
    return waitUntil(
        [&] {
            for (size_t i = 0; i < t.reports.size(); ++i) {
                char buf[256];
                ssize_t n;
                while ((n = read(t.reports[i], buf, sizeof(buf))) > 0)
                    t.pending[i].append(buf, n);
                while (!have[i] && t.pending[i].size() >= qsizetype(2 * sizeof(qint64))) {
                    qint64 report[2];
                    memcpy(report, t.pending[i].constData(), sizeof(report));
                    t.pending[i].remove(0, sizeof(report));
                    if (report[0] == seq) {
                        have[i] = true;
                        *last = std::max(*last, report[1]);
                    }
                }
            }
            return std::all_of(have.begin(), have.end(), [](bool b) { return b; });
        },
        timeoutMs);
}

} // namespace

int main(int argc, char** argv) {
    const int clients = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int messages = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    const int procs = argc > 3 ? std::clamp(atoi(argv[3]), 1, clients) : std::min(4, clients);
    const QList<QByteArray> threadCounts = QByteArray(argc > 4 ? argv[4] : "0,1,2,4").split(',');
    const QByteArray transports = argc > 5 ? argv[5] : "plain";
    std::vector<bool> tlsChoices;
    for (const QByteArray& name : transports.split(','))
        tlsChoices.push_back(name.trimmed() == "tls");
    const bool pin = qEnvironmentVariableIntValue("BENCH_NO_PIN") == 0;
    raiseFileLimit(rlim_t(clients) * 2 * rlim_t(threadCounts.size() * tlsChoices.size()) + 256);
    brivo::bench::useServerEnvironment();

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    brivo::bench::BenchCertificate cert;
    if (std::find(tlsChoices.begin(), tlsChoices.end(), true) != tlsChoices.end() && !cert.make(dir.path())) {
        std::fprintf(stderr, "openssl could not make the certificate\n");
        return 1;
    }
    // The servers in turn: plain and TLS of one thread count side by side.
    std::vector<Target> targets;
    for (const QByteArray& spec : threadCounts)
        for (bool tls : tlsChoices) {
            targets.emplace_back();
            targets.back().spec = spec;
            targets.back().ioThreads = std::max(0, spec.split(':').first().toInt());
            targets.back().tls = tls;
        }
    int nextCore = 0;
    for (size_t k = 0; k < targets.size(); ++k) {
        Target& t = targets[k];
        const int cores = std::max(1, t.ioThreads);
        if (pin && nextCore + cores <= QThread::idealThreadCount()) {
            t.cores = cores == 1 ? QString::number(nextCore)
                                 : QStringLiteral("%1-%2").arg(nextCore).arg(nextCore + cores - 1);
            nextCore += cores;
        }
        // Every receiving client comes from this machine, and one sender sends all the messages.
        QStringList limits{QStringLiteral("connectionsPerAddress=0"), QStringLiteral("messagesPerMinute=0"),
                           QStringLiteral("ioThreads=%1").arg(t.ioThreads)};
        if (t.spec.contains(':'))
            limits << QStringLiteral("connectionsPerIoThread=%1").arg(t.spec.split(':').value(1).toInt());
        // The child inherits the cores this thread may run on while it forks.
        cpu_set_t mine;
        sched_getaffinity(0, sizeof(mine), &mine);
        if (!t.cores.isEmpty())
            pinTo(nextCore - cores, cores);
        const QString data = dir.filePath(QString::number(k));
        const auto child = brivo::bench::startServerProgram(QStringLiteral(BRIVO_SERVER), data, limits,
                                                            t.tls ? cert.certFile : QString(),
                                                            t.tls ? cert.keyFile : QString());
        sched_setaffinity(0, sizeof(mine), &mine);
        if (!child) {
            std::fprintf(stderr, "the server with %s I/O threads did not start\n", t.spec.constData());
            return 1;
        }
        t.server = child->pid;
        t.url = child->url;
        t.room = child->room;
        t.rssBefore = rssKiB(t.server);
    }

    const qint64 setupStart = monotonicNs();
    for (Target& t : targets) {
        for (int p = 0; p < procs; ++p) {
            const int first = clients * p / procs, count = clients * (p + 1) / procs - first;
            int r[2];
            if (pipe(r) != 0)
                return 1;
            const pid_t pid = fork();
            if (pid == 0) {
                close(r[0]);
                _exit(runReceivers(argc, argv, t.url, t.room, first, count, r[1], cert));
            }
            close(r[1]);
            t.receivers.push_back(pid);
            t.reports.push_back(r[0]);
        }
    }

    QCoreApplication app(argc, argv);
    if (!cert.certFile.isEmpty())
        cert.trust();
    bool ok = true;
    for (Target& t : targets) {
        ok = ok && join(t.sender, t.url, t.room, clients);
        t.pending.resize(t.reports.size());
        for (int fd : t.reports) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            t.wakers.push_back(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read));
            QObject::connect(t.wakers.back().get(), &QSocketNotifier::activated, &app, [] {});
        }
    }
    qint64 ignored = 0;
    for (Target& t : targets)
        ok = ok && collect(t, -1, &ignored, 600000); // thousands of logins take minutes on a busy machine
    if (!ok) {
        std::fprintf(stderr, "the clients did not all join\n");
    } else {
        std::printf("setup of %d clients for each of %zu servers (%d processes each): %.1f s\n", clients,
                    targets.size(), procs, double(monotonicNs() - setupStart) / 1e9);
        for (Target& t : targets)
            t.rssJoined = rssKiB(t.server);
    }

    std::vector<double> cpuBefore;
    for (const Target& t : targets)
        cpuBefore.push_back(cpuSeconds(t.server));
    for (int m = 0; ok && m < messages; ++m) {
        const QString text =
            QStringLiteral("<P><FONT FACE=\"Arial\" SIZE=\"14\" COLOR=\"#003366\"><B>bench message "
                           "[seq %1]</B></FONT></P>")
                .arg(m);
        for (Target& t : targets) {
            Client& sender = t.sender.front();
            const qint64 t0 = monotonicNs();
            sender.nc->call(
                brivo::protocol::ChatRoomService::SEND_MESSAGE,
                {Value::array({Value::string(sender.token), Value::number(t.room), Value::string(text)})});
            qint64 last = 0;
            if (!collect(t, m, &last)) {
                std::fprintf(stderr,
                             "message %d did not reach every client of the server with %s I/O threads\n", m,
                             t.spec.constData());
                ok = false;
                break;
            }
            t.latenciesMs.push_back(double(last - t0) / 1e6);
        }
    }
    for (size_t k = 0; k < targets.size(); ++k)
        targets[k].cpuSeconds = cpuSeconds(targets[k].server) - cpuBefore[k];

    if (ok) {
        std::printf(
            "fan-out of one message to %d clients, %d messages to each server in turn (goal: p50 under "
            "20 ms at 3,000)\n",
            clients, messages);
        // TLS against plain at the same thread count, when both ran.
        for (const Target& t : targets) {
            if (!t.tls)
                continue;
            for (const Target& p : targets) {
                if (p.tls || p.spec != t.spec)
                    continue;
                std::printf("TLS / plain at %s I/O threads: CPU x%.2f, p50 x%.2f\n", t.spec.constData(),
                            t.cpuSeconds / p.cpuSeconds,
                            percentile(t.latenciesMs, 0.5) / percentile(p.latenciesMs, 0.5));
            }
        }
        std::printf("%-12s %-6s %-8s %10s %10s %14s %16s %14s\n", "I/O threads", "TLS", "cores", "p50 ms",
                    "p99 ms", "CPU ms/msg", "CPU us/delivery", "KiB/conn");
        const Target& base = targets.front();
        const double baseP50 = percentile(base.latenciesMs, 0.5);
        const double baseCpu = base.cpuSeconds;
        for (const Target& t : targets) {
            const double p50 = percentile(t.latenciesMs, 0.5);
            std::printf(
                "%-12s %-6s %-8s %10.2f %10.2f %14.2f %16.2f %14.1f   p50 x%.2f, CPU x%.2f of %s threads%s\n",
                t.spec.constData(), t.tls ? "yes" : "no", t.cores.isEmpty() ? "any" : qPrintable(t.cores),
                p50, percentile(t.latenciesMs, 0.99), t.cpuSeconds * 1000.0 / messages,
                t.cpuSeconds * 1e6 / (double(messages) * clients),
                double(t.rssJoined - t.rssBefore) / double(clients + 1), p50 / baseP50,
                t.cpuSeconds / baseCpu, base.spec.constData(), base.tls ? " over TLS" : "");
        }
    }
    for (const Target& t : targets) {
        for (pid_t pid : t.receivers)
            kill(pid, SIGTERM);
        kill(t.server, SIGTERM);
    }
    for (const Target& t : targets) {
        for (pid_t pid : t.receivers)
            waitpid(pid, nullptr, 0);
        waitpid(t.server, nullptr, 0);
    }
    return ok ? 0 : 1;
}
