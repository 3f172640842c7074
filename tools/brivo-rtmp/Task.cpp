/*
 * Prints flushed lines, ends a task once, and takes a client command from connecting to its exit
 * code. ClientTask::start arms the timer and connects; after that, onStatus and the timer decide
 * what happens. Success hands over to onConnected(), and an ending after that closes the
 * connection first, then reports m_exitCode when the Closed status arrives.
 */
#include "Task.h"

#include <cstdio>

namespace brivo::tools {

void printOut(const QString& line) {
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

void printErr(const QString& line) {
    std::fputs(line.toUtf8().append('\n').constData(), stderr);
    std::fflush(stderr);
}

void Task::done(int exitCode) {
    if (m_done)
        return;
    // Set before the signal is queued, so a second done() in the same call stack cannot queue
    // another finished().
    m_done = true;
    // Queued so that the caller's stack unwinds before the application quits.
    QMetaObject::invokeMethod(
        this, [this, exitCode] { emit finished(exitCode); }, Qt::QueuedConnection);
}

ClientTask::ClientTask(Options options, QObject* parent)
    : Task(parent)
    , m_options(std::move(options))
    , m_connection(new rtmp::NetConnection(this)) {
    m_connection->setObjectEncoding(m_options.encoding);
    connect(m_connection, &rtmp::NetConnection::netStatus, this, &ClientTask::onStatus);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        printErr(QStringLiteral("error: timed out"));
        m_exitCode = Exit::Timeout;
        if (m_connection && m_connected) {
            finishAfterClose(Exit::Timeout);
        } else {
            done(Exit::Timeout);
        }
    });
}

void ClientTask::start() {
    armTimeout(m_options.timeoutMs);
    m_connection->connectTo(m_options.url, m_options.connectArgs);
}

void ClientTask::armTimeout(int ms) {
    if (ms > 0)
        m_timeout.start(ms);
    else
        m_timeout.stop();
}

void ClientTask::finishAfterClose(int exitCode) {
    m_exitCode = exitCode;
    if (!m_connection || !m_connected || m_closing) {
        done(exitCode);
        return;
    }
    // m_exitCode and m_closing are both set before close(), because Closed may be reported inside
    // that call; onStatus would then see an unexpected close and end with ConnectFailed instead
    // of, say, Timeout.
    m_closing = true;
    m_connection->close();
    // Closed is normally reported at once; do not hang if it is not.
    QTimer::singleShot(5000, this, [this] { done(m_exitCode); });
}

void ClientTask::onStatus(const rtmp::NetStatus& status) {
    if (m_options.verbose || status.level == QLatin1String("error"))
        printErr(QStringLiteral("%1 %2 %3").arg(status.level, status.code, status.description).trimmed());
    if (status.code == QLatin1String("NetConnection.Connect.Success")) {
        m_connected = true;
        m_connectStatus = status;
        // Stopped before onConnected() runs, so a time-out the subclass arms there for its next
        // step is not cancelled.
        armTimeout(0);
        onConnected();
    } else if (status.code == QLatin1String("NetConnection.Connect.Closed")) {
        if (!m_closing && !isDone())
            printErr(QStringLiteral("error: the connection was closed by the server"));
        done(m_closing ? m_exitCode : Exit::ConnectFailed);
    } else if (!m_connected && status.code.startsWith(QLatin1String("NetConnection.Connect."))) {
        // Failed, Rejected, InvalidApp, ...: nothing more will come of this connection.
        done(Exit::ConnectFailed);
    }
}

} // namespace brivo::tools
