#pragma once

#include "ServerConnection.h"
#include "SharedObjectMessage.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>

namespace brivo::rtmp {

class RtmpServer;

/// Remote shared objects hosted by the server, by name. Persistent ones live as long as the
/// server (in memory); transient ones go with their last subscriber.
class SharedObjectHost : public QObject {
    Q_OBJECT
public:
    explicit SharedObjectHost(RtmpServer* server);
    ~SharedObjectHost() override;

    bool exists(const QString& name) const;
    QMap<QString, amf::Value> data(const QString& name) const;
    /// Server-side change of a slot (null removes it), announced to every subscriber.
    void setProperty(const QString& name, const QString& key, const amf::Value& value);
    /// "send message" to one subscriber, or to all when toOnly is null.
    void sendMessage(const QString& name, const QString& method, const amf::ValueList& args,
                     ServerConnection* toOnly = nullptr);
    QList<ServerConnection*> subscribers(const QString& name) const;

    /// Bounds on what clients may store.
    static constexpr int MaxSlots = 1024;
    static constexpr qsizetype MaxDataBytes = 1 << 20;   ///< per object
    static constexpr qsizetype MaxTotalBytes = 64 << 20; ///< all objects together
    static constexpr int MaxObjects = 1000;

signals:
    void subscribed(const QString& name, brivo::rtmp::ServerConnection* connection);
    void changed(const QString& name, const QString& key);

private:
    friend class ServerConnection;
    struct Object {
        QString name;
        bool persistent = false;
        quint32 version = 1;
        QMap<QString, amf::Value> data;
        QHash<QString, qsizetype> sizes; ///< encoded size per slot
        qsizetype totalSize = 0;
        QList<QPointer<ServerConnection>> subscribers;
    };

    void onMessage(ServerConnection* from, const SharedObjectMessage& m);
    void removeConnection(ServerConnection* c);
    void sendTo(ServerConnection* c, const Object& o, const QList<SharedObjectEvent>& events);
    void applyChange(Object& o, const QString& key, const amf::Value& value, ServerConnection* owner);
    void dropIfUnused(const QString& name);

    RtmpServer* m_server;
    QHash<QString, Object> m_objects;
    qsizetype m_totalBytes = 0;
};

} // namespace brivo::rtmp
