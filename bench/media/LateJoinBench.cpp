// A late joiner of a webcam whose key frames are 250 pictures apart, through brivo-server and
// through nginx-rtmp in the same run, rounds interleaved.
//   bench_late_join [rounds=3] [join after ms=4000]
// A real-time "Test pattern" publisher (25 fps, a key frame every 10 s) publishes; after the
// delay a player (the client's own incoming stream and player) starts. Measured: the time from
// play to the first picture shown, that picture's age (display time minus the capture time
// stamped in it), and the longest stretch without a new picture in the two seconds after it.

#include "NginxRtmp.h"
#include "SyntheticPublisher.h"
#include "TestChatClient.h"

#include "media/RemoteMediaPlayer.h"
#include "media/TestPattern.h"
#include "mediastream/streams/RtmpIncomingStream.h"
#include "rtmp/NetConnection.h"
#include "server/ChatServer.h"
#include "server/storage/ChatStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brivo;

namespace {

void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    std::vector<double> firstMs, ageMs, gapMs;
};

/// One join: publish on `pub`, wait, play on `play`, watch two seconds.
void joinOnce(rtmp::NetConnection* pub, rtmp::NetConnection* play, const QString& name, int joinAfterMs,
              Figures& out) {
    test::SyntheticPublisher publisher(pub, name, media::VideoCodec::SorensonH263, 25, 10);
    if (!publisher.start())
        return;
    waitMs(joinAfterMs);
    RtmpIncomingStream played(play, nullptr, nullptr);
    QElapsedTimer sincePlay;
    double first = -1, age = -1, gap = 0;
    qint64 last = -1;
    QObject::connect(played.player(), &media::RemoteMediaPlayer::frameShown, &played,
                     [&](const media::DecodedVideoFrame& f) {
                         const auto st = media::TestPattern::readStamp(f.y(), f.width, f.height, f.width);
                         if (!st)
                             return;
                         const qint64 now = sincePlay.elapsed();
                         if (first < 0) {
                             first = double(now);
                             age = double(QDateTime::currentMSecsSinceEpoch() - st->captureMs);
                         } else {
                             gap = std::max(gap, double(now - last));
                         }
                         last = now;
                     });
    sincePlay.start();
    played.play(name);
    // The first picture may wait for the next key frame (up to ten seconds away), then two more.
    while (first < 0 && sincePlay.elapsed() < 11000)
        waitMs(20);
    if (first >= 0) {
        waitMs(2000);
        gap = std::max(gap, double(sincePlay.elapsed() - last));
    }
    if (first >= 0) {
        out.firstMs.push_back(first);
        out.ageMs.push_back(age);
        out.gapMs.push_back(gap);
    }
    publisher.unpublish();
    waitMs(300);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int joinAfterMs = argc > 2 ? std::max(100, atoi(argv[2])) : 4000;

    // brivo-server in process; both users in the first open room (a webcam plays only there).
    qputenv("BRIVO_DEMO_PASSWORD", "bench-password-1");
    QTemporaryDir dir;
    server::ChatServer server;
    server::ChatServerOptions o;
    o.dataDir = dir.path() + "/server";
    o.rtmpPort = 0;
    o.httpPort = 0;
    o.http = false;
    o.demo = true;
    o.keepAliveSeconds = 0;
    QString error;
    if (!server.start(o, &error)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }
    test::TestChatClient a(server.rtmpUrl()), b(server.rtmpUrl());
    if (!(a.open() && b.open() && a.loginGuest("ann") && b.loginGuest("ben")))
        return 1;
    bool entered = false;
    for (const QVariant& r : server.store().rooms().all(QString())) {
        const QVariantMap room = r.toMap();
        if (!entered && room.value("password").toString().isEmpty() && room.value("max_users").toInt() > 5)
            entered =
                a.enter(room.value("id").toInt()).isValid() && b.enter(room.value("id").toInt()).isValid();
    }
    if (!entered)
        return 1;

    interop::NginxRtmp nginx;
    QDir(dir.path()).mkpath(QStringLiteral("nginx"));
    const bool withNginx = interop::NginxRtmp::isAvailable() && nginx.start(dir.path() + "/nginx", &error);
    rtmp::NetConnection nginxPub, nginxPlay;
    if (withNginx) {
        nginxPub.connectTo(nginx.appUrl());
        nginxPlay.connectTo(nginx.appUrl());
        QElapsedTimer t;
        t.start();
        while (!(nginxPub.isConnected() && nginxPlay.isConnected()) && t.elapsed() < 10000)
            waitMs(20);
    } else {
        std::fprintf(stderr, "nginx-rtmp not available: %s\n", qPrintable(error));
    }

    Figures ours, theirs;
    for (int r = 0; r < rounds; ++r) {
        joinOnce(a.connection(), b.connection(),
                 QStringLiteral("brivo-5a4b3c2d-1e0f-4a1b-8c2d-3e4f5a6b7c%1").arg(r, 2, 10, QChar('0')),
                 joinAfterMs, ours);
        if (withNginx)
            joinOnce(&nginxPub, &nginxPlay, QStringLiteral("late%1").arg(r), joinAfterMs, theirs);
    }
    auto line = [](const char* who, const Figures& f) {
        std::printf("%-13s joins %zu: first picture p50 %.0f ms, its age p50 %.0f ms, longest stretch "
                    "without a new picture in the 2 s after it p50 %.0f ms\n",
                    who, f.firstMs.size(), median(f.firstMs), median(f.ageMs), median(f.gapMs));
    };
    std::printf("late join, key frame every 250 pictures (25 fps), joining %d ms in, %d rounds:\n",
                joinAfterMs, rounds);
    line("brivo-server", ours);
    if (withNginx) {
        line("nginx-rtmp", theirs);
        if (median(theirs.firstMs) > 0 && median(theirs.ageMs) > 0)
            std::printf("ratio brivo/nginx: first picture %.2f, age %.2f\n",
                        median(ours.firstMs) / median(theirs.firstMs),
                        median(ours.ageMs) / median(theirs.ageMs));
    }
    return 0;
}
