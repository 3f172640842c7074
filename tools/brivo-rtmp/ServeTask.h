#pragma once

#include "Task.h"

#include "rtmp/RtmpServer.h"

#include <memory>

namespace brivo::tools {

/// `serve --port P [--host H] [--record DIR] [--echo]`: a plain relay on the library's server role
/// that accepts every connect, publish and play; optionally records each published stream to
/// DIR/NAME.flv and answers every call with its arguments. Runs until interrupted.
class ServeTask : public Task {
    Q_OBJECT
public:
    ServeTask(QString host, quint16 port, QString recordDir, bool echo = false, QObject* parent = nullptr);
    ~ServeTask() override;
    void start() override;
    void stop();

private:
    QString m_host;
    quint16 m_port;
    QString m_recordDir;
    std::unique_ptr<rtmp::ServerApplication> m_application;
    QPointer<rtmp::RtmpServer> m_server;
};

} // namespace brivo::tools
