/*
 * Adapts the RTMP library to the client's QVariant-based connection interface. Arguments are
 * converted to AMF values on the way out, and results and incoming calls are converted back before
 * they reach the caller's handlers. Ordinary calls receive decoded values, while callForRecords()
 * takes the raw reply so that decodeResult() can read large record lists directly. The one
 * NetConnection also carries the event channel.
 */
#include "chat/client/managers/rtmp/RtmpCommandConnection.h"

#include "ClientLog.h"
#include "amf/Amf0.h"
#include "amf/AmfRecords.h"
#include "rtmp/NetConnection.h"
#include "rtmp/SharedObject.h"

namespace brivo {

namespace {

amf::ValueList toValues(const QVariantList& args) {
    amf::ValueList out;
    out.reserve(args.size());
    for (const QVariant& v : args)
        out.append(amf::Value::fromVariant(v));
    return out;
}

QVariantList toVariants(const amf::ValueList& values) {
    QVariantList out;
    out.reserve(values.size());
    for (const amf::Value& v : values)
        out.append(v.toVariant());
    return out;
}

} // namespace

RtmpCommandConnection::RtmpCommandConnection(QObject* parent)
    : CommandConnection(parent)
    , m_nc(new rtmp::NetConnection(this)) {
    // The encoding is set before connecting because RTMP announces it in the connect command.
    m_nc->setObjectEncoding(amf::Encoding::Amf3);
    connect(m_nc, &rtmp::NetConnection::netStatus, this,
            [this](const rtmp::NetStatus& s) { emit netStatus(s.code, s.level, s.description); });
}

RtmpCommandConnection::~RtmpCommandConnection() = default;

void RtmpCommandConnection::connectTo(const QString& url) {
    m_nc->connectTo(url);
}

bool RtmpCommandConnection::isConnected() const {
    return m_nc->isConnected();
}

void RtmpCommandConnection::call(const QString& method, const QVariantList& args, ResultCallback onResult) {
    callWithFault(method, args, std::move(onResult), {});
}

void RtmpCommandConnection::callWithFault(const QString& method, const QVariantList& args,
                                          ResultCallback onResult, FaultCallback onFault) {
    rtmp::NetConnection::ResultCallback cb;
    // An empty callback stays empty instead of being wrapped: a wrapper would look callable and
    // then throw std::bad_function_call when the reply came.
    if (onResult)
        cb = [onResult = std::move(onResult)](const amf::Value& result) {
            onResult(result.toVariant());
        };
    rtmp::NetConnection::FaultCallback fault;
    if (onFault)
        fault = [onFault = std::move(onFault)](const rtmp::NetStatus& status) {
            onFault(status.description);
        };
    m_nc->call(method, toValues(args), std::move(cb), std::move(fault));
}

bool RtmpCommandConnection::decodeResult(QByteArrayView bytes, const RecordList& records, QVariant& out) {
    // The direct path needs both the 0x11 marker and a schema. The marker byte is cut off, so the
    // AMF3 reader starts at the value itself. A reply without the marker, or a call without a
    // schema, goes through the general AMF0 reader.
    if (!bytes.isEmpty() && bytes.front() == 0x11 && records.schema)
        return amf::decodeAmf3Reply(bytes.sliced(1), records.listName, *records.schema, out);
    amf::Amf0Reader r(bytes);
    amf::Value v;
    if (!r.read(v))
        return false;
    out = v.toVariant();
    return true;
}

void RtmpCommandConnection::callForRecords(const QString& method, const QVariantList& args,
                                           const RecordList& records, ResultCallback onResult,
                                           FaultCallback onFault) {
    rtmp::NetConnection::RawResultCallback raw;
    // The record description is captured by value, since the reply arrives after this call has
    // returned and the caller's reference may be gone.
    if (onResult)
        raw = [records, onResult = std::move(onResult)](QByteArrayView bytes) {
            QVariant out;
            if (!decodeResult(bytes, records, out)) {
                // Neither the result callback nor the fault callback runs for such a reply; the
                // log line is the one trace of it.
                qCWarning(lcRtmpCommandConnection) << "undecodable result ignored";
                return;
            }
            onResult(out);
        };
    rtmp::NetConnection::FaultCallback fault;
    if (onFault)
        fault = [onFault = std::move(onFault)](const rtmp::NetStatus& status) {
            onFault(status.description);
        };
    m_nc->callRaw(method, toValues(args), std::move(raw), std::move(fault));
}

void RtmpCommandConnection::registerMethod(const QString& name, MethodHandler handler) {
    // The server is answered with undefined in each case, as the handler's type leaves nothing to
    // send back. An empty handler is accepted and simply ignores the call.
    m_nc->registerMethod(name, [handler = std::move(handler)](const amf::ValueList& args) {
        if (handler)
            handler(toVariants(args));
        return amf::Value::undefined();
    });
}

void RtmpCommandConnection::openEventChannel(const QString& name, bool persistent, ChannelClient client) {
    // A connection has one channel at a time, so opening another retires the previous one.
    // Deleting it later allows this method to be called from a handler of that same channel.
    if (m_channel)
        m_channel->deleteLater();
    m_channel = new rtmp::SharedObject(name, persistent, m_nc, this);
    // The client is installed before connect(), so that messages arriving as soon as the channel
    // opens already have a receiver.
    m_channel->setClient([client = std::move(client)](const QString& method, const amf::ValueList& args) {
        if (client)
            client(method, toVariants(args));
    });
    m_channel->connect();
}

void RtmpCommandConnection::close() {
    m_nc->close();
}

} // namespace brivo
