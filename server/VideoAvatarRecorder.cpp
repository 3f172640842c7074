/*
 * Records a published stream into a ".part" file beside the target and swaps it in when the
 * publication ends. onPublishStart() opens the file and writes a header with zero duration,
 * onMedia() appends audio and video tags on a clock starting at zero, and finish() patches the
 * duration and moves the file. A non-null m_writer means a recording is open, so finish() can be
 * called repeatedly, from start, stop and destructor alike.
 */
#include "server/VideoAvatarRecorder.h"

#include "flv/FlvWriter.h"
#include "rtmp/Message.h"
#include "server/ServerLog.h"

#include <QDir>
#include <QFileInfo>

namespace brivo::server {

namespace {
flv::MetaData metaData(double durationSeconds) {
    // Fixed set of numbers: rewriting it with the final duration keeps its size.
    return {{QStringLiteral("duration"), durationSeconds}};
}
} // namespace

// The limit is at least one second: maxSeconds 0 gives 1000 ms.
VideoAvatarRecorder::VideoAvatarRecorder(const QString& filePath, int maxSeconds)
    : m_path(filePath)
    , m_maxMs(qint64(qMax(1, maxSeconds)) * 1000) {}

VideoAvatarRecorder::~VideoAvatarRecorder() {
    finish();
}

QString VideoAvatarRecorder::filePathFor(const QString& dataDir, Id userId) {
    return QDir(dataDir).filePath(QStringLiteral("videoavatar/videoavatar%1.flv").arg(userId));
}

void VideoAvatarRecorder::onPublishStart(const QString& name) {
    // A second start without a stop first completes the earlier recording, since both use the same
    // file.
    finish();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_file.setFileName(m_path + QStringLiteral(".part"));
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qCWarning(lcVideoAvatarRecorder) << "cannot record" << name << "to" << m_file.fileName();
        return;
    }
    m_writer = std::make_unique<flv::FlvWriter>(&m_file);
    m_writer->writeHeader(true, true);
    m_writer->writeMetaData(metaData(0));
    m_firstTimestamp = -1;
    m_full = false;
    qCInfo(lcVideoAvatarRecorder) << "recording" << name;
}

void VideoAvatarRecorder::onMedia(const QString& name, const rtmp::Message& m) {
    if (!m_writer || m_full)
        return;
    if (m.typeId != rtmp::MessageType::Audio && m.typeId != rtmp::MessageType::Video)
        return;
    if (m_firstTimestamp < 0)
        m_firstTimestamp = m.timestamp;
    // Tags are timed from the first message: a stream starting at 5000 has its message at 5040
    // written at 40. The 64-bit difference can go negative for an out-of-order message, which is
    // dropped.
    const qint64 t = qint64(m.timestamp) - m_firstTimestamp;
    if (t < 0)
        return;
    // A message exactly at the limit is still written; the first one beyond it ends recording
    // until the next start.
    if (t > m_maxMs) {
        m_full = true;
        qCInfo(lcVideoAvatarRecorder) << "video avatar" << name << "reached its length limit";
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
    // The writer holds a pointer to m_file, so it goes before the file is closed.
    m_writer.reset();
    m_file.close();
    if (anything) {
        // QFile::rename() does not overwrite, so the previous recording must be removed first.
        QFile::remove(m_path);
        if (!QFile::rename(m_file.fileName(), m_path))
            qCWarning(lcVideoAvatarRecorder) << "cannot move the recording to" << m_path;
    } else {
        // Without a single media message the temporary file is dropped and the existing recording
        // stays.
        QFile::remove(m_file.fileName());
    }
}

} // namespace brivo::server
