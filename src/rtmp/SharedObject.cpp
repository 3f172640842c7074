/*
 * Mirrors a named set of slots held by a server and exchanges events about it over a
 * NetConnection. connect() records the wish in m_wanted, and onConnectionUp() sends Use as soon as
 * the connection allows it. onConnectionDown() clears m_used but not m_wanted, so the next
 * connection subscribes again. While m_used is set, local changes go out as requests and
 * onMessage() applies what the server sends to m_data.
 */
#include "SharedObject.h"

#include "NetConnection.h"
#include "RtmpLog.h"
#include "SharedObjectMessage.h"

namespace brivo::rtmp {

SharedObject::SharedObject(const QString& name, bool persistent, NetConnection* connection, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_persistent(persistent)
    , m_connection(connection) {
    if (m_connection) {
        m_connection->attachSharedObject(this);
        QObject::connect(m_connection, &NetConnection::connectedInternal, this,
                         &SharedObject::onConnectionUp);
    }
}

SharedObject::~SharedObject() {
    // Release has to go out before the object is detached from its connection.
    close();
    if (m_connection)
        m_connection->detachSharedObject(this);
}

void SharedObject::sendEvents(const SharedObjectMessage& m) {
    if (m_connection)
        m_connection->sendSharedObject(m);
}

void SharedObject::connect() {
    m_wanted = true;
    if (m_connection && m_connection->isConnected())
        onConnectionUp();
}

void SharedObject::onConnectionUp() {
    // Reached from both connect() and the connection's signal; m_used stops a second Use on the
    // same connection.
    if (!m_wanted || m_used || !m_connection || !m_connection->isConnected())
        return;
    m_used = true;
    SharedObjectMessage m{m_name, 0, m_persistent, {SharedObjectEvent{SoEvent::Use, {}, {}, {}, {}}}};
    sendEvents(m);
}

void SharedObject::onConnectionDown() {
    m_used = false;
    m_synced = false;
}

void SharedObject::close() {
    // Release is sent only if Use was, but the flags are reset in any case, which also cancels a
    // connect() still waiting.
    if (m_used) {
        SharedObjectMessage m{
            m_name, m_version, m_persistent, {SharedObjectEvent{SoEvent::Release, {}, {}, {}, {}}}};
        sendEvents(m);
    }
    m_wanted = false;
    m_used = false;
    m_synced = false;
}

void SharedObject::setProperty(const QString& name, const amf::Value& value) {
    const bool remove = value.isNullOrUndefined();
    if (remove)
        m_data.remove(name);
    else
        m_data.insert(name, value);
    // Without a subscription the change stays local, and the Clear event that a server sends on
    // subscribing will wipe it.
    if (m_used) {
        SharedObjectEvent e;
        e.type = remove ? SoEvent::RequestRemove : SoEvent::RequestChange;
        e.key = name;
        e.value = value;
        sendEvents(SharedObjectMessage{m_name, m_version, m_persistent, {e}});
    }
    emit dataChanged(name);
}

void SharedObject::send(const QString& method, const amf::ValueList& args) {
    if (!m_used)
        return;
    SharedObjectEvent e;
    e.type = SoEvent::SendMessage;
    e.method = method;
    e.args = args;
    sendEvents(SharedObjectMessage{m_name, m_version, m_persistent, {e}});
}

void SharedObject::onMessage(const SharedObjectMessage& m) {
    if (!m_used)
        return;
    m_version = m.version;
    // Slots and the client handler may delete this object, so it is checked through a guarded
    // pointer after they run.
    QPointer<SharedObject> self(this);
    bool update = false;
    for (const SharedObjectEvent& e : m.events) {
        switch (e.type) {
        case SoEvent::UseSuccess:
            update = true;
            break;
        case SoEvent::Clear: {
            update = true;
            // The keys are copied first, so the map is already empty when the slots hear of each
            // lost key.
            const QStringList keys = m_data.keys();
            m_data.clear();
            for (const QString& k : keys) {
                emit dataChanged(k);
                if (!self)
                    return;
            }
            break;
        }
        case SoEvent::Change:
            update = true;
            m_data.insert(e.key, e.value);
            emit dataChanged(e.key);
            break;
        case SoEvent::Remove:
            update = true;
            // A slot removed through setProperty() is already gone here, so its echo raises no
            // second dataChanged.
            if (m_data.remove(e.key))
                emit dataChanged(e.key);
            break;
        // Confirms a change that setProperty() has already applied and announced.
        case SoEvent::Success:
            break;
        case SoEvent::SendMessage:
            if (m_client)
                m_client(e.method, e.args);
            else
                qCDebug(lcRtmpSharedObject) << m_name << "has no client for" << e.method;
            break;
        case SoEvent::Status:
            emit netStatus(NetStatus::make(e.value.toString(), e.key));
            break;
        default:
            qCDebug(lcRtmpSharedObject) << m_name << "ignores event" << e.type;
            break;
        }
        // If a handler closed or deleted the object, the remaining events are dropped and synced
        // is not emitted.
        if (!self || !m_used)
            return;
    }
    // One signal for the whole message: UseSuccess, Clear and two Changes give two dataChanged for
    // the new slots but a single synced.
    if (update) {
        m_synced = true;
        emit synced();
    }
}

} // namespace brivo::rtmp
