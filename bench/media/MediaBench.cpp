// Publishing cost. (1) Encoding: CPU milliseconds per second of media for Sorenson H.263 and H.264
// 320 x 240 at 30 fps and Speex 16 kHz, beside the ffmpeg command line encoding the same raw frames
// and samples with the same codec and settings on one encoder thread (its start-up, measured on one
// frame, taken off), rounds interleaved. (2) Capture to wire: from a picture's capture (a sound frame's last
// sample) to its RTMP message handed to the connection, publishing the test pattern and tone to a loopback
// relay, beside the floor of encoding alone on the capturing thread.
//   bench_media [--rounds N] [--seconds S]
#include "media/AudioEncoder.h"
#include "media/Camera.h"
#include "media/MediaDevices.h"
#include "media/MediaPublisher.h"
#include "media/Microphone.h"
#include "media/TestPattern.h"
#include "media/TestTone.h"
#include "media/VideoEncoder.h"
#include "rtmp/NetConnection.h"
#include "rtmp/NetStream.h"
#include "rtmp/RtmpServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

using namespace brivo;
using namespace brivo::media;

namespace {

// Both encoders take their rate from this one value: ours as bytes per second, ffmpeg as bits,
// 16384 * 8 = 131072.
constexpr int kBandwidth = 16384; // bytes per second, the capture default

// CPU time of the calling thread alone, so waiting and work on other threads do not count. Only
// the difference of two readings on the same thread means anything.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The kernel adds a child here only once it has ended and been waited for. The total covers every
// child so far, so a single run's cost is the difference of two readings.
double childrenCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Sorts its own copy, leaving the caller's order alone. An even count gives the upper of the two
// middle values: of 4 values, index 2. An empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The rank is cut down, not rounded: 150 values at p = 0.99 give 148.5, so index 148, the second
// largest. The min keeps p = 1 inside the list; an empty list gives 0.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

/// CPU ms of one ffmpeg run. `-threads 1` goes after the input, where it binds the encoder (before
/// `-i` it binds the input's decoder), so ffmpeg encodes on one thread as we do.
double ffmpegCpuMs(const QString& ffmpeg, const QStringList& input, const QStringList& output) {
    const double before = childrenCpuMs();
    QProcess p;
    p.start(ffmpeg, QStringList{"-hide_banner", "-nostdin", "-loglevel", "error"} + input +
                        QStringList{"-threads", "1"} + output);
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAllStandardError().constData());
    return childrenCpuMs() - before;
}

/// One encode case: our encoder's CPU for the whole input, and ffmpeg's command line for the same.
struct EncodeCase {
    const char* name;
    std::function<double()> ours; ///< thread CPU ms for the whole input
    QStringList input, output;    ///< ffmpeg's arguments around `-threads 1`
    QStringList startupLimit;     ///< what makes ffmpeg's start-up run (one frame)
};

double ourVideoCpuMs(VideoCodec codec, const std::vector<CaptureFrame>& pictures) {
    VideoEncoderSettings s;
    s.codec = codec;
    s.bandwidth = kBandwidth;
    VideoEncoder enc(s);
    if (!enc.open())
        return 0;
    const double t0 = threadCpuMs();
    for (size_t i = 0; i < pictures.size(); ++i)
        enc.encode(pictures[i], qint64(i) * 1000 / 30);
    enc.flush();
    return threadCpuMs() - t0;
}

void encodeCost(int rounds, int seconds, const QString& ffmpeg, const QString& dir) {
    const int frames = seconds * 30;
    std::vector<CaptureFrame> pictures;
    QFile raw(dir + "/frames.yuv");
    raw.open(QIODevice::WriteOnly);
    for (int i = 0; i < frames; ++i) {
        pictures.push_back(TestPattern::frame({quint32(i), i * 1000 / 30}));
        raw.write(pictures.back().data);
    }
    raw.close();
    TestTone tone(16000);
    std::vector<int16_t> samples(size_t(16000) * seconds);
    tone.generate(0, samples.data(), int(samples.size()));
    QFile pcm(dir + "/tone.raw");
    pcm.open(QIODevice::WriteOnly);
    pcm.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));
    pcm.close();

    const QString bits = QString::number(kBandwidth * 8);
    const QStringList videoIn{"-f",      "rawvideo", "-pix_fmt", "yuv420p", "-s",
                              "320x240", "-r",       "30",       "-i",      dir + "/frames.yuv"};
    const QStringList null{"-f", "null", "-"};
    // The same settings as VideoEncoder: a rate with a tolerance of one second for H.263; x264 at
    // veryfast, zero latency, baseline, the rate as ceiling and a one-second buffer.
    const QStringList h263Out =
        QStringList{"-c:v", "flv", "-b:v", bits, "-bt", bits, "-g", "60", "-bf", "0"} + null;
    const QStringList h264Out =
        QStringList{"-c:v",       "libx264",  "-preset", "veryfast", "-tune",    "zerolatency",
                    "-profile:v", "baseline", "-b:v",    bits,       "-maxrate", bits,
                    "-bufsize",   bits,       "-g",      "60",       "-bf",      "0"} +
        null;
    const QStringList audioIn{"-f", "s16le", "-ar", "16000", "-ac", "1", "-i", dir + "/tone.raw"};
    const QStringList audioOut =
        QStringList{"-c:a", "libspeex", "-cbr_quality", "8", "-frames_per_packet", "1"} + null;

    const std::vector<EncodeCase> cases{
        {"Sorenson H.263 320x240@30",
         [&] { return ourVideoCpuMs(VideoCodec::SorensonH263, pictures); },
         videoIn,
         h263Out,
         {"-frames:v", "1"}},
        {"H.264 320x240@30",
         [&] { return ourVideoCpuMs(VideoCodec::H264, pictures); },
         videoIn,
         h264Out,
         {"-frames:v", "1"}},
        {"Speex 16 kHz q8",
         [&] {
             AudioEncoder enc({AudioCodec::Speex, 16000, 8});
             enc.open();
             const double t0 = threadCpuMs();
             for (size_t at = 0; at + 320 <= samples.size(); at += 320)
                 enc.encode(samples.data() + at, 320, qint64(at / 16));
             return threadCpuMs() - t0;
         },
         audioIn,
         audioOut,
         {"-t", "0.02"}},
    };

    std::vector<std::vector<double>> ours(cases.size()), theirs(cases.size());
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < cases.size(); ++k) {
            const EncodeCase& c = cases[k];
            ours[k].push_back(c.ours() / seconds);
            const double startup = ffmpegCpuMs(ffmpeg, c.input, c.startupLimit + c.output);
            theirs[k].push_back((ffmpegCpuMs(ffmpeg, c.input, c.output) - startup) / seconds);
        }
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        const double a = median(ours[k]), b = median(theirs[k]);
        std::printf("encode %-26s brivo %7.2f  ffmpeg %7.2f  CPU ms per media second  ratio %.2f\n",
                    cases[k].name, a, b, b > 0 ? a / b : 0.0);
    }
}

