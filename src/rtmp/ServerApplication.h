#pragma once

#include "amf/AmfValue.h"

#include <QPointer>
#include <QSharedPointer>
#include <QString>

namespace brivo::rtmp {

class ServerConnection;

/// The media of one publication.
struct MediaKinds {
    bool audio = true;
    bool video = true;
    bool any() const { return audio || video; }
};

/// What a client sent in "connect".
struct ConnectRequest {
    QString app; ///< "app" of the command object, query string removed
    QString tcUrl;
    amf::Encoding objectEncoding = amf::Encoding::Amf0;
    amf::Value commandObject;
    amf::ValueList args; ///< connection arguments after the command object
};

/// Answers one connect, now or later; only the first answer counts.
class ConnectResponder {
public:
    ConnectResponder() = default;
    ConnectResponder(ServerConnection* connection, double transactionId);
    /// Sends `_result` with the standard success info; extra members of info are merged in.
    void accept(const amf::Value& info = {});
    /// Sends `_error` ("NetConnection.Connect.Rejected" unless info has a code) and closes.
    void reject(const amf::Value& info = {});
    bool isAnswered() const;

private:
    QPointer<ServerConnection> m_connection;
    double m_txn = 0;
    QSharedPointer<bool> m_answered;
};

/// Answers one call, now or later; does nothing when the client asked for no reply (txn 0).
class CallResponder {
public:
    CallResponder() = default;
    CallResponder(ServerConnection* connection, double transactionId);
    void result(const amf::Value& value = amf::Value::null());
    /// `_error` with an info object: level "error", code "NetConnection.Call.Failed" unless given.
    void error(const QString& description, const amf::Value& info = {});
    bool wantsReply() const { return m_txn != 0; }
    bool isAnswered() const;

private:
    QPointer<ServerConnection> m_connection;
    double m_txn = 0;
    QSharedPointer<bool> m_answered;
};

/// The application behind an RtmpServer. All calls run on the server's thread.
class ServerApplication {
public:
    virtual ~ServerApplication() = default;
    /// Default: accept.
    virtual void onConnect(ServerConnection* connection, const ConnectRequest& request,
                           ConnectResponder responder);
    /// Default: `_error` "NetConnection.Call.Failed" (method not found).
    virtual void onCall(ServerConnection* connection, const QString& method, const amf::ValueList& args,
                        CallResponder responder);
    /// The connection went (after a successful connect only).
    virtual void onDisconnect(ServerConnection* connection) { Q_UNUSED(connection); }
    /// Bytes arrived on a connected connection (any message, a ping too): it is alive.
    virtual void onDataReceived(ServerConnection* connection) { Q_UNUSED(connection); }
    virtual bool allowPublish(ServerConnection* connection, const QString& name);
    virtual bool allowPlay(ServerConnection* connection, const QString& name);
    /// Which media of a publication are relayed (asked at its start and at every
    /// StreamRelay::recheck); with neither the publication is refused or ended. Default: both.
    virtual MediaKinds publishedMedia(ServerConnection* publisher, const QString& name);
    /// Whether a player that may play the name also gets its video (else audio only). Default: yes.
    virtual bool allowPlayVideo(ServerConnection* connection, const QString& name);
    /// Use of a shared object (creates it when missing). Default: allowed.
    virtual bool allowSharedObject(ServerConnection* connection, const QString& name, bool persistent);
    /// A client's change or removal of a slot. Default: allowed.
    virtual bool allowSharedObjectWrite(ServerConnection* connection, const QString& name,
                                        const QString& key);
    /// A client's "send message" relayed to all subscribers. Default: refused, so clients cannot
    /// invoke client methods on each other in the server's name.
    virtual bool allowSharedObjectSend(ServerConnection* connection, const QString& name,
                                       const QString& method);
};

} // namespace brivo::rtmp
