// Member logins under load.
//   bench_server_logins [checks=200] [users=100] [flood=1000] [rounds=3]
// 1. Password checks per second: PBKDF2 checks run one after another on one thread, then on the
//    server's login pool (LoginGate), interleaved over the rounds; prints both and the ratio.
// 2. Ping round trip of the other users: an in-process server with `users` logged-in guests
//    pinging in turn, once with nobody else (the floor) and once while one connection pipelines
//    `flood` wrong member logins, interleaved; prints p50/p99 of both and the ratio of the p99s.
#include "protocol/RemoteMethods.h"
#include "rtmp/NetConnection.h"
#include "server/ChatServer.h"
#include "server/LoginGate.h"
#include "server/storage/PasswordHash.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using brivo::amf::Value;
using brivo::rtmp::NetConnection;
using namespace brivo::server;
namespace C = brivo::protocol::ChatClientService;

namespace {

bool waitUntil(const std::function<bool()>& pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

double checksOnOneThread(const QString& stored, const QString& digest, int n) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        PasswordHash::verify(stored, digest);
    return n * 1000.0 / double(qMax<qint64>(1, t.elapsed()));
}

double checksOnThePool(const QString& stored, const QString& digest, int n) {
    ServerLimits limits;
    limits.loginsInFlight = 0; // one connection per check would do the same
    LoginGate gate(limits, [] { return QDateTime::currentDateTimeUtc(); });
    int done = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        gate.check(quint64(i + 1), QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250),
                   QStringLiteral("u%1").arg(i), stored, digest, [&done](bool) { ++done; });
    waitUntil([&] { return done == n; }, 120000);
    return n * 1000.0 / double(qMax<qint64>(1, t.elapsed()));
}

struct Percentiles {
    qint64 p50 = 0, p99 = 0;
};
Percentiles percentiles(std::vector<qint64> v) {
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 99 / 100]};
}

std::unique_ptr<NetConnection> connectTo(const QString& url) {
    auto nc = std::make_unique<NetConnection>();
    nc->connectTo(url);
    waitUntil([&] { return nc->isConnected(); }, 10000);
    return nc;
}

/// Ten rounds of one ping per user; the round trips in microseconds.
std::vector<qint64> pingRounds(const std::vector<std::unique_ptr<NetConnection>>& users) {
    std::vector<qint64> rtts;
    for (int round = 0; round < 10; ++round) {
        int answered = 0;
        for (const auto& u : users) {
            auto timer = std::make_shared<QElapsedTimer>();
            timer->start();
            u->call(brivo::protocol::PING, {}, [&rtts, &answered, timer](const Value&) {
                rtts.push_back(timer->nsecsElapsed() / 1000);
                ++answered;
            });
        }
        waitUntil([&] { return answered == int(users.size()); }, 30000);
    }
    return rtts;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int checks = a.size() > 1 ? a[1].toInt() : 200;
    const int userCount = a.size() > 2 ? a[2].toInt() : 100;
    const int flood = a.size() > 3 ? a[3].toInt() : 1000;
    const int rounds = a.size() > 4 ? a[4].toInt() : 3;

    const QString digest = PasswordHash::clientDigest(QStringLiteral("secret"));
    const QString stored = PasswordHash::make(digest);
    double one = 0, pool = 0;
    for (int r = 0; r < rounds; ++r) {
        one += checksOnOneThread(stored, digest, checks);
        pool += checksOnThePool(stored, digest, checks);
    }
    one /= rounds;
    pool /= rounds;
    std::printf("password checks: one thread %.1f/s, login pool (%d threads) %.1f/s, ratio %.2f\n", one,
                qMax(1, QThread::idealThreadCount() - 1), pool, pool / one);

    QTemporaryDir dir;
    qputenv("BRIVO_DEMO_PASSWORD", "bench-password");
    ChatServer server;
    ChatServerOptions o;
    o.dataDir = dir.path();
    o.rtmpPort = 0;
    o.http = false;
    o.demo = true;
    o.keepAliveSeconds = 30;
    o.limits.connectionsPerAddress = 0;
    QString error;
    if (!server.start(o, &error)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<std::unique_ptr<NetConnection>> users;
    for (int i = 0; i < userCount; ++i) {
        users.push_back(connectTo(server.rtmpUrl()));
        bool in = false;
        users.back()->call(C::LOGIN_GUEST,
                           {Value::array({Value::string(QStringLiteral("user%1").arg(i)), Value::number(0),
                                          Value::string("false")})},
                           [&in](const Value&) { in = true; });
        waitUntil([&] { return in; }, 10000);
    }
    std::vector<qint64> quiet, flooded;
    int dropped = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto q = pingRounds(users);
        quiet.insert(quiet.end(), q.begin(), q.end());

        auto flooder = connectTo(server.rtmpUrl());
        int answers = 0;
        // Each round from a fresh address would be fairer to the address delay; one address
        // is the harder case: its checks stop early and the refusals are cheap.
        for (int i = 0; i < flood; ++i)
            flooder->call(
                C::LOGIN_BRIVO,
                {Value::array({Value::string("alice"), Value::string(PasswordHash::clientDigest("guess")),
                               Value::number(0), Value::string("false")})},
                [&answers](const Value&) { ++answers; });
        const auto f = pingRounds(users);
        flooded.insert(flooded.end(), f.begin(), f.end());
        waitUntil([&] { return answers == flood; }, 60000);
        flooder->close();
    }
    for (const auto& u : users)
        dropped += u->isConnected() ? 0 : 1;
    const Percentiles pq = percentiles(quiet), pf = percentiles(flooded);
    std::printf(
        "ping round trip of %d users: quiet p50 %.2f ms p99 %.2f ms; during %d pipelined wrong logins "
        "p50 %.2f ms p99 %.2f ms; p99 ratio %.2f; users dropped %d\n",
        userCount, pq.p50 / 1000.0, pq.p99 / 1000.0, flood, pf.p50 / 1000.0, pf.p99 / 1000.0,
        double(pf.p99) / double(qMax<qint64>(1, pq.p99)), dropped);
    return 0;
}
