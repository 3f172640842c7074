#pragma once

#include "rtmp/StreamTap.h"
#include "storage/Id.h"

#include <QFile>
#include <QString>
#include <memory>

namespace brivo::flv {
class FlvWriter;
}

namespace brivo::server {

/// Records one published video avatar stream into an FLV file, at most maxSeconds of media.
/// Writes into a temporary file and moves it into place when the publication ends, so the
/// web server never serves a half-written avatar.
class VideoAvatarRecorder : public rtmp::StreamTap {
public:
    VideoAvatarRecorder(const QString& filePath, int maxSeconds);
    ~VideoAvatarRecorder() override;

    void onPublishStart(const QString& name) override;
    void onMedia(const QString& name, const rtmp::Message& message) override;
    void onPublishStop(const QString& name) override;

    /// Where the avatar of user id is kept under the data folder.
    static QString filePathFor(const QString& dataDir, Id userId);

private:
    void finish();

    QString m_path;
    qint64 m_maxMs;
    QFile m_file;
    std::unique_ptr<flv::FlvWriter> m_writer;
    qint64 m_firstTimestamp = -1;
    qint64 m_lastMs = 0;
    bool m_full = false;
};

} // namespace brivo::server
