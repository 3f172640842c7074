#pragma once

#include "chat/client/managers/CommandConnection.h"

#include <QByteArrayView>
#include <QPointer>

namespace brivo::rtmp {
class SharedObject;
}

namespace brivo {

/// CommandConnection on the RTMP library: one NetConnection (AMF3 object encoding) and its
/// event channel shared object. Values convert with amf::Value::fromVariant()/toVariant().
class RtmpCommandConnection : public CommandConnection {
    Q_OBJECT
public:
    explicit RtmpCommandConnection(QObject* parent = nullptr);
    ~RtmpCommandConnection() override;

    void connectTo(const QString& url) override;
    bool isConnected() const override;
    void call(const QString& method, const QVariantList& args, ResultCallback onResult) override;
    void callWithFault(const QString& method, const QVariantList& args, ResultCallback onResult,
                       FaultCallback onFault) override;
    void callForRecords(const QString& method, const QVariantList& args, const RecordList& records,
                        ResultCallback onResult, FaultCallback onFault) override;
    void registerMethod(const QString& name, MethodHandler handler) override;
    void openEventChannel(const QString& name, bool persistent, ChannelClient client) override;
    void close() override;
    rtmp::NetConnection* rtmpConnection() const override { return m_nc; }

    /// A result's bytes (AMF0, or 0x11 + AMF3 whose records are read straight into flat records)
    /// to the client's tree; false when they do not decode.
    static bool decodeResult(QByteArrayView bytes, const RecordList& records, QVariant& out);

private:
    rtmp::NetConnection* m_nc;
    QPointer<rtmp::SharedObject> m_channel;
};

} // namespace brivo
