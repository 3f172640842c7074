/*
 * Carries an application's answers back to the ServerConnection and supplies the decisions for an
 * application that overrides nothing. Copies of a responder share one m_answered flag, so an
 * answer through one copy turns later answers through the others into no-ops. The connection is
 * held by QPointer, so an answer that comes after its deletion is dropped. By default everything
 * is allowed except calls, which get an error, and client sends on shared objects.
 */
#include "ServerApplication.h"

#include "ServerConnection.h"

namespace brivo::rtmp {

// Each construction makes a new flag, so only copies know of each other's answer; a second
// responder built for the same transaction would answer again.
ConnectResponder::ConnectResponder(ServerConnection* connection, double transactionId)
    : m_connection(connection)
    , m_txn(transactionId)
    , m_answered(QSharedPointer<bool>::create(false)) {}

bool ConnectResponder::isAnswered() const {
    // A default-constructed responder has no flag and counts as answered, which keeps the other
    // methods from dereferencing null.
    return !m_answered || *m_answered;
}

void ConnectResponder::accept(const amf::Value& info) {
    if (isAnswered())
        return;
    *m_answered = true;
    // The flag is already set here, so a nested answer during answerConnect has no effect.
    if (m_connection)
        m_connection->answerConnect(m_txn, true, info);
}

void ConnectResponder::reject(const amf::Value& info) {
    if (isAnswered())
        return;
    *m_answered = true;
    if (m_connection)
        m_connection->answerConnect(m_txn, false, info);
}

CallResponder::CallResponder(ServerConnection* connection, double transactionId)
    : m_connection(connection)
    , m_txn(transactionId)
    , m_answered(QSharedPointer<bool>::create(false)) {}

bool CallResponder::isAnswered() const {
    return !m_answered || *m_answered;
}

void CallResponder::result(const amf::Value& value) {
    if (isAnswered())
        return;
    *m_answered = true;
    // With transaction id 0 nothing is sent, yet the responder still counts as answered.
    if (m_connection && m_txn != 0)
        m_connection->answerCall(m_txn, true, value);
}

void CallResponder::error(const QString& description, const amf::Value& info) {
    if (isAnswered())
        return;
    *m_answered = true;
    if (!m_connection || m_txn == 0)
        return;
    // An info that is not a map is replaced by an empty object. Only missing members are filled
    // in, so an info with just code "X" keeps it and gains level "error" and the description
    // argument, while a description of its own wins over the argument.
    amf::Value i = info.isMap() ? info : amf::Value::object();
    if (!i.hasMember(QStringLiteral("level")))
        i.setMember(QStringLiteral("level"), amf::Value::string(QStringLiteral("error")));
    if (!i.hasMember(QStringLiteral("code")))
        i.setMember(QStringLiteral("code"), amf::Value::string(QStringLiteral("NetConnection.Call.Failed")));
    if (!i.hasMember(QStringLiteral("description")))
        i.setMember(QStringLiteral("description"), amf::Value::string(description));
    m_connection->answerCall(m_txn, false, i);
}

void ServerApplication::onConnect(ServerConnection* connection, const ConnectRequest& request,
                                  ConnectResponder responder) {
    Q_UNUSED(connection);
    Q_UNUSED(request);
    // Answers before returning; an override may instead keep a copy of the responder and answer
    // later.
    responder.accept();
}

void ServerApplication::onCall(ServerConnection* connection, const QString& method,
                               const amf::ValueList& args, CallResponder responder) {
    Q_UNUSED(connection);
    Q_UNUSED(args);
    responder.error(QStringLiteral("Method not found (%1).").arg(method));
}

bool ServerApplication::allowPublish(ServerConnection* connection, const QString& name) {
    Q_UNUSED(connection);
    Q_UNUSED(name);
    return true;
}

bool ServerApplication::allowPlay(ServerConnection* connection, const QString& name) {
    Q_UNUSED(connection);
    Q_UNUSED(name);
    return true;
}

MediaKinds ServerApplication::publishedMedia(ServerConnection* publisher, const QString& name) {
    Q_UNUSED(publisher);
    Q_UNUSED(name);
    // The empty braces take the member defaults of MediaKinds, so this means both audio and video,
    // not neither.
    return {};
}

bool ServerApplication::allowPlayVideo(ServerConnection* connection, const QString& name) {
    Q_UNUSED(connection);
    Q_UNUSED(name);
    return true;
}

bool ServerApplication::allowSharedObject(ServerConnection* connection, const QString& name,
                                          bool persistent) {
    Q_UNUSED(connection);
    Q_UNUSED(name);
    Q_UNUSED(persistent);
    return true;
}

bool ServerApplication::allowSharedObjectWrite(ServerConnection* connection, const QString& name,
                                               const QString& key) {
    Q_UNUSED(connection);
    Q_UNUSED(name);
    Q_UNUSED(key);
    return true;
}

bool ServerApplication::allowSharedObjectSend(ServerConnection* connection, const QString& name,
                                              const QString& method) {
    Q_UNUSED(connection);
    Q_UNUSED(name);
    Q_UNUSED(method);
    return false;
}

} // namespace brivo::rtmp
