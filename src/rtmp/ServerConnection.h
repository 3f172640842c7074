#pragma once

#include "ServerApplication.h"
#include "SessionLink.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace brivo::rtmp {

class IoThread;
class RtmpServer;

/// One peer of the server role.
class ServerConnection : public QObject {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const amf::Value& result)>;
    enum class State { Handshaking, AwaitingConnect, Connecting, Connected, Closed };

    ~ServerConnection() override;

    quint64 id() const { return m_id; }
    QHostAddress peerAddress() const { return m_peerAddress; }
    quint16 peerPort() const { return m_peerPort; }
    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }
    /// The connect request (valid once connect arrived).
    const ConnectRequest& request() const { return m_request; }
    amf::Encoding objectEncoding() const { return m_request.objectEncoding; }
    RtmpServer* server() const { return m_server; }
    /// Whether the connection came in over TLS (RTMPS).
    bool isSecure() const { return m_secure; }

    /// Invokes a client method; with a callback a reply is asked for (txn > 0), otherwise txn 0.
    void invoke(const QString& method, const amf::ValueList& args, ResultCallback onResult = {});
    /// onStatus on a stream (0 for the connection).
    void sendStatus(quint32 streamId, const QString& level, const QString& code, const QString& description,
                    const amf::MemberList& extra = {});
    void close();

    // Used by the relay and the shared-object host.
    void sendMessage(const Message& m);
    void sendUserControl(quint16 event, quint32 value);
    qint64 pendingWriteBytes() const;

signals:
    void closed();

private:
    friend class RtmpServer;
    friend class ConnectResponder;
    friend class CallResponder;

    ServerConnection(RtmpServer* server, quint64 id, qintptr descriptor, const QHostAddress& address,
                     quint16 port, IoThread* io, const SessionConfig& config, const Transport& transport);
    void start();
    void onMessage(const Message& m);
    void onCommand(const Message& m, const Command& c);
    void onConnectCommand(const Command& c);
    void onStreamCommand(const Message& m, const Command& c);
    void onSessionClosed(const QString& reason);
    void answerConnect(double txn, bool accept, const amf::Value& info);
    void answerCall(double txn, bool ok, const amf::Value& value);
    void sendCommand(const Command& c, quint32 streamId = 0);
    void onKeepAlive();

    RtmpServer* m_server;
    quint64 m_id;
    SessionLink* m_session;
    QHostAddress m_peerAddress;
    quint16 m_peerPort = 0;
    bool m_secure = false;
    State m_state = State::Handshaking;
    ConnectRequest m_request;
    double m_nextTxn = 1;
    QHash<double, ResultCallback> m_pending;
    QList<quint32> m_streams; ///< ids handed out by createStream
    quint32 m_nextStreamId = 1;
    bool m_wasConnected = false;
    QTimer m_keepAlive;
    quint64 m_lastSeen = 0;
    int m_silentTicks = 0;
    QString m_refusal; ///< set when the server refuses this connection: the connect is rejected with it
};

} // namespace brivo::rtmp
