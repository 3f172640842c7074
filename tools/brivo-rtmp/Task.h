#pragma once

#include "amf/AmfValue.h"
#include "rtmp/NetConnection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace brivo::tools {

/// Exit codes of the tool.
namespace Exit {
constexpr int Ok = 0;
constexpr int ConnectFailed = 1; ///< the socket, handshake or connect failed, or it was rejected
constexpr int CallFailed = 2;    ///< `_error` or a stream command refused
constexpr int Usage = 3;
constexpr int File = 4; ///< input or output file problem
constexpr int Timeout = 5;
} // namespace Exit

/// Lines to stdout / stderr, flushed at once so a parent process sees them as they happen.
void printOut(const QString& line);
void printErr(const QString& line);

/// One command of the tool, run on the event loop; finished() fires once with the exit code.
class Task : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;

signals:
    void finished(int exitCode);

protected:
    /// Ends the task (later calls are ignored).
    void done(int exitCode);
    bool isDone() const { return m_done; }

private:
    bool m_done = false;
};

/// Shared part of the client commands: connect, report status, end on failure or close.
class ClientTask : public Task {
    Q_OBJECT
public:
    struct Options {
        QString url;
        amf::Encoding encoding = amf::Encoding::Amf0;
        amf::ValueList connectArgs;
        int timeoutMs = 15000; ///< for the connect (and a call); 0 = none
        bool verbose = false;
    };
    explicit ClientTask(Options options, QObject* parent = nullptr);
    void start() override;

protected:
    /// Called once after "NetConnection.Connect.Success".
    virtual void onConnected() = 0;
    /// Stream and call failures of subclasses end here; the connection is closed first.
    void finishAfterClose(int exitCode);
    /// Re-arms the time-out for a further step (0 stops it).
    void armTimeout(int ms);

    rtmp::NetConnection* connection() { return m_connection; }
    const Options& options() const { return m_options; }
    /// The "NetConnection.Connect.Success" report.
    const rtmp::NetStatus& connectStatus() const { return m_connectStatus; }

private:
    void onStatus(const rtmp::NetStatus& status);

    Options m_options;
    QPointer<rtmp::NetConnection> m_connection;
    rtmp::NetStatus m_connectStatus;
    QTimer m_timeout;
    bool m_connected = false;
    bool m_closing = false;
    int m_exitCode = Exit::Ok;
};

} // namespace brivo::tools
