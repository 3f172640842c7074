/*
 * Measures the latency of remote calls and the throughput of the chunk codec. For calls, an
 * RtmpServer that echoes its argument runs in its own thread while the client connection lives in
 * the caller's, and each reply triggers the next call, so one call is in flight at a time. The
 * codec part works purely in memory and times writing, reading and both together on the same
 * synthetic video message. Failures of the call test come back in the result's error field.
 */
#include "CodecBench.h"

#include "rtmp/ChunkReader.h"
#include "rtmp/ChunkWriter.h"
#include "rtmp/NetConnection.h"
#include "rtmp/RtmpServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace brivo::bench {

namespace {

class EchoApplication : public rtmp::ServerApplication {
public:
    void onCall(rtmp::ServerConnection*, const QString&, const amf::ValueList& args,
                rtmp::CallResponder responder) override {
        responder.result(args.isEmpty() ? amf::Value::null() : args.first());
    }
};

// Converts nanoseconds to microseconds. v must not be empty, and nth_element reorders it in place.
// With 1000 samples, 0.50 picks index 500; the min keeps p = 1 inside the range.
double percentile(std::vector<qint64>& v, double p) {
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + qsizetype(i), v.end());
    return double(v[i]) / 1000.0;
}

} // namespace

RoundTrip timeCalls(rtmp::NetConnection& nc, int calls, const QString& method, const amf::ValueList& args) {
    RoundTrip out;
    QEventLoop loop;
    std::vector<qint64> samples;
    samples.reserve(size_t(calls));
    // A tenth of the calls, at most 1000, run first and are not recorded: 5000 calls give 500 for
    // warm-up, so 5500 are issued and the last 5000 are sampled.
    const int warmup = std::min(1000, calls / 10);
    int issued = 0;
    QElapsedTimer timer;
    // Runs once per call, re-entered from the reply handler. One timer is enough because the next
    // call starts only after the reply to the last has been recorded.
    std::function<void()> next = [&] {
        if (issued == calls + warmup) {
            loop.quit();
            return;
        }
        ++issued;
        timer.start();
        nc.call(method, args, [&](const amf::Value&) {
            if (issued > warmup)
                samples.push_back(timer.nsecsElapsed());
            next();
        });
    };
    QObject::connect(&nc, &rtmp::NetConnection::netStatus, &loop, [&](const rtmp::NetStatus& s) {
        if (s.level == QLatin1String("error") || s.code.endsWith(QLatin1String("Closed"))) {
            out.error = s.code;
            loop.quit();
        }
    });
    // The limit covers the whole run, not one call. With loop as context, the timer cannot fire
    // after this function has returned.
    QTimer::singleShot(120000, &loop, [&] {
        out.error = QStringLiteral("timed out");
        loop.quit();
    });
    if (nc.isConnected())
        next();
    else
        QObject::connect(&nc, &rtmp::NetConnection::netStatus, &loop, [&](const rtmp::NetStatus& s) {
            if (s.code == QLatin1String("NetConnection.Connect.Success"))
                next();
        });
    loop.exec();
    // After an error or timeout the figures still cover the samples gathered so far, and out.calls
    // tells how many there were.
    if (!samples.empty()) {
        out.calls = int(samples.size());
        double sum = 0;
        for (qint64 s : samples)
            sum += double(s);
        out.meanUs = sum / double(samples.size()) / 1000.0;
        out.p50Us = percentile(samples, 0.50);
        out.p99Us = percentile(samples, 0.99);
    }
    return out;
}

