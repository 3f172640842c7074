/*
 * Records a played stream into an FLV file or to stdout. start() opens the output and writes the
 * header before connecting, so an unwritable path fails early. onConnected() feeds audio, video
 * and script data into onMedia(), which counts, rebases and writes each message. The time limit,
 * the publisher leaving, a refusal, a write error and interrupt() all end in stop(), which prints
 * the summary and chooses the exit code.
 */
#include "PlayTask.h"

#include "MediaData.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brivo::tools {

PlayTask::PlayTask(Options options, QString name, QString outPath, double seconds, bool stats,
                   QObject* parent)
    : ClientTask(std::move(options), parent)
    , m_name(std::move(name))
    , m_outPath(std::move(outPath))
    , m_seconds(seconds)
    , m_stats(stats) {
    m_duration.setSingleShot(true);
    connect(&m_duration, &QTimer::timeout, this, [this] { stop(QStringLiteral("time limit reached")); });
}

void PlayTask::start() {
    // All the first-arrival times in the statistics count from here, so they include opening the
    // file and connecting.
    m_clock.start();
    if (m_outPath != QLatin1String("-"))
        m_file.setFileName(m_outPath);
    // The name "-" means stdout, opened as file descriptor 1. A named file is emptied at once,
    // even if the connection later fails.
    const bool ok = m_outPath == QLatin1String("-")
                        ? m_file.open(1, QIODevice::WriteOnly | QIODevice::Unbuffered)
                        : m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    if (!ok) {
        printErr(QStringLiteral("error: cannot write %1: %2").arg(m_outPath, m_file.errorString()));
        done(Exit::File);
        return;
    }
    m_writer = std::make_unique<flv::FlvWriter>(&m_file);
    // Both flags: what arrives is known only later, and readers probe the tags anyway.
    if (!m_writer->writeHeader(true, true)) {
        printErr(QStringLiteral("error: %1").arg(m_writer->errorString()));
        done(Exit::File);
        return;
    }
    ClientTask::start();
}

void PlayTask::onConnected() {
    m_connectMs = m_clock.elapsed();
    m_stream = new rtmp::NetStream(connection(), this);
    connect(m_stream, &rtmp::NetStream::netStatus, this, &PlayTask::onStreamStatus);
    connect(m_stream, &rtmp::NetStream::audioReceived, this,
            [this](quint32 ts, const QByteArray& p) { onMedia(flv::TagType::Audio, ts, p); });
    connect(m_stream, &rtmp::NetStream::videoReceived, this,
            [this](quint32 ts, const QByteArray& p) { onMedia(flv::TagType::Video, ts, p); });
    connect(m_stream, &rtmp::NetStream::dataReceived, this,
            [this](quint32 ts, const QByteArray& p) { onMedia(flv::TagType::ScriptData, ts, p); });
    m_stream->setBufferTime(500);
    m_stream->play(m_name);
    m_duration.start(int(m_seconds * 1000));
}

void PlayTask::onStreamStatus(const rtmp::NetStatus& status) {
    if (options().verbose || status.level == QLatin1String("error"))
        printErr(QStringLiteral("%1 %2 %3").arg(status.level, status.code, status.description).trimmed());
    const bool ended = status.code == QLatin1String("NetStream.Play.Stop") ||
                       status.code == QLatin1String("NetStream.Play.UnpublishNotify") ||
                       status.code == QLatin1String("NetStream.Play.Complete");
    // A Play.Stop before any media is a restart notice (the stream is not there yet).
    if (ended && m_audio + m_video > 0)
        stop(QStringLiteral("the publisher left (%1)").arg(status.code));
    else if (status.level == QLatin1String("error"))
        stop(QStringLiteral("refused (%1)").arg(status.code));
}

