/*
 * Compares RTMP relays under the same load: one ffmpeg publisher and a number of players, all fed
 * from one generated file. measureRelays() brings up each chosen relay in turn, and runOne() does
 * the measuring, taking the relay's CPU time before and after and reading each player's statistics
 * from its error output. A Route carries what a relay needs beyond its address, such as tokens for
 * brivo-server. A relay that fails to start adds a result with an error and the others still run;
 * only a failure to make the file ends the whole measurement.
 */
#include "RelayBench.h"

#include "AppServer.h"
#include "BenchCertificate.h"
#include "MediaTools.h"
#include "NginxRtmp.h"
#include "PeerProcess.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace brivo::bench {

using namespace brivo::interop;

namespace {

// Takes a copy, so sorting leaves the caller's list alone. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 gives 3. An empty list gives -1, which no real time can be.
double median(QList<double> v) {
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Rounds to the nearest index instead of interpolating. At 0.99, 100 values give 98.51, so index
// 98, while 10 values give 9.41, so the last one.
double percentile(QList<double> v, double p) {
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size() - 1) + 0.5))];
}

double maximum(const QList<double>& v) {
    return v.isEmpty() ? -1 : *std::max_element(v.begin(), v.end());
}

bool makeBenchFile(const QString& path, double seconds, QString* error) {
    // What the client publishes: Sorenson H.263 320x240 at 30 fps and Speex 16 kHz.
    PeerProcess p(QStringLiteral("ffmpeg (bench file)"));
    // A key frame interval of 30 at 30 fps means at least one key frame a second, which bounds how
    // long a joining player has to wait for one. The -y replaces a file left by an earlier run.
    const QStringList args{"-nostdin",
                           "-v",
                           "error",
                           "-f",
                           "lavfi",
                           "-i",
                           "testsrc=size=320x240:rate=30",
                           "-f",
                           "lavfi",
                           "-i",
                           "sine=frequency=440:sample_rate=16000",
                           "-t",
                           QString::number(seconds),
                           "-c:v",
                           "flv",
                           "-b:v",
                           "500k",
                           "-g",
                           "30",
                           "-c:a",
                           "libspeex",
                           "-ar",
                           "16000",
                           "-ac",
                           "1",
                           "-y",
                           "-f",
                           "flv",
                           path};
    if (!p.start(findProgram(QStringLiteral("ffmpeg")), args) || !p.waitFinished(120000) ||
        p.exitCode() != 0) {
        *error = QString::fromStdString(p.describe());
        return false;
    }
    return true;
}

/// What differs between relays besides the address: the stream name and the identity the tools
/// carry (a token as the first connection argument).
struct Route {
    // The default must match the name that the waits for brivo-rtmp serve and nginx look for.
    QString name = QStringLiteral("bench");
    QStringList publisherArgs;                  ///< ffmpeg output options before the URL
    std::function<QStringList(int)> playerArgs; ///< extra brivo-rtmp arguments of player i
    std::function<QString(QString)> redact;     ///< masks secrets in quoted command lines
};

