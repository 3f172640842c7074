#pragma once

#include "NetStatus.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>

namespace brivo::rtmp {

class NetConnection;
struct SharedObjectMessage;

/// Client side of a remote shared object. connect() sends Use (held until the connection is
/// up); the server's Change/Remove/Clear events keep data(); its "send message" events call the
/// client handler with the method name and arguments.
class SharedObject : public QObject {
    Q_OBJECT
public:
    using ClientHandler = std::function<void(const QString& method, const amf::ValueList& args)>;

    SharedObject(const QString& name, bool persistent, NetConnection* connection, QObject* parent = nullptr);
    ~SharedObject() override;

    QString name() const { return m_name; }
    bool isPersistent() const { return m_persistent; }
    /// Subscribes over the connection.
    void connect();
    /// Releases the subscription; data stays readable.
    void close();
    bool isConnected() const { return m_used; }
    bool isSynced() const { return m_synced; }

    const QMap<QString, amf::Value>& data() const { return m_data; }
    /// Asks the server to change a slot (null removes it); applied locally at once.
    void setProperty(const QString& name, const amf::Value& value);
    /// Asks the server to pass a "send message" to every subscriber.
    void send(const QString& method, const amf::ValueList& args);
    void setClient(ClientHandler handler) { m_client = std::move(handler); }

signals:
    /// After each server update (the first one is the initial slot set).
    void synced();
    void dataChanged(const QString& name);
    /// Status events of the server (key "SharedObject.*", level).
    void netStatus(const brivo::rtmp::NetStatus& status);

private:
    friend class NetConnection;
    void onMessage(const SharedObjectMessage& m);
    void onConnectionUp();
    void onConnectionDown();
    void sendEvents(const SharedObjectMessage& m);

    QString m_name;
    bool m_persistent;
    QPointer<NetConnection> m_connection;
    QMap<QString, amf::Value> m_data;
    ClientHandler m_client;
    quint32 m_version = 0;
    bool m_wanted = false; ///< connect() asked for and not closed
    bool m_used = false;   ///< Use sent on the current connection
    bool m_synced = false;
};

} // namespace brivo::rtmp