void PlayTask::onMedia(flv::TagType type, quint32 ts, const QByteArray& payload) {
    // m_writer is gone after a write error, so media still arriving then is dropped here.
    if (isDone() || !m_writer)
        return;
    QByteArray body = payload;
    if (type == flv::TagType::ScriptData) {
        body = recordableData(payload);
        if (body.isEmpty())
            return; // stream-control data such as |RtmpSampleAccess is not part of the recording
        ++m_data;
    } else {
        // The first audio or video message sets the zero point. Script data never does, so
        // metadata sent ahead with an unrelated timestamp cannot shift the recording.
        if (!m_haveBase) {
            m_haveBase = true;
            m_base = ts;
        }
        if (type == flv::TagType::Audio) {
            if (m_firstAudioMs < 0)
                m_firstAudioMs = m_clock.elapsed();
            ++m_audio;
        } else {
            if (m_firstVideoMs < 0)
                m_firstVideoMs = m_clock.elapsed();
            // The upper four bits of the first video byte are the FLV frame type, and 1 marks a
            // key frame: 0x17 >> 4 is 1, while 0x27 >> 4 is 2.
            if (m_firstKeyMs < 0 && !payload.isEmpty() && (quint8(payload[0]) >> 4) == 1)
                m_firstKeyMs = m_clock.elapsed();
            ++m_video;
        }
        m_lastTimestamp = ts;
    }
    // Counts the payload as received, including a leading @setDataFrame name that is not written
    // to the file.
    m_bytes += payload.size();
    // Serial-number difference, so a wrap of the 32-bit clock stays in order; earlier is 0.
    const qint32 rel = m_haveBase ? qint32(ts - m_base) : 0;
    // With a base of 4294967290, a timestamp of 10 gives 16 across the wrap, and 4294967280 gives
    // -10, written as 0. Script data ahead of the first media is also written at 0.
    if (!m_writer->writeTag(type, quint32(qMax(0, rel)), body)) {
        printErr(QStringLiteral("error: %1").arg(m_writer->errorString()));
        // Set before stop(), which reads it to choose Exit::File over the other outcomes.
        m_writeFailed = true;
        m_writer.reset();
        stop(QStringLiteral("write failed"));
    }
}

void PlayTask::stop(const QString& reason) {
    if (isDone())
        return;
    m_duration.stop();
    if (m_stream)
        m_stream->close();
    m_file.flush();
    const bool gotMedia = m_audio + m_video > 0;
    // With the recording on stdout, the summary goes to stderr.
    const auto report = m_outPath == QLatin1String("-") ? printErr : printOut;
    report(QStringLiteral("recorded %1 audio, %2 video, %3 data messages: %4")
               .arg(m_audio)
               .arg(m_video)
               .arg(m_data)
               .arg(reason));
    // Times still at -1 mean that the event never happened. lastTimestamp is the sender's own
    // value, not the rebased one in the file. The line goes to stderr, which keeps a recording on
    // stdout intact.
    if (m_stats) {
        const QJsonObject stats{{"connectMs", double(m_connectMs)},
                                {"firstAudioMs", double(m_firstAudioMs)},
                                {"firstVideoMs", double(m_firstVideoMs)},
                                {"firstKeyFrameMs", double(m_firstKeyMs)},
                                {"audio", double(m_audio)},
                                {"video", double(m_video)},
                                {"bytes", double(m_bytes)},
                                {"lastTimestamp", double(m_lastTimestamp)}};
        printErr(QStringLiteral("stats ") +
                 QString::fromUtf8(QJsonDocument(stats).toJson(QJsonDocument::Compact)));
    }
    if (!gotMedia)
        printErr(QStringLiteral("error: no media received"));
    const bool refused = reason.startsWith(QLatin1String("refused"));
    // The order matters: a write error outranks a refusal, and a refusal outranks media already
    // received. Only a run with neither fault nor media counts as a timeout.
    finishAfterClose(m_writeFailed ? Exit::File
                     : refused     ? Exit::CallFailed
                     : gotMedia    ? Exit::Ok
                                   : Exit::Timeout);
}

} // namespace brivo::tools
