/*
 * Records a published stream into an FLV file. The start opens a part file and writes a
 * provisional header, each accepted audio or video message is appended with its time counted from
 * the first one, and the end patches in the duration and moves the file into place. A live writer
 * marks a running recording, and media that comes without one is dropped. After a limit or a
 * failed write the rest is ignored, but what was recorded is still kept when the publication ends.
 */
#include "server/VideoAvatarRecorder.h"

#include "flv/FlvWriter.h"
#include "rtmp/Message.h"
#include "server/ServerLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace brivo::server {

namespace {
flv::MetaData metaData(double durationSeconds) {
    // Fixed set of numbers: rewriting it with the final duration keeps its size.
    return {{QStringLiteral("duration"), durationSeconds}};
}
} // namespace

// A limit below one second counts as one second. Widening to qint64 before the multiplication
// keeps a large number of seconds from overflowing int.
VideoAvatarRecorder::VideoAvatarRecorder(const QString& filePath, const Bounds& bounds)
    : m_path(filePath)
    , m_maxMs(qint64(qMax(1, bounds.maxSeconds)) * 1000)
    , m_bounds(bounds) {}

qint64 VideoAvatarRecorder::nowMs() const {
    return m_bounds.clock ? m_bounds.clock() : QDateTime::currentMSecsSinceEpoch();
}

VideoAvatarRecorder::~VideoAvatarRecorder() {
    finish();
}

QString VideoAvatarRecorder::filePathFor(const QString& dataDir, Id userId) {
    return QDir(dataDir).filePath(QStringLiteral("videoavatar/videoavatar%1.flv").arg(userId.value()));
}

void VideoAvatarRecorder::onPublishStart(const QString& name) {
    // A start that follows another without a stop first closes and keeps the earlier recording,
    // because m_file is reused below.
    finish();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The file being written lies outside the served folder.
    const QString partFolder = QFileInfo(m_path).absolutePath() + QStringLiteral("-part");
    QDir().mkpath(partFolder);
    m_file.setFileName(partFolder + QLatin1Char('/') + QFileInfo(m_path).fileName() +
                       QStringLiteral(".part"));
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qCWarning(lcVideoAvatarRecorder) << "cannot record" << name << "to" << m_file.fileName();
        return;
    }
    m_writer = std::make_unique<flv::FlvWriter>(&m_file);
    m_writer->writeHeader(true, true);
    m_writer->writeMetaData(metaData(0));
    // -1 stands for "no media yet", since 0 is a valid first timestamp; finish() relies on it to
    // tell an empty recording.
    m_firstTimestamp = -1;
    m_startedAtMs = -1;
    m_full = false;
    qCInfo(lcVideoAvatarRecorder) << "recording" << name;
}

void VideoAvatarRecorder::onMedia(const QString& name, const rtmp::Message& m) {
    if (!m_writer || m_full)
        return;
    if (m.typeId != rtmp::MessageType::Audio && m.typeId != rtmp::MessageType::Video)
        return;
    if (m_firstTimestamp < 0) {
        m_firstTimestamp = m.timestamp;
        m_startedAtMs = nowMs();
    }
    // With a first timestamp of 5000, a message at 5040 is written at 40. One older than the first
    // would go negative and wrap in the unsigned cast below, so it is dropped.
    const qint64 t = qint64(m.timestamp) - m_firstTimestamp;
    if (t < 0)
        return;
    // The publisher's timestamps may stand still: the server's clock bounds the length too (a
    // second more for the way), and the size is bounded whatever the clocks say.
    if (t > m_maxMs || nowMs() - m_startedAtMs > m_maxMs + 1000) {
        m_full = true;
        qCInfo(lcVideoAvatarRecorder) << "video avatar" << name << "reached its length limit";
        return;
    }
    // Checked before writing, so a message that would cross the limit is left out whole. A
    // maxBytes of zero or less turns this bound off.
    if (m_bounds.maxBytes > 0 && m_file.pos() + m.payload.size() + 15 > m_bounds.maxBytes) {
        m_full = true;
        qCInfo(lcVideoAvatarRecorder) << "video avatar" << name << "reached its size limit";
        return;
    }
    const auto type = m.typeId == rtmp::MessageType::Audio ? flv::TagType::Audio : flv::TagType::Video;
    if (!m_writer->writeTag(type, static_cast<quint32>(t), m.payload)) {
        qCWarning(lcVideoAvatarRecorder) << "recording of" << name << "failed:" << m_writer->errorString();
        m_full = true;
    }
    m_lastMs = t;
}

void VideoAvatarRecorder::onPublishStop(const QString&) {
    finish();
}

void VideoAvatarRecorder::finish() {
    if (!m_writer)
        return;
    const bool anything = m_firstTimestamp >= 0;
    // Rewrite the opening header and metadata in place with the real duration.
    if (anything && m_file.seek(0)) {
        flv::FlvWriter head(&m_file);
        head.writeHeader(true, true);
        head.writeMetaData(metaData(double(m_lastMs) / 1000.0));
    }
    // The writer points at m_file, so it goes before the file is closed. Its absence also makes a
    // repeated finish() do nothing, as when the destructor follows a normal stop.
    m_writer.reset();
    m_file.close();
    if (anything) {
        // QFile::rename() does not replace an existing file, so the previous recording has to be
        // removed first.
        QFile::remove(m_path);
        if (!QFile::rename(m_file.fileName(), m_path))
            qCWarning(lcVideoAvatarRecorder) << "cannot move the recording to" << m_path;
    } else {
        QFile::remove(m_file.fileName());
    }
}

} // namespace brivo::server
