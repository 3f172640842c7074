#pragma once

#include "NetStatus.h"
#include "RtmpUrl.h"
#include "Session.h"
#include "Transport.h"

#include "amf/AmfValue.h"

#include <QByteArrayView>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace brivo::rtmp {

class NetStream;
class SharedObject;
struct SharedObjectMessage;

/// Client connection to an RTMP application. Status reports (netStatus) carry exactly these codes:
/// "NetConnection.Connect.Success"; "NetConnection.Connect.Failed" (socket, TLS, handshake or
/// connect failed before success; a refused certificate is described in words for the user); the server's
/// rejection code (normally "NetConnection.Connect.Rejected"), always followed by
/// "NetConnection.Connect.Closed" when the socket goes; "NetConnection.Connect.Closed" when an established
/// (or rejected) connection ends, also after close(); "NetConnection.Call.Failed" for an `_error` reply or a
/// call that cannot be delivered.
class NetConnection : public QObject {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const amf::Value& result)>;
    /// The result's bytes, undecoded: the first argument of `_result` (AMF0, or 0x11 + AMF3)
    /// and whatever follows it.
    using RawResultCallback = std::function<void(QByteArrayView result)>;
    using FaultCallback = std::function<void(const NetStatus& status)>;
    using MethodHandler = std::function<amf::Value(const amf::ValueList& args)>;
    enum class State { Idle, Connecting, Connected, Rejected, Closed };

    explicit NetConnection(QObject* parent = nullptr);
    ~NetConnection() override;

    /// Encoding asked for in connect and used for our commands; default Amf3.
    void setObjectEncoding(amf::Encoding encoding) { m_encoding = encoding; }
    amf::Encoding objectEncoding() const { return m_encoding; }
    void setConfig(const SessionConfig& config) { m_config = config; }
    /// TLS settings for rtmps:// addresses (the authorities to trust); default: the
    /// application's default configuration, TLS 1.2 or later, the peer verified.
    void setTlsConfiguration(const QSslConfiguration& tls) {
        m_tls = tls;
        m_tlsSet = true;
    }

    /// Opens the connection; connectionArgs follow the command object of "connect".
    void connectTo(const QString& url, const amf::ValueList& connectionArgs = {});
    bool isConnected() const { return m_state == State::Connected; }
    State state() const { return m_state; }
    /// The address given to connectTo.
    QString uri() const { return m_uri; }

    /// Calls a server method; args follow the null command object. Calls made while connecting
    /// are sent once connected. An `_error` reply calls onFault (when given) with the reply's
    /// status and reports Call.Failed.
    void call(const QString& method, const amf::ValueList& args, ResultCallback onResult = {},
              FaultCallback onFault = {});
    /// As call(), for a caller that decodes the result itself (large replies read straight into
    /// its own records). A result that comes as the command object alone, or after an AVM+ switch
    /// that could share reference tables with it, is encoded anew for onResult.
    void callRaw(const QString& method, const amf::ValueList& args, RawResultCallback onResult,
                 FaultCallback onFault = {});
    /// A method the server may invoke; its return value is sent only when the server's
    /// transaction id asks for an answer.
    void registerMethod(const QString& name, MethodHandler handler);
    void close();

    /// Bytes queued for the socket and not yet written (publishers may drop media above a bound).
    qint64 bytesToWrite() const { return m_session ? m_session->pendingWriteBytes() : 0; }
    /// Calls awaiting their result (for tests and diagnostics).
    int pendingCallCount() const { return static_cast<int>(m_pending.size()); }

signals:
    void netStatus(const brivo::rtmp::NetStatus& status);
    /// Internal hand-off to the streams and shared objects of this connection.
    void connectedInternal();
    void closedInternal();

private:
    friend class NetStream;
    friend class SharedObject;

    struct PendingCall {
        QString method;
        amf::ValueList args;
        ResultCallback callback;
        quint32 streamId = 0;
        FaultCallback fault;
        RawResultCallback raw;
    };

    void onSocketConnected();
    void onSocketError();
    void onSslErrors(const QList<QSslError>& errors);
    void onEstablished();
    void onMessage(const Message& m);
    void onSessionClosed(const QString& reason);
    void handleCommand(const Message& m, const Command& c);
    /// A `_result` for a raw call, handed over undecoded; false when the message is anything else.
    bool takeRawResult(const Message& m);
    void handleConnectReply(const Command& c);
    void handleServerCall(const Command& c, quint32 streamId);
    void enqueue(PendingCall call);
    void sendCall(PendingCall call);
    void failQueued();
    void report(const NetStatus& status);
    void reportLater(const NetStatus& status);
    void teardown();

    // For NetStream / SharedObject.
    void sendCommandOnStream(quint32 streamId, const Command& c);
    void sendMessage(const Message& m);
    void callInternal(const QString& method, const amf::ValueList& args, ResultCallback onResult);
    void attachStream(quint32 streamId, NetStream* stream);
    void detachStream(quint32 streamId);
    void attachSharedObject(SharedObject* so);
    void detachSharedObject(SharedObject* so);
    void sendSharedObject(const SharedObjectMessage& so);

    amf::Encoding m_encoding = amf::Encoding::Amf3;
    SessionConfig m_config;
    State m_state = State::Idle;
    QString m_uri;
    RtmpUrl m_url;
    amf::ValueList m_connectArgs;
    QPointer<QTcpSocket> m_socket;
    QSslConfiguration m_tls;
    bool m_tlsSet = false;
    QString m_tlsFailure; ///< why the server's certificate was refused, in words
    bool m_tcpUp = false; ///< the TCP connection of an rtmps address is up (TLS may not be)
    QPointer<Session> m_session;
    QTimer m_connectTimer;
    double m_nextTxn = 2;
    QHash<double, PendingCall> m_pending;
    QList<PendingCall> m_queued;
    QHash<QString, MethodHandler> m_methods;
    QHash<quint32, QPointer<NetStream>> m_streams;
    QList<QPointer<SharedObject>> m_sharedObjects;
    quint64 m_generation = 0;
};

} // namespace brivo::rtmp
