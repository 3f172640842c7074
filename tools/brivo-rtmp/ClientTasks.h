#pragma once

#include "Task.h"

namespace brivo::tools {

/// `connect URL`: connects, prints the connect result's info object as JSON, closes.
class ConnectTask : public ClientTask {
    Q_OBJECT
public:
    using ClientTask::ClientTask;

protected:
    void onConnected() override;
};

/// `call URL METHOD JSON_ARGS`: connects, calls, prints the result as JSON, closes.
class CallTask : public ClientTask {
    Q_OBJECT
public:
    CallTask(Options options, QString method, amf::ValueList args, QObject* parent = nullptr);

protected:
    void onConnected() override;

private:
    QString m_method;
    amf::ValueList m_args;
};

} // namespace brivo::tools
