#pragma once

#include "Task.h"

#include "flv/FlvWriter.h"
#include "rtmp/NetStream.h"

#include <QElapsedTimer>
#include <QFile>
#include <memory>

namespace brivo::tools {

/// `play URL NAME OUT.flv --seconds N`: plays NAME and writes what arrives as an FLV file, until
/// N seconds have passed or the publisher leaves. Timestamps are rebased to start at 0.
class PlayTask : public ClientTask {
    Q_OBJECT
public:
    PlayTask(Options options, QString name, QString outPath, double seconds, bool stats,
             QObject* parent = nullptr);
    void start() override;
    /// Stops now, keeping what was recorded (Ctrl-C).
    void interrupt() { stop(QStringLiteral("interrupted")); }

protected:
    void onConnected() override;

private:
    void onStreamStatus(const rtmp::NetStatus& status);
    void onMedia(flv::TagType type, quint32 ts, const QByteArray& payload);
    void stop(const QString& reason);

    QString m_name;
    QString m_outPath;
    double m_seconds;
    bool m_stats;
    QFile m_file;
    std::unique_ptr<flv::FlvWriter> m_writer;
    QPointer<rtmp::NetStream> m_stream;
    QElapsedTimer m_clock;
    QTimer m_duration;
    bool m_writeFailed = false;
    bool m_haveBase = false;
    quint32 m_base = 0;
    qint64 m_connectMs = -1, m_firstAudioMs = -1, m_firstVideoMs = -1, m_firstKeyMs = -1;
    qint64 m_audio = 0, m_video = 0, m_data = 0, m_bytes = 0;
    quint32 m_lastTimestamp = 0;
};

} // namespace brivo::tools
