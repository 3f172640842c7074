// Receiving side of the media path, measured end to end.
//   bench_media_playback [seconds per round=4] [rounds=3] [streams=16]
// BENCH_SKIP_LATENCY or BENCH_SKIP_STREAMS in the environment leave out parts 1-2 or part 3.
// 1. Capture-to-display: the client's own outgoing stream and publisher sending the "Test pattern"
//    camera and the "Test tone" microphone, and a player through brivo-server in process over
//    loopback; the latency is read from the capture time stamped in each picture shown, and the
//    time each picture waited in the publisher's queue is printed. Interleaved with the floor: the
//    same pictures decoded straight after encoding, without server, network or scheduling.
// 2. Mouth-to-ear: the "Test tone" clicks, from their capture second to the mixer's output.
// 3. N incoming 320 x 240 streams at 30 fps through brivo-server, decoded and handed to video
//    sinks: CPU as a share of one core, against N ffmpeg processes playing the same stream over
//    RTMP with one decoding thread each, interleaved over rounds.

#include "TestChatClient.h"

#include "flv/FlvReader.h"
#include "media/AudioMixer.h"
#include "media/Camera.h"
#include "media/FlvPayloadWriter.h"
#include "media/MediaPublisher.h"
#include "media/Microphone.h"
#include "media/RemoteMediaPlayer.h"
#include "media/SyntheticSources.h"
#include "media/TestPattern.h"
#include "media/TestTone.h"
#include "media/VideoDecoder.h"
#include "media/VideoEncoder.h"
#include "mediastream/streams/RtmpIncomingStream.h"
#include "mediastream/streams/RtmpOutgoingStream.h"
#include "rtmp/NetStream.h"
#include "server/ChatServer.h"
#include "server/storage/ChatStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVideoSink>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace brivo;

namespace {

// The driver's only event loop: it runs for a while and returns (nothing runs outside it).
void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// Pulls the mixer as a sound card would, and times every click that comes out.
class Listener : public QObject {
public:
    explicit Listener(media::AudioMixer* mixer)
        : m_mixer(mixer) {
        m_wallStart = QDateTime::currentMSecsSinceEpoch();
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Listener::pull);
        m_timer.start(5);
    }
    std::vector<double> clickLatencies;

private:
    void pull() {
        const qint64 due = m_clock.elapsed() * media::kOutputSampleRate / 1000 - m_pulled;
        if (due <= 0)
            return;
        std::vector<int16_t> out(size_t(due * media::kOutputChannels));
        m_mixer->mixInto(out.data(), due);
        for (qsizetype i = 0; i < qsizetype(due); ++i)
            m_window.append(out[size_t(i) * media::kOutputChannels]);
        m_pulled += due;
        // Look at the last second; a click is found once and timed at its first sample.
        if (m_window.size() > media::kOutputSampleRate) {
            const qint64 base = m_pulled - m_window.size();
            for (qint64 at : media::TestTone::findClicks(m_window.constData(), m_window.size(),
                                                         media::kOutputSampleRate)) {
                const qint64 sample = base + at;
                if (sample <= m_lastClick + media::kOutputSampleRate / 2)
                    continue;
                m_lastClick = sample;
                const double outMs = double(m_wallStart) + double(sample) * 1000.0 / media::kOutputSampleRate;
                const double captureMs =
                    std::floor(outMs / 1000.0) * 1000.0; // clicks are captured on the second
                if (outMs - captureMs < 900)
                    clickLatencies.push_back(outMs - captureMs);
            }
            m_window.remove(0, m_window.size() - media::kOutputSampleRate / 2);
        }
    }

    media::AudioMixer* m_mixer;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_wallStart = 0;
    qint64 m_pulled = 0;
    qint64 m_lastClick = -media::kOutputSampleRate;
    QVector<int16_t> m_window;
};

/// What the client sends for a user with a webcam and a microphone: its outgoing stream, whose
/// publisher encodes the synthetic devices.
struct ClientSending {
    media::Camera camera{0, QStringLiteral("Test pattern"), {}, std::make_unique<media::TestPatternSource>()};
    media::Microphone microphone{
        0, QStringLiteral("Test tone"), {}, std::make_unique<media::TestToneSource>()};
    RtmpOutgoingStream stream;
    std::vector<double>* pictureWaits;