void captureToWire(int seconds) {
    rtmp::RtmpServer server;
    server.listen();
    rtmp::NetConnection connection;
    connection.connectTo(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(server.serverPort()));
    QElapsedTimer wait;
    wait.start();
    // No exec() runs in this program, so events are pumped by hand while waiting, for at most 5 s.
    while (!connection.isConnected() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    MediaDevices devices(false);
    // Camera and microphone live outside the loop: both passes share them, and they outlast each
    // publisher that is given their raw pointers.
    auto camera = devices.createCamera(0);
    auto mic = devices.createMicrophone(0);
    for (bool withSound : {true, false}) {
        rtmp::NetStream stream(&connection);
        MediaPublisher publisher;
        publisher.attachCamera(camera.get());
        if (withSound)
            publisher.attachMicrophone(mic.get());
        std::vector<double> video, audio;
        publisher.setWriteObserver([&](const OutgoingMedia& m, quint32) {
            // Wall clock, because captureMs is subtracted from it and must count from the same
            // epoch. Results are therefore whole milliseconds.
            const double now = double(QDateTime::currentMSecsSinceEpoch());
            if (m.kind == OutgoingMedia::Kind::Video && !m.config)
                video.push_back(now - double(m.captureMs));
            else if (m.kind == OutgoingMedia::Kind::Audio)
                audio.push_back(now - double(m.captureMs) - 20.0); // a Speex frame is whole 20 ms later
        });
        bool started = false;
        // Connected before publish() so the start status cannot be missed; the |= keeps the flag
        // set when other codes follow.
        QObject::connect(&stream, &rtmp::NetStream::netStatus, &stream,
                         [&](const rtmp::NetStatus& s) { started |= s.code == "NetStream.Publish.Start"; });
        stream.publish(withSound ? "bench-av" : "bench-v", "live");
        wait.restart();
        while (!started && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        publisher.setStream(&stream);
        wait.restart();
        while (wait.elapsed() < seconds * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        publisher.setStream(nullptr);
        std::printf("capture to wire, %-18s video p50 %5.1f p99 %5.1f ms (%zu)",
                    withSound ? "camera+microphone" : "camera only", percentile(video, 0.5),
                    percentile(video, 0.99), video.size());
        if (withSound)
            std::printf("  audio p50 %5.1f p99 %5.1f ms (%zu)", percentile(audio, 0.5),
                        percentile(audio, 0.99), audio.size());
        std::printf("\n");
        stream.close();
    }
    // The floor: the encoding itself, on the capturing thread, nothing handed on.
    VideoEncoderSettings s;
    VideoEncoder enc(s);
    enc.open();
    std::vector<double> floor;
    for (int i = 0; i < 300; ++i) {
        CaptureFrame f = TestPattern::frame({quint32(i), 0});
        QElapsedTimer t;
        // The picture is ready before the timer starts. This is elapsed time, not CPU time, to
        // match the latencies above.
        t.start();
        enc.encode(f, i * 33);
        floor.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("capture to wire floor (encode only)   video p50 %5.2f p99 %5.2f ms\n",
                percentile(floor, 0.5), percentile(floor, 0.99));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    int rounds = 5, seconds = 10;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        // An option given last, without a value, is ignored. Text that is not a number reads as 0
        // and is raised to 1, which also keeps the divisions by seconds valid.
        if (args[i] == "--rounds")
            rounds = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--seconds")
            seconds = qMax(1, args[i + 1].toInt());
    }
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    QTemporaryDir dir;
    if (ffmpeg.isEmpty())
        std::printf("ffmpeg not found: encode comparison skipped\n");
    else
        encodeCost(rounds, seconds, ffmpeg, dir.path());
    // Each of the two passes lasts this long, so the default of 10 is cut to 5 s apiece.
    captureToWire(qMin(seconds, 5));
    return 0;
}
