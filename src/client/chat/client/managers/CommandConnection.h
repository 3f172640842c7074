#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace brivo::rtmp {
class NetConnection;
}
namespace brivo::amf {
class RecordSchema;
}

namespace brivo {

/// What the connection owner needs of an RTMP client connection, in the client's value trees
/// (QVariant, see VariantUtil). RtmpCommandConnection implements it on the RTMP library; tests
/// may implement it without sockets.
class CommandConnection : public QObject {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QVariant& result)>;
    /// A refusal of the server (`_error`), with the reply's description.
    using FaultCallback = std::function<void(const QString& description)>;
    /// A method the server invokes; it is answered with nothing.
    using MethodHandler = std::function<void(const QVariantList& args)>;
    /// Client of the event channel: the server's "send message" events (method and arguments).
    using ChannelClient = std::function<void(const QString& method, const QVariantList& args)>;

    using QObject::QObject;

    virtual void connectTo(const QString& url) = 0;
    virtual bool isConnected() const = 0;
    /// Sends `method` followed by `args` (none at all for an empty list). Calls made while
    /// connecting are held and sent once connected. A refused call calls nothing.
    virtual void call(const QString& method, const QVariantList& args, ResultCallback onResult) = 0;
    /// As call(), and a refusal calls onFault with the server's words.
    virtual void callWithFault(const QString& method, const QVariantList& args, ResultCallback onResult,
                               FaultCallback onFault) {
        Q_UNUSED(onFault);
        call(method, args, std::move(onResult));
    }
    /// A result object whose member `listName` lists records of `schema`: those records may come
    /// as amf::FlatRecord read straight from the reply's bytes, not as maps.
    struct RecordList {
        QString listName;
        const amf::RecordSchema* schema = nullptr;
    };
    /// As callWithFault() for such a result. The default gives the records as maps.
    virtual void callForRecords(const QString& method, const QVariantList& args, const RecordList& records,
                                ResultCallback onResult, FaultCallback onFault) {
        Q_UNUSED(records);
        callWithFault(method, args, std::move(onResult), std::move(onFault));
    }
    virtual void registerMethod(const QString& name, MethodHandler handler) = 0;
    /// Opens the remote shared object `name` over this connection with `client` as its client;
    /// it lives as long as this connection object.
    virtual void openEventChannel(const QString& name, bool persistent, ChannelClient client) = 0;
    virtual void close() = 0;
    /// The RTMP connection underneath (streams are created on it); null for test connections.
    virtual rtmp::NetConnection* rtmpConnection() const { return nullptr; }

signals:
    /// A status report of the connection ("NetConnection.Connect.Success", ...).
    void netStatus(const QString& code, const QString& level, const QString& description);
};

} // namespace brivo
