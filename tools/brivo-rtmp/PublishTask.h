#pragma once

#include "Task.h"

#include "flv/FlvTag.h"
#include "rtmp/NetStream.h"

#include <QElapsedTimer>
#include <QList>

namespace brivo::tools {

/// `publish URL NAME FILE.flv [--fast]`: publishes a file's tags live under NAME, paced by their
/// timestamps (or as fast as the connection takes them), then unpublishes.
class PublishTask : public ClientTask {
    Q_OBJECT
public:
    PublishTask(Options options, QString name, QString file, bool fast, QObject* parent = nullptr);
    void start() override;

protected:
    void onConnected() override;

private:
    void onStreamStatus(const rtmp::NetStatus& status);
    void sendDue();
    void sendTag(const flv::FlvTag& tag);
    void finishPublishing();

    QString m_name;
    QString m_file;
    bool m_fast;
    QList<flv::FlvTag> m_tags;
    qsizetype m_next = 0;
    quint32 m_baseTimestamp = 0;
    QPointer<rtmp::NetStream> m_stream;
    QElapsedTimer m_clock;
    QTimer m_pace;
    bool m_publishing = false;
    int m_counts[3] = {0, 0, 0}; ///< audio, video, data
};

} // namespace brivo::tools
