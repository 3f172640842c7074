#pragma once

#include "rtmp/ServerApplication.h"
#include "server/ChatCore.h"
#include "server/web/WebAuth.h"

#include <QHash>
#include <QPointer>

namespace brivo::rtmp {
class RtmpServer;
}

namespace brivo::server {

/// The RTMP application "brivo": hands connects, calls and disconnects to the ChatCore, delivers
/// its events through the shared object "brivo", and guards publishing and playing.
class ChatApplication : public rtmp::ServerApplication,
                        public EventSink,
                        public ConnectionControl,
                        public MediaControl,
                        public WebAuth {
public:
    ChatApplication(ChatStore& store, const QString& dataDir, const ServerLimits& limits = {});
    ~ChatApplication() override;

    /// The server whose connections and shared objects carry the application (set once, before listen).
    void attach(rtmp::RtmpServer* server);
    ChatCore& core() { return m_core; }

    // rtmp::ServerApplication
    void onConnect(rtmp::ServerConnection* connection, const rtmp::ConnectRequest& request,
                   rtmp::ConnectResponder responder) override;
    void onCall(rtmp::ServerConnection* connection, const QString& method, const amf::ValueList& args,
                rtmp::CallResponder responder) override;
    void onDisconnect(rtmp::ServerConnection* connection) override;
    void onDataReceived(rtmp::ServerConnection* connection) override;
    bool allowPublish(rtmp::ServerConnection* connection, const QString& name) override;
    bool allowPlay(rtmp::ServerConnection* connection, const QString& name) override;
    rtmp::MediaKinds publishedMedia(rtmp::ServerConnection* publisher, const QString& name) override;
    bool allowPlayVideo(rtmp::ServerConnection* connection, const QString& name) override;
    bool allowSharedObject(rtmp::ServerConnection* connection, const QString& name, bool persistent) override;
    bool allowSharedObjectWrite(rtmp::ServerConnection* connection, const QString& name,
                                const QString& key) override;
    bool allowSharedObjectSend(rtmp::ServerConnection* connection, const QString& name,
                               const QString& method) override;

    // EventSink, ConnectionControl, WebAuth
    void deliverEvent(const QList<quint64>& connectionIds, const amf::Value& record) override;
    void closeConnection(quint64 connectionId) override;
    std::optional<Id> userIdForToken(const QString& token) override;
    // MediaControl
    void mediaRulesChanged(const QSet<Id>& users, bool all) override;
    void sessionEnding(const Session& session) override;
    void unpublishUser(Id userId, const QString& reason) override;

private:
    /// The session a connection acts for: its own, or the one whose token it connected with.
    const Session* userOf(rtmp::ServerConnection* connection);
    /// The session publishing the name, when it is published.
    const Session* publisherOf(const QString& name);

    ChatStore& m_store;
    QString m_dataDir;
    ChatCore m_core;
    rtmp::RtmpServer* m_server = nullptr;
    /// Connections that use the shared object "brivo", by id.
    QHash<quint64, QPointer<rtmp::ServerConnection>> m_subscribed;
    /// media connection -> the access token it gave: it acts for that session only, and closes with it
    QHash<quint64, QString> m_mediaSessions;
};

} // namespace brivo::server