    ClientSending(rtmp::NetConnection* connection, const QString& name, std::vector<double>* waits,
                  bool processing = false)
        : stream(connection)
        , pictureWaits(waits) {
        if (processing)
            microphone.processing()->setSettings(media::AudioProcessingSettings{});
        stream.publisher()->setWriteObserver([this](const media::OutgoingMedia& m, quint32) {
            if (m.kind == media::OutgoingMedia::Kind::Video && !m.config)
                pictureWaits->push_back(double(QDateTime::currentMSecsSinceEpoch() - m.queuedMs));
        });
        stream.attachCamera(&camera);
        stream.attachMicrophone(&microphone);
        stream.publish(name, QStringLiteral("live"));
    }
    ~ClientSending() { stream.close(); }
};

struct Session {
    server::ChatServer server;
    QTemporaryDir dir;
    std::unique_ptr<test::TestChatClient> a, b;
    bool open() {
        qputenv("BRIVO_DEMO_PASSWORD", "bench-password-1");
        server::ChatServerOptions o;
        o.dataDir = dir.path();
        o.rtmpPort = 0;
        o.httpPort = 0;
        o.http = false;
        o.demo = true;
        o.keepAliveSeconds = 0;
        QString error;
        if (!server.start(o, &error)) {
            std::fprintf(stderr, "server: %s\n", qPrintable(error));
            return false;
        }
        a = std::make_unique<test::TestChatClient>(server.rtmpUrl());
        b = std::make_unique<test::TestChatClient>(server.rtmpUrl());
        if (!(a->open() && b->open() && a->loginGuest("ann") && b->loginGuest("ben")))
            return false;
        // A webcam plays only for those in its publisher's room: both enter the first open one.
        for (const QVariant& r : server.store().rooms().all(QString())) {
            const QVariantMap room = r.toMap();
            if (room.value("password").toString().isEmpty() && room.value("max_users").toInt() > 5) {
                const int id = room.value("id").toInt();
                return a->enter(id).isValid() && b->enter(id).isValid();
            }
        }
        return false;
    }
};