/// Runs publisher and players against one relay; waitPublished tells when the publisher is live.
RelayResult runOne(const QString& label, const QString& appUrl, qint64 relayPid, const QString& file,
                   const RelayOptions& options, const std::function<bool()>& waitPublished,
                   const Route& route = {}) {
    RelayResult r;
    r.label = label;
    const QString name = route.name;
    // The command lines of publisher and players can carry access tokens, so descriptions pass
    // through the route's mask when it has one.
    auto describe = [&route](PeerProcess& p) {
        const QString text = QString::fromStdString(p.describe());
        return route.redact ? route.redact(text) : text;
    };
    // Read before the publisher starts, so the relay's cost of taking the stream and serving joins
    // is included, but not its start-up. A negative value means the time cannot be read.
    const double cpu0 = processCpuSeconds(relayPid);
    if (cpu0 < 0) {
        r.error = QStringLiteral("cannot read the CPU time of pid %1").arg(relayPid);
        return r;
    }
    PeerProcess publisher(QStringLiteral("ffmpeg (publish)"));
    // With -re the file is sent at its own pace, so publishing lasts about as long as the media;
    // -c copy avoids encoding again during the measurement.
    QStringList publish{"-nostdin", "-v", "error", "-re", "-i", file, "-c", "copy", "-f", "flv"};
    publish << route.publisherArgs << appUrl + "/" + name;
    if (!publisher.start(findProgram(QStringLiteral("ffmpeg")), publish)) {
        r.error = QStringLiteral("ffmpeg did not start");
        return r;
    }
    // Players start only after this returns, so their times to first video do not include the
    // publisher's own start.
    if (!waitPublished()) {
        r.error = QStringLiteral("the publisher did not get live: ") + describe(publisher);
        return r;
    }
    std::vector<std::unique_ptr<PeerProcess>> players;
    for (int i = 0; i < options.players; ++i) {
        auto p = std::make_unique<PeerProcess>(QStringLiteral("player %1").arg(i));
        QStringList play{
            "play", appUrl, name, "/dev/null", "--seconds", QString::number(options.seconds + 10), "--stats"};
        if (route.playerArgs)
            play << route.playerArgs(i);
        // The result of start() is not checked: a player that did not run leaves no statistics and
        // is missed in playersOk below.
        p->start(options.tool, play);
        players.push_back(std::move(p));
    }
    // The publisher gets the length of the media plus 30 seconds, so 20 seconds of media allow
    // 50000 ms. Each player then has up to 15 seconds more to finish.
    publisher.waitFinished(int(options.seconds * 1000) + 30000);
    for (auto& p : players)
        p->waitFinished(15000);
    const double cpu1 = processCpuSeconds(relayPid);
    // Dividing by the media length makes runs of different duration comparable: 3 CPU seconds over
    // 20 seconds of media is 0.15.
    r.cpuSeconds = cpu1 - cpu0;
    r.cpuPerMediaSecond = r.cpuSeconds / options.seconds;

    QList<double> firstKey, firstVideo;
    double video = 0;
    for (auto& p : players) {
        const QByteArray err = p->standardError();
        // Takes the last statistics line and parses only the rest of that line, since text after
        // the JSON object would make the parse fail. The 6 skips the word and its space.
        const qsizetype at = err.lastIndexOf("stats ");
        if (at < 0)
            continue;
        const QJsonObject s = QJsonDocument::fromJson(err.mid(at + 6).split('\n').first()).object();
        if (s.value("video").toDouble() <= 0)
            continue;
        ++r.playersOk;
        video += s.value("video").toDouble();
        firstVideo.append(s.value("firstVideoMs").toDouble());
        // A player may have video but no key frame time, so this list can be shorter than
        // firstVideo; if it stays empty, the key frame figures are -1.
        if (s.value("firstKeyFrameMs").toDouble() >= 0)
            firstKey.append(s.value("firstKeyFrameMs").toDouble());
    }
    r.firstKeyP50Ms = median(firstKey);
    r.firstKeyP99Ms = percentile(firstKey, 0.99);
    r.firstKeyMaxMs = maximum(firstKey);
    r.firstVideoP50Ms = median(firstVideo);
    r.firstVideoP99Ms = percentile(firstVideo, 0.99);
    r.firstVideoMaxMs = maximum(firstVideo);
    r.videoPerPlayer = r.playersOk ? video / r.playersOk : 0;
    // A partial failure keeps the figures, which cover just the players that got video, and adds
    // the error beside them.
    if (r.playersOk < options.players && players.size() > 0 && r.error.isEmpty())
        r.error = QStringLiteral("%1 of %2 players got no video; first: %3")
                      .arg(options.players - r.playersOk)
                      .arg(options.players)
                      .arg(describe(*players.front()));
    return r;
}

} // namespace

