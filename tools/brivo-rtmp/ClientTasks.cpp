/*
 * Two one-shot client tasks that act once connected, print a JSON answer to stdout and finish
 * after closing the connection.
 */
#include "ClientTasks.h"

#include "JsonAmf.h"

namespace brivo::tools {

void ConnectTask::onConnected() {
    printOut(jsonText(connectStatus().info));
    finishAfterClose(Exit::Ok);
}

CallTask::CallTask(Options options, QString method, amf::ValueList args, QObject* parent)
    : ClientTask(std::move(options), parent)
    , m_method(std::move(method))
    , m_args(std::move(args)) {
    // A failed call is reported here, as a connection status; the callback given to call() handles
    // only the result. The two paths choose different exit codes.
    connect(connection(), &rtmp::NetConnection::netStatus, this, [this](const rtmp::NetStatus& status) {
        if (status.code == QLatin1String("NetConnection.Call.Failed")) {
            printErr(QStringLiteral("error: %1").arg(jsonText(status.info)));
            finishAfterClose(Exit::CallFailed);
        }
    });
}

void CallTask::onConnected() {
    armTimeout(options().timeoutMs);
    connection()->call(m_method, m_args, [this](const amf::Value& result) {
        armTimeout(0);
        printOut(jsonText(result));
        finishAfterClose(Exit::Ok);
    });
}

} // namespace brivo::tools