void latencyRounds(int seconds, int rounds) {
    Session s;
    if (!s.open())
        return;
    std::vector<double> ours, floor, plainEar, processedEar, waits;
    media::AudioMixer mixer(media::AudioMixer::Output::Manual);
    Listener listener(&mixer);
    // The clicks heard in one stretch of a round, as mouth-to-ear latencies.
    auto heardSince = [&listener](size_t from, std::vector<double>& into) {
        into.insert(into.end(), listener.clickLatencies.begin() + qsizetype(from),
                    listener.clickLatencies.end());
    };
    for (int r = 0; r < rounds; ++r) {
        const size_t plainFrom = listener.clickLatencies.size();
        const QString name =
            QStringLiteral("brivo-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1%1").arg(r, 2, 10, QChar('0'));
        {
            ClientSending publisher(s.a->connection(), name, &waits);
            RtmpIncomingStream played(s.b->connection(), nullptr, &mixer);
            QObject::connect(
                played.player(), &media::RemoteMediaPlayer::frameShown, &played,
                [&ours](const media::DecodedVideoFrame& f) {
                    if (const auto st = media::TestPattern::readStamp(f.y(), f.width, f.height, f.width))
                        ours.push_back(double(QDateTime::currentMSecsSinceEpoch() - st->captureMs));
                });
            played.play(name);
            waitMs(seconds * 1000);
        }
        waitMs(200);
        heardSince(plainFrom, plainEar);
        {
            // The same with the microphone's processing stage on (hands-free), interleaved.
            const size_t from = listener.clickLatencies.size();
            const QString processedName =
                QStringLiteral("brivo-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e2%1").arg(r, 2, 10, QChar('0'));
            {
                ClientSending publisher(s.a->connection(), processedName, &waits, true);
                RtmpIncomingStream played(s.b->connection(), nullptr, &mixer);
                played.play(processedName);
                waitMs(seconds * 1000);
            }
            waitMs(200);
            heardSince(from, processedEar);
        }
        {
            // The floor: encode and decode in this thread, no network, no scheduling.
            media::VideoEncoder encoder(media::VideoEncoderSettings{});
            encoder.open();
            media::VideoDecoder decoder;
            QElapsedTimer t;
            t.start();
            quint32 counter = 0;
            while (t.elapsed() < seconds * 1000) {
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                for (const auto& coded : encoder.encode(media::TestPattern::frame({counter++, now}), now)) {
                    const QByteArray body =
                        media::FlvPayloadWriter::video(media::VideoCodec::SorensonH263, coded);
                    for (const auto& f : decoder.decode(quint32(coded.decodeMs), body))
                        if (const auto st = media::TestPattern::readStamp(f.y(), f.width, f.height, f.width))
                            floor.push_back(double(QDateTime::currentMSecsSinceEpoch() - st->captureMs));
                }
                waitMs(33);
            }
        }
    }
    std::printf(
        "capture-to-display (brivo-server, loopback, 320x240 Sorenson 30 fps): frames %zu p50 %.1f ms p99 "
        "%.1f ms\n",
        ours.size(), percentile(ours, 0.5), percentile(ours, 0.99));
    std::printf("  pictures waiting in the publisher's queue (encoded to written, microphone on): %zu p50 "
                "%.1f ms p99 %.1f ms\n",
                waits.size(), percentile(waits, 0.5), percentile(waits, 0.99));
    std::printf("  floor (encode + decode, no network): p50 %.1f ms p99 %.1f ms; ratio p50 %.2f\n",
                percentile(floor, 0.5), percentile(floor, 0.99),
                percentile(ours, 0.5) / std::max(0.1, percentile(floor, 0.5)));
    std::printf(
        "mouth-to-ear (Test tone click to mixer output, Speex 16 kHz): clicks %zu p50 %.1f ms p99 %.1f ms\n",
        plainEar.size(), percentile(plainEar, 0.5), percentile(plainEar, 0.99));
    std::printf("  with the microphone's processing on (hands-free): clicks %zu p50 %.1f ms p99 %.1f ms; "
                "added p50 %.1f ms\n",
                processedEar.size(), percentile(processedEar, 0.5), percentile(processedEar, 0.99),
                percentile(processedEar, 0.5) - percentile(plainEar, 0.5));
    s.a.reset();
    s.b.reset();
    s.server.stop();
}

bool makeStreamFile(const QString& path, int seconds) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v",
                            "error",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            QStringLiteral("testsrc=size=320x240:rate=30:duration=%1").arg(seconds),
                            "-f",
                            "lavfi",
                            "-i",
                            QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                            "-c:v",
                            "flv",
                            "-q:v",
                            "5",
                            "-g",
                            "60",
                            "-c:a",
                            "libspeex",
                            "-ar",
                            "16000",
                            "-ac",
                            "1",
                            "-f",
                            "flv",
                            path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

double childrenCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// Sends the file's tags on a stream of the connection at their own times, for `ms`.
void publishFile(rtmp::NetConnection* connection, const QString& name, const flv::FlvReader::File& file,
                 int ms) {
    rtmp::NetStream stream(connection);
    stream.publish(name);
    waitMs(300); // the publication is taken before the players ask for it
    QElapsedTimer t;
    t.start();
    qsizetype next = 0;
    while (next < file.tags.size() && t.elapsed() < ms) {
        const qint64 now = t.elapsed();
        for (; next < file.tags.size() && file.tags[next].timestamp <= now; ++next) {
            const auto& tag = file.tags[next];
            if (tag.type == flv::TagType::Video)
                stream.sendVideo(tag.timestamp, tag.data);
            else if (tag.type == flv::TagType::Audio)
                stream.sendAudio(tag.timestamp, tag.data);
        }
        waitMs(5);
    }
    waitMs(300);
    stream.close();
}

