#pragma once

#include "PeerProcess.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

namespace brivo::rtmp {
class NetConnection;
}

namespace brivo::bench {

/// brivo-server as a relay contender: its own process (so that its CPU time is its own) on a
/// fresh data folder, and guests logged in over NetConnection whose tokens the media tools pass
/// as their first connection argument. The guests' connections stay open and ping like the client,
/// because a session ends with the connection that logged in.
class AppServer {
public:
    AppServer();
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    /// Starts the server in dataDir and logs in `guests` guests; false with *error. With a
    /// certificate and key it serves RTMPS too (see tlsAppUrl()).
    bool start(const QString& program, const QString& dataDir, int guests, QString* error,
               const QString& certFile = {}, const QString& keyFile = {});
    void stop();

    qint64 pid() const { return m_process.pid(); }
    /// rtmp://127.0.0.1:PORT/brivo
    QString appUrl() const;
    /// rtmps://127.0.0.1:PORT/brivo (empty without a certificate)
    QString tlsAppUrl() const;
    /// A fresh stream name of the near-id form for the publisher's next publication.
    QString newStreamName();
    /// Further options for the server, such as `--limit ioThreads=0`; before start().
    void setExtraArgs(const QStringList& args) { m_extraArgs = args; }
    /// Guest i's logged-in connection, which stays in the startup room.
    rtmp::NetConnection* connection(int i) const { return m_logins.at(size_t(i)).get(); }
    /// Access token of guest i (0 is the publisher).
    QString token(int i) const { return m_tokens.value(i); }
    /// A stream name the publisher owns: the near-id form, claimed by its first publication.
    QString streamName() const { return m_streamName; }
    /// Waits until the server has taken the publication of name.
    bool waitForPublisher(const QString& name, int timeoutMs);
    /// text with every access token masked, for messages that quote command lines.
    QString redact(QString text) const;
    std::string describe() { return redact(QString::fromStdString(m_process.describe())).toStdString(); }

private:
    void enterStartupRoom(rtmp::NetConnection* nc, int i);

    interop::PeerProcess m_process{QStringLiteral("brivo-server")};
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    std::vector<std::unique_ptr<rtmp::NetConnection>> m_logins;
    QList<QString> m_tokens;
    int m_answered = 0;
    QString m_refusal; ///< first login failure
    QString m_streamName;
    QTimer m_ping;
    QStringList m_extraArgs;
};

} // namespace brivo::bench
