// bench_rtmp: figures for the RTMP library and relay (no assertions).
//   bench_rtmp [--only calls|codec|relay] [--calls N] [--call-rounds R] [--players N] [--seconds S] [--rounds
//   R]
//              [--no-nginx] [--no-ours] [--tool PATH]
//              [--external-url rtmp://host:port/app --external-pid PID [--external-label L]]
//              [--app [--server PATH] [--tls]]   (brivo-server as a relay too; 50 players unless
//              --players; --tls: over RTMPS as well, right after RTMP on the same server)
//              [--server-limit NAME=VALUE ...]   (brivo-server options for the call round trip)
#include "AppServer.h"
#include "CodecBench.h"
#include "LoopbackFloor.h"
#include "PeerProcess.h"
#include "RelayBench.h"
#include "protocol/RemoteMethods.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace brivo::bench;

namespace {

// Flushes after every line, so that results of a long run show up as they are made even when
// stdout is a pipe or a file, which is otherwise written in blocks.
void print(const QString& s) {
    std::printf("%s\n", s.toUtf8().constData());
    std::fflush(stdout);
}

// A negative time means nothing was measured, which is how the RelayResult times start out: -1
// gives "n/a", 12.34 gives "12.3 ms".
QString ms(double v) {
    return v < 0 ? QStringLiteral("n/a") : QString::number(v, 'f', 1) + QStringLiteral(" ms");
}

} // namespace