// Each round plays N streams of one publisher through brivo-server (in this process) twice: to our
// client's incoming streams, then to N ffmpeg processes playing over RTMP with one decoding thread
// each. The server's and the publisher's cost is this process's CPU during ffmpeg's stretch, and is
// taken off ours; ffmpeg's is the CPU of its decoding processes alone, less a start-up each.
void manyStreams(int streams, int seconds, int rounds) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.flv");
    if (!makeStreamFile(path, seconds + 2)) {
        std::fprintf(stderr, "ffmpeg could not make the stream file\n");
        return;
    }
    QFile file(path);
    flv::FlvReader::File flvFile;
    if (!file.open(QIODevice::ReadOnly) || !flv::FlvReader::readAll(&file, flvFile))
        return;
    Session s;
    if (!s.open())
        return;

    media::AudioMixer mixer(media::AudioMixer::Output::Manual);
    Listener listener(&mixer);
    std::vector<double> ours, relay, theirs;
    qint64 shown = 0;
    int stretch = 0;
    auto nextName = [&stretch] {
        return QStringLiteral("brivo-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e3%1").arg(stretch++, 2, 10, QChar('0'));
    };
    for (int r = 0; r < rounds; ++r) {
        {
            const QString name = nextName();
            std::vector<std::unique_ptr<RtmpIncomingStream>> played;
            std::vector<std::unique_ptr<QVideoSink>> sinks;
            for (int i = 0; i < streams; ++i) {
                played.push_back(std::make_unique<RtmpIncomingStream>(s.b->connection(), nullptr, &mixer));
                sinks.push_back(std::make_unique<QVideoSink>());
                played.back()->player()->addVideoSink(sinks.back().get());
            }
            const double cpu0 = cpuSeconds();
            QElapsedTimer t;
            t.start();
            QTimer::singleShot(100, [&] {
                for (auto& p : played)
                    p->play(name);
            });
            publishFile(s.a->connection(), name, flvFile, seconds * 1000);
            ours.push_back((cpuSeconds() - cpu0) / (double(t.elapsed()) / 1000.0));
            for (auto& p : played)
                shown += p->player()->stats().videoShown;
        }
        {
            const QString name = nextName();
            const QString url = s.server.rtmpUrl() + QLatin1Char('/') + name;
            std::vector<std::unique_ptr<QProcess>> peers;
            const double cpu0 = cpuSeconds(), children0 = childrenCpuSeconds();
            QElapsedTimer t;
            t.start();
            QTimer::singleShot(100, [&] {
                for (int i = 0; i < streams; ++i) {
                    peers.push_back(std::make_unique<QProcess>());
                    peers.back()->start("ffmpeg",
                                        {"-v", "error", "-nostdin", "-rtmp_conn",
                                         QStringLiteral("S:") + s.b->token(), "-threads", "1", "-i", url,
                                         "-t", QString::number(seconds - 1), "-f", "null", "-"});
                }
            });
            publishFile(s.a->connection(), name, flvFile, seconds * 1000);
            const double wall = double(t.elapsed()) / 1000.0;
            relay.push_back((cpuSeconds() - cpu0) / wall);
            for (auto& p : peers)
                if (!p->waitForFinished(5000))
                    p->kill(), p->waitForFinished(5000);
            peers.clear();
            const double children1 = childrenCpuSeconds();
            // ffmpeg's start-up (one picture of the file), taken off as the encode bench does.
            QProcess startup;
            startup.start("ffmpeg", {"-v", "error", "-nostdin", "-threads", "1", "-i", path, "-frames:v", "1",
                                     "-f", "null", "-"});
            startup.waitForFinished(30000);
            theirs.push_back((children1 - children0 - streams * (childrenCpuSeconds() - children1)) / wall);
        }
    }
    const double a = percentile(ours, 0.5), server = percentile(relay, 0.5), b = percentile(theirs, 0.5);
    std::printf(
        "%d incoming streams 320x240 30 fps (Sorenson + Speex) through brivo-server, %d rounds: ours %.1f %% "
        "of one core (%lld pictures shown) less server and publisher %.1f %% = %.1f %%, ffmpeg less its "
        "start-up %.1f %%; "
        "ratio %.2f\n",
        streams, rounds, a * 100, qlonglong(shown), server * 100, (a - server) * 100, b * 100,
        (a - server) / std::max(1e-6, b));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 4;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int streams = argc > 3 ? std::max(1, atoi(argv[3])) : 16;
    if (qEnvironmentVariableIsEmpty("BENCH_SKIP_LATENCY"))
        latencyRounds(seconds, rounds);
    if (qEnvironmentVariableIsEmpty("BENCH_SKIP_STREAMS"))
        manyStreams(streams, seconds * 2, rounds);
    return 0;
}
