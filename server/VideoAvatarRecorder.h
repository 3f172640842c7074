#pragma once

#include "rtmp/StreamTap.h"
#include "storage/Id.h"

#include <QFile>
#include <QString>
#include <functional>
#include <memory>

namespace brivo::flv {
class FlvWriter;
}

namespace brivo::server {

/// Records one published video avatar stream into an FLV file, at most maxSeconds of media by
/// the stream's timestamps and by the server's clock, and at most maxBytes. Writes into a
/// temporary file in a folder beside the avatars' (which the web server does not serve) and
/// moves it into place when the publication ends.
class VideoAvatarRecorder : public rtmp::StreamTap {
public:
    struct Bounds {
        int maxSeconds = 10;
        qint64 maxBytes = 8 << 20;
        std::function<qint64()> clock; ///< ms of the server's clock; null: the system's
    };
    VideoAvatarRecorder(const QString& filePath, const Bounds& bounds);
    ~VideoAvatarRecorder() override;

    void onPublishStart(const QString& name) override;
    void onMedia(const QString& name, const rtmp::Message& message) override;
    void onPublishStop(const QString& name) override;

    /// Where the avatar of user id is kept under the data folder.
    static QString filePathFor(const QString& dataDir, Id userId);

private:
    void finish();

    qint64 nowMs() const;

    QString m_path;
    qint64 m_maxMs;
    Bounds m_bounds;
    qint64 m_startedAtMs = -1; ///< server clock at the first media
    QFile m_file;
    std::unique_ptr<flv::FlvWriter> m_writer;
    qint64 m_firstTimestamp = -1;
    qint64 m_lastMs = 0;
    bool m_full = false;
};

} // namespace brivo::server