// Runs up to three independent sections in a fixed order (calls, codec, relay). They share only
// the command line, and each prints its figures as it goes.
int main(int argc, char** argv) {
    // Has to exist before the sections run, because Qt sockets and event loops need the
    // application object.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Takes the word after the first occurrence of the name. A name that is missing, or that ends
    // the command line, gives the fallback.
    auto value = [&](const char* name, const QString& fallback) {
        const qsizetype i = args.indexOf(QLatin1String(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    // Empty means all three sections run. A word other than calls, codec or relay matches none of
    // them, so nothing is measured.
    const QString only = value("--only", {});
    const int calls = value("--calls", "20000").toInt();

    if (only.isEmpty() || only == QLatin1String("calls")) {
        // Interleaved rounds: each round runs both encodings, both floors and brivo-server, so drift
        // moves all alike; the figures are medians of the rounds' p50s. A call of "echo" with a
        // short text is about 40 bytes each way on the wire, which is what the floors send.
        const int rounds = value("--call-rounds", "5").toInt();
        // The total is split over the rounds but never below 100 calls each: 20000 calls in 5
        // rounds are 4000 per round, while 300 calls would give 60 and are raised to 100.
        const int perRound = std::max(100, calls / rounds);
        // One printed row: run makes one measurement, and p50 and p99 gain one entry for each
        // round that succeeded.
        struct Series {
            const char* name;
            std::function<RoundTrip()> run;
            std::vector<double> p50, p99;
        };
        std::vector<Series> series = {
            {"call round trip AMF0", [&] { return measureCallRoundTrip(perRound, false); }, {}, {}},
            {"call round trip AMF3", [&] { return measureCallRoundTrip(perRound, true); }, {}, {}},
            {"floor: Qt sockets, event loops",
             [&] { return measureLoopbackPingPong(perRound, 40, true); },
             {},
             {}},
            {"floor: blocking system calls",
             [&] { return measureLoopbackPingPong(perRound, 40, false); },
             {},
             {}},
        };
        // Index of the blocking system calls entry in series. Keep it in step when reordering the
        // list above; the brivo-server entry is appended at the end and so does not shift it.
        constexpr size_t rawFloor = 3;
        // The product's own path: a logged-in guest of the brivo-server program pinging it, as the
        // client keeps its session alive.
        QTemporaryDir appDir;
        // Declared after appDir, so it is destroyed first and the server's directory outlives it.
        AppServer appServer;
#ifdef BRIVO_SERVER
        const QString serverProgram = value("--server", QStringLiteral(BRIVO_SERVER));
#else
        const QString serverProgram = value("--server", {});
#endif
        // With neither a built-in path nor --server, the ping row is left out and the other four
        // still run.
        if (!serverProgram.isEmpty()) {
            QStringList extra;
            // The option may be repeated. The search resumes behind each value, so "--server-limit
            // a=1 --server-limit b=2" becomes "--limit a=1 --limit b=2".
            for (qsizetype i = args.indexOf(QLatin1String("--server-limit")); i >= 0 && i + 1 < args.size();
                 i = args.indexOf(QLatin1String("--server-limit"), i + 2))
                extra << QStringLiteral("--limit") << args[i + 1];
            appServer.setExtraArgs(extra);
            QString error;
            // A server that does not start costs only its own row: the reason is printed and the
            // remaining series are measured as usual.
            if (appServer.start(serverProgram, appDir.path(), 1, &error))
                series.push_back({"call round trip brivo-server ping",
                                  [&] {
                                      return timeCalls(*appServer.connection(0), perRound,
                                                       QString::fromLatin1(brivo::protocol::PING), {});
                                  },
                                  {},
                                  {}});
            else
                print(QStringLiteral("brivo-server: not started: %1").arg(error.left(2000)));
        }
        bool failed = false;
        for (int r = 0; r < rounds && !failed; ++r) {
            for (Series& s : series) {
                const RoundTrip rt = s.run();
                // The first failure ends the whole section. The break leaves only this round's
                // loop, the flag stops the outer one, and no medians are printed from incomplete
                // rounds.
                if (!rt.error.isEmpty()) {
                    print(QStringLiteral("%1: failed: %2").arg(QLatin1String(s.name), rt.error));
                    failed = true;
                    break;
                }
                s.p50.push_back(rt.p50Us);
                s.p99.push_back(rt.p99Us);
            }
        }
        // Only after the last round, since the ping series calls through this server's connection.
        appServer.stop();
        // Sorts its own copy, so the series keep their round order. An even count gives the upper
        // of the two middle values: 1, 2, 3, 4 yields 3. An empty list yields -1.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? -1.0 : v[v.size() / 2];
        };
        if (!failed) {
            // Subtracted from each row's median p50, so the blocking system calls row itself shows
            // 0.0.
            const double floor = median(series[rawFloor].p50);
            for (Series& s : series)
                print(
                    QStringLiteral("%1 (%2 rounds of %3, loopback): p50 %4 us, p99 %5 us, p50 above the raw "
                                   "floor %6 us")
                        .arg(QLatin1String(s.name), -34)
                        .arg(rounds)
                        .arg(perRound)
                        .arg(median(s.p50), 0, 'f', 1)
                        .arg(median(s.p99), 0, 'f', 1)
                        .arg(median(s.p50) - floor, 0, 'f', 1));
        }
    }
    if (only.isEmpty() || only == QLatin1String("codec")) {
        struct Case {
            int size;
            quint32 chunk;
        };
        // The cases differ in how messages split: 65536 bytes fill 16 chunks of 4096, 4096 bytes
        // fit exactly one, and 200 bytes need two, of 128 and 72.
        for (const Case c : {Case{65536, 4096}, Case{4096, 4096}, Case{200, 128}}) {
            const CodecThroughput t = measureChunkCodec(c.size, c.chunk, 1ll << 30);
            print(
                QStringLiteral("chunk codec (%1-byte messages, chunk size %2): write %3 MB/s, read %4 MB/s, "
                               "write+read %5 MB/s")
                    .arg(c.size)
                    .arg(c.chunk)
                    .arg(t.writeMBps, 0, 'f', 0)
                    .arg(t.readMBps, 0, 'f', 0)
                    .arg(t.bothMBps, 0, 'f', 0));
        }
    }
    if (only.isEmpty() || only == QLatin1String("relay")) {
        RelayOptions o;
        // Set first, because the TLS switch and the default player count below depend on it.
        o.withApp = args.contains(QLatin1String("--app"));
        // --tls without --app has no effect.
        o.withAppTls = o.withApp && args.contains(QLatin1String("--tls"));
        o.players = value("--players", o.withApp ? "50" : "20").toInt();
        o.seconds = value("--seconds", "10").toDouble();
        o.withNginx = !args.contains(QLatin1String("--no-nginx"));
        o.withOurs = !args.contains(QLatin1String("--no-ours"));
        o.externalUrl = value("--external-url", {});
        o.externalPid = value("--external-pid", "0").toLongLong();
        o.externalLabel = value("--external-label", QStringLiteral("external"));
#ifdef BRIVO_SERVER
        o.serverProgram = value("--server", QStringLiteral(BRIVO_SERVER));
#else
        o.serverProgram = value("--server", {});
#endif
        // Asking for --app without a program is a usage error and exits with 1. Sections that ran
        // earlier have already printed their figures.
        if (o.withApp && o.serverProgram.isEmpty()) {
            print(QStringLiteral("relay: --app needs the brivo-server program (--server PATH)"));
            return 1;
        }
#ifdef BRIVO_RTMP_TOOL
        o.tool = value("--tool", QStringLiteral(BRIVO_RTMP_TOOL));
#else
        o.tool = value("--tool", {});
#endif
        // Shared by all rounds, and removed with its contents when this block ends.
        QTemporaryDir dir;
        o.workDir = dir.path();
        // Missing tools count as a skip, not a failure, hence exit code 0.
        if (brivo::interop::findProgram(QStringLiteral("ffmpeg")).isEmpty() || o.tool.isEmpty()) {
            print(QStringLiteral("relay: skipped (needs ffmpeg and the brivo-rtmp tool)"));
            return 0;
        }
        print(QStringLiteral("relay: 1 ffmpeg publisher (Sorenson 320x240 30 fps 500 kbit/s + Speex, %1 s, "
                             "real time) and %2 brivo-rtmp players")
                  .arg(o.seconds)
                  .arg(o.players));
        // Each round runs every relay once; rounds show how much the figures move between runs.
        const int rounds = std::max(1, value("--rounds", "1").toInt());
        // Each gains at most one entry per round, and none when either side has no usable figure,
        // so a list can be shorter than the number of rounds.
        QList<double> ratios, appRatios, tlsRatios;
        for (int round = 0; round < rounds; ++round) {
            if (rounds > 1)
                print(QStringLiteral(" round %1 of %2").arg(round + 1).arg(rounds));
            const QList<RelayResult> results = measureRelays(o);
            // Reset every round, so that a ratio never pairs figures from different rounds. The
            // tests for > 0 below rule out both this -1 and a CPU time of zero, which could not be
            // divided by.
            double ours = -1, nginx = -1, app = -1, appTls = -1;
            for (const RelayResult& r : results) {
                if (!r.error.isEmpty())
                    print(QStringLiteral("  %1: problem: %2").arg(r.label, r.error.left(2000)));
                // Printed even after a problem, so partial figures stay visible. As an example of
                // the units, 0.3 s of CPU for 10 s of media is 0.03 per media second, shown as
                // 30.00 ms.
                print(QStringLiteral(
                          "  %1: CPU %2 s in total, %3 ms per media second; first key frame p50 %4, "
                          "p99 %5, max %6; first video p50 %7, p99 %8; players with video %9/%10, %11 video "
                          "messages each")
                          .arg(r.label, -18)
                          .arg(r.cpuSeconds, 0, 'f', 3)
                          .arg(r.cpuPerMediaSecond * 1000, 0, 'f', 2)
                          .arg(ms(r.firstKeyP50Ms), ms(r.firstKeyP99Ms), ms(r.firstKeyMaxMs),
                               ms(r.firstVideoP50Ms), ms(r.firstVideoP99Ms))
                          .arg(r.playersOk)
                          .arg(o.players)
                          .arg(r.videoPerPlayer, 0, 'f', 0));
                // Relays are picked by exact label. One that measureRelays names differently still
                // gets its row but drops out of the ratios without a message.
                if (r.label == QLatin1String("brivo-rtmp serve"))
                    ours = r.cpuPerMediaSecond;
                if (r.label == QLatin1String("nginx-rtmp"))
                    nginx = r.cpuPerMediaSecond;
                // A brivo-server run that reported a problem is kept out of the ratios, though its
                // row is printed.
                if (r.label == QLatin1String("brivo-server") && r.error.isEmpty())
                    app = r.cpuPerMediaSecond;
                if (r.label == QLatin1String("brivo-server rtmps") && r.error.isEmpty())
                    appTls = r.cpuPerMediaSecond;
            }
            // Above 1 means RTMPS cost more: 0.030 against 0.020 CPU seconds per media second
            // prints 1.50.
            if (app > 0 && appTls > 0) {
                tlsRatios.append(appTls / app);
                print(QStringLiteral("  CPU ratio brivo-server rtmps / rtmp: %1 (goal: well under 2)")
                          .arg(appTls / app, 0, 'f', 2));
            }
            if (app > 0 && nginx > 0) {
                appRatios.append(app / nginx);
                print(QStringLiteral("  CPU ratio brivo-server / nginx-rtmp: %1 (goal: at most 0.8)")
                          .arg(app / nginx, 0, 'f', 2));
            }
            if (ours > 0 && nginx > 0) {
                ratios.append(ours / nginx);
                print(QStringLiteral("  CPU ratio brivo-rtmp serve / nginx-rtmp: %1 (goal: at most 1)")
                          .arg(ours / nginx, 0, 'f', 2));
            }
        }
        // Takes the list by value because it sorts it. With fewer than two ratios it prints
        // nothing, as the round's own line already shows the single figure.
        auto summary = [](const QString& label, QList<double> list) {
            if (list.size() < 2)
                return;
            double sum = 0;
            for (double r : list)
                sum += r;
            // After sorting, the first and last entries are the minimum and maximum. The mean is
            // that of the ratios: 0.70, 0.90 and 0.80 give 0.80.
            std::sort(list.begin(), list.end());
            print(QStringLiteral("CPU ratio%1 over %2 rounds: mean %3, min %4, max %5")
                      .arg(label)
                      .arg(list.size())
                      .arg(sum / list.size(), 0, 'f', 2)
                      .arg(list.first(), 0, 'f', 2)
                      .arg(list.last(), 0, 'f', 2));
        };
        summary(QString(), ratios);
        // The label begins with a space because the format has none before %1; the empty label
        // above then reads "CPU ratio over".
        summary(QStringLiteral(" brivo-server / nginx-rtmp"), appRatios);
        summary(QStringLiteral(" brivo-server rtmps / rtmp"), tlsRatios);
    }
    // Measurements that failed are only reported in the text; they do not change the exit code.
    return 0;
}