RoundTrip measureCallRoundTrip(int calls, bool amf3) {
    RoundTrip out;
    EchoApplication app;
    QThread thread;
    thread.start();
    QObject context;
    context.moveToThread(&thread);
    rtmp::RtmpServer* server = nullptr;
    quint16 port = 0;
    // The server is created in the thread that will run its events. The blocking call makes server
    // and port ready before they are read below; port stays 0 if listening fails.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            server = new rtmp::RtmpServer(&app);
            if (server->listen(QHostAddress::LocalHost, 0))
                port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);

    if (port != 0) {
        rtmp::NetConnection nc;
        nc.setObjectEncoding(amf3 ? amf::Encoding::Amf3 : amf::Encoding::Amf0);
        nc.connectTo(QStringLiteral("rtmp://127.0.0.1:%1/bench").arg(port));
        out = timeCalls(nc, calls, QStringLiteral("echo"), {amf::Value::string(QStringLiteral("ping"))});
        nc.close();
    } else {
        out.error = QStringLiteral("server did not listen");
    }
    // Deletes the server in its own thread, and before quit(), because a queued call needs that
    // thread's event loop to be running.
    QMetaObject::invokeMethod(
        &context, [&] { delete server; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    return out;
}

CodecThroughput measureChunkCodec(int messageSize, quint32 chunkSize, qint64 totalBytes) {
    CodecThroughput out;
    rtmp::Message m;
    m.typeId = rtmp::MessageType::Video;
    m.streamId = 1;
    m.chunkStreamId = rtmp::ChunkStream::Video;
    m.payload = QByteArray(messageSize, 'v');
    const qint64 count = std::max<qint64>(1, totalBytes / messageSize);

    // Writing.
    rtmp::ChunkWriter writer;
    writer.setChunkSize(chunkSize);
    QByteArray wire;
    QElapsedTimer t;
    t.start();
    for (qint64 i = 0; i < count; ++i) {
        m.timestamp = quint32(i * 33);
        wire.clear();
        writer.write(m, wire);
    }
    out.writeMBps = double(count * messageSize) / 1e6 / (double(t.nsecsElapsed()) / 1e9);

    // Reading a stream written up front, fed in socket-sized pieces.
    rtmp::ChunkWriter w2;
    w2.setChunkSize(chunkSize);
    QByteArray stream;
    // The prepared stream holds at most 64 MiB of payload but at least one message, and is
    // replayed to approach count. With 1000-byte messages that is 67108; a count of 200000 then
    // gives 2 rounds, so the rate uses the bytes really read.
    const qint64 inStream = std::min<qint64>(count, std::max<qint64>(1, (64 << 20) / messageSize));
    for (qint64 i = 0; i < inStream; ++i) {
        m.timestamp = quint32(i * 33);
        w2.write(m, stream);
    }
    const qint64 rounds = std::max<qint64>(1, count / inStream);
    qint64 read = 0;
    t.start();
    for (qint64 r = 0; r < rounds; ++r) {
        // Each round replays the stream from its first chunk, so it needs a reader with no state
        // left from the round before.
        rtmp::ChunkReader reader;
        reader.setChunkSize(chunkSize);
        rtmp::Message got;
        for (qsizetype pos = 0; pos < stream.size(); pos += 65536) {
            reader.feed(
                QByteArrayView(stream.constData() + pos, std::min<qsizetype>(65536, stream.size() - pos)));
            // One piece may complete several messages or none, so the reader is drained before the
            // next feed.
            while (reader.next(got) == rtmp::ChunkReader::Result::Message)
                read += got.payload.size();
        }
    }
    out.readMBps = double(read) / 1e6 / (double(t.nsecsElapsed()) / 1e9);

    // Both, message by message, as a relay does.
    rtmp::ChunkWriter w3;
    // Writer and reader live through the whole loop with equal chunk sizes, so the reader can
    // follow headers that build on earlier ones.
    w3.setChunkSize(chunkSize);
    rtmp::ChunkReader reader;
    reader.setChunkSize(chunkSize);
    read = 0;
    t.start();
    for (qint64 i = 0; i < count; ++i) {
        m.timestamp = quint32(i * 33);
        wire.clear();
        w3.write(m, wire);
        reader.feed(wire);
        rtmp::Message got;
        while (reader.next(got) == rtmp::ChunkReader::Result::Message)
            read += got.payload.size();
    }
    out.bothMBps = double(read) / 1e6 / (double(t.nsecsElapsed()) / 1e9);
    return out;
}

} // namespace brivo::bench