// The relays run one after another, each stopped before the next starts, so they do not compete
// for the CPU. Results come in the order of the blocks below.
QList<RelayResult> measureRelays(const RelayOptions& options) {
    QList<RelayResult> results;
    const QString file = QDir(options.workDir).filePath(QStringLiteral("bench.flv"));
    QString error;
    if (!makeBenchFile(file, options.seconds, &error)) {
        results.append({QStringLiteral("setup"), error});
        return results;
    }

    if (options.withOurs) {
        PeerProcess server(QStringLiteral("brivo-rtmp serve"));
        // Port 0 lets the system choose a free port, which is why the address has to be read back
        // from the output.
        server.start(options.tool, {"serve", "--port", "0"});
        if (!server.waitForOutput("listening on", 10000)) {
            results.append({QStringLiteral("brivo-rtmp serve"), QString::fromStdString(server.describe())});
        } else {
            const auto m = QRegularExpression(QStringLiteral("listening on [0-9.]+:(\\d+)"))
                               .match(QString::fromUtf8(server.standardOutput()));
            const QString app = QStringLiteral("rtmp://127.0.0.1:%1/live").arg(m.captured(1));
            results.append(runOne(QStringLiteral("brivo-rtmp serve"), app, server.pid(), file, options,
                                  [&] { return server.waitForOutput("publishes \"bench\"", 10000); }));
        }
        server.stop();
    }

    if (options.withApp) {
        // One guest publishes, one per player plays; the server starts fresh for every round.
        AppServer server;
        const QString data = QDir(options.workDir).filePath(QStringLiteral("server"));
        QDir(data).removeRecursively();
        BenchCertificate cert;
        // Without a certificate the plain run still goes ahead: the cleared paths make start()
        // leave out RTMPS, tlsAppUrl() is then empty and the TLS run is skipped.
        if (options.withAppTls && !cert.make(options.workDir)) {
            results.append({QStringLiteral("brivo-server rtmps"),
                            QStringLiteral("openssl could not make a certificate")});
            cert = {};
        }
        // With 10 players this logs in 11 guests: guest 0 publishes and player i uses the token of
        // guest i + 1.
        if (!server.start(options.serverProgram, data, options.players + 1, &error, cert.certFile,
                          cert.keyFile)) {
            results.append({QStringLiteral("brivo-server"), error});
        } else {
            Route route;
            route.name = server.streamName();
            // The S: prefix tells ffmpeg to send the token as a string argument of the connection.
            route.publisherArgs =
                QStringList{QStringLiteral("-rtmp_conn"), QStringLiteral("S:") + server.token(0)};
            route.playerArgs = [&server](int i) {
                return QStringList{QStringLiteral("--args"),
                                   QStringLiteral("[\"%1\"]").arg(server.token(i + 1))};
            };
            route.redact = [&server](QString text) {
                return server.redact(std::move(text));
            };
            results.append(runOne(
                QStringLiteral("brivo-server"), server.appUrl(), server.pid(), file, options,
                [&] { return server.waitForPublisher(route.name, 10000); }, route));
            if (!server.tlsAppUrl().isEmpty()) {
                // The same over TLS: ffmpeg publishes to rtmps:// (GnuTLS), the players trust the
                // certificate through --ca.
                route.name = server.newStreamName();
                // Copied by value before route.playerArgs is replaced; calling through route
                // inside the new function would make it call itself.
                const auto plainArgs = route.playerArgs;
                route.playerArgs = [plainArgs, &cert](int i) {
                    return plainArgs(i) << QStringLiteral("--ca") << cert.certFile;
                };
                // This uses the same server process as the plain run, but runOne() takes a new CPU
                // reading first, so the earlier run is not counted.
                results.append(runOne(
                    QStringLiteral("brivo-server rtmps"), server.tlsAppUrl(), server.pid(), file, options,
                    [&] { return server.waitForPublisher(route.name, 10000); }, route));
            }
        }
        server.stop();
    }

    if (options.withNginx) {
        NginxRtmp nginx;
        const QString dir = QDir(options.workDir).filePath(QStringLiteral("nginx"));
        QDir().mkpath(dir);
        if (!nginx.start(dir, &error)) {
            results.append({QStringLiteral("nginx-rtmp"), error});
        } else {
            results.append(runOne(QStringLiteral("nginx-rtmp"), nginx.appUrl(), nginx.pid(), file, options,
                                  [&] { return nginx.waitForPublisher(QStringLiteral("bench"), 10000); }));
        }
        nginx.stop();
    }

    if (!options.externalUrl.isEmpty()) {
        // The caller runs it; we only know its address and pid. Players that come before the
        // stream is live wait for it.
        results.append(runOne(options.externalLabel, options.externalUrl, options.externalPid, file, options,
                              [] { return true; }));
    }
    // Each entry is either a measurement or a label with an error, so callers must check the error
    // before using the figures.
    return results;
}

} // namespace brivo::bench
