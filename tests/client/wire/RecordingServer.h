#pragma once

#include "amf/AmfValue.h"
#include "rtmp/RtmpServer.h"
#include "rtmp/ServerApplication.h"

#include <QList>
#include <QString>

namespace brivo::test {

/// An RTMP application that records every call (method and exact AMF arguments) and answers
/// each with the text "result of <method>".
class RecordingApplication : public rtmp::ServerApplication {
public:
    struct Call {
        QString method;
        amf::ValueList args;
    };

    void onCall(rtmp::ServerConnection*, const QString& method, const amf::ValueList& args,
                rtmp::CallResponder responder) override {
        calls.append({method, args});
        responder.result(amf::Value::string(QStringLiteral("result of ") + method));
    }

    QList<Call> calls;
};

/// An RTMP server on 127.0.0.1 (free port) running a RecordingApplication.
class RecordingServer {
public:
    RecordingServer()
        : server(&app) {
        listening = server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("rtmp://127.0.0.1:%1/brivo").arg(server.serverPort()); }

    RecordingApplication app;
    rtmp::RtmpServer server;
    bool listening = false;
};

} // namespace brivo::test
