/*
 * Keeps the server's copy of each shared object and passes changes on to its subscribers. Client
 * events enter through onMessage(), which checks subscription, limits and the application's
 * permission before it acts; server code enters through setProperty() and sendMessage(). Both
 * kinds of change end in applyChange(), which updates the slots, the byte counts and the version
 * before it announces them. The per-slot sizes, each object's totalSize and m_totalBytes must move
 * together, because the limits are judged by them. Transient objects are dropped by dropIfUnused()
 * when a release or a lost connection leaves them without subscribers.
 */
#include "SharedObjectHost.h"

#include "RtmpLog.h"
#include "RtmpServer.h"
#include "ServerConnection.h"

#include "amf/Amf0.h"

namespace brivo::rtmp {

namespace {

SharedObjectEvent soEvent(quint8 type, const QString& key = {}, const amf::Value& value = {}) {
    SharedObjectEvent e;
    e.type = type;
    e.key = key;
    e.value = value;
    return e;
}

// The code travels as the event's key and the level as its value, which is how SharedObject reads
// a Status.
SharedObjectEvent status(const QString& code, const QString& level) {
    return soEvent(SoEvent::Status, code, amf::Value::string(level));
}
} // namespace

SharedObjectHost::SharedObjectHost(RtmpServer* server)
    : QObject(server)
    , m_server(server) {}

SharedObjectHost::~SharedObjectHost() = default;

bool SharedObjectHost::exists(const QString& name) const {
    return m_objects.contains(name);
}

QMap<QString, amf::Value> SharedObjectHost::data(const QString& name) const {
    // An unknown name yields a default Object, hence an empty map.
    return m_objects.value(name).data;
}

QList<ServerConnection*> SharedObjectHost::subscribers(const QString& name) const {
    QList<ServerConnection*> out;
    const auto it = m_objects.constFind(name);
    if (it == m_objects.constEnd())
        return out;
    for (const QPointer<ServerConnection>& c : it->subscribers) {
        if (c)
            out.append(c);
    }
    return out;
}

void SharedObjectHost::sendTo(ServerConnection* c, const Object& o, const QList<SharedObjectEvent>& events) {
    // Callers pass subscriber pointers unchecked, so a connection that has been destroyed arrives
    // here as null.
    if (!c || events.isEmpty())
        return;
    const SharedObjectMessage m{o.name, o.version, o.persistent, events};
    c->sendMessage(SharedObjectCodec::encode(m, c->objectEncoding()));
}

void SharedObjectHost::onMessage(ServerConnection* from, const SharedObjectMessage& m) {
    ServerApplication* app = m_server->application();
    for (const SharedObjectEvent& e : m.events) {
        // Looked up anew for each event, because an earlier Use in the same message may have
        // inserted the object and a Release may have erased it.
        auto it = m_objects.find(m.name);
        const bool isSubscriber = it != m_objects.end() && it->subscribers.contains(from);
        switch (e.type) {
        case SoEvent::Use: {
            if (isSubscriber)
                break;
            // Serves as the sender of a refusal and, if the request is granted, as the initial
            // state of a new object.
            Object probe{m.name, m.persistent, 1, {}, {}, 0, {}};
            int mine = 0;
            for (const Object& o : std::as_const(m_objects))
                mine += o.subscribers.contains(from) ? 1 : 0;
            // The limits are checked before the application is asked. MaxObjects matters only for
            // a name that would create an object; joining an existing one is still possible when
            // the table is full.
            if (mine >= m_server->config().maxSharedObjectsPerConnection ||
                (it == m_objects.end() && m_objects.size() >= MaxObjects) ||
                !app->allowSharedObject(from, m.name, m.persistent)) {
                sendTo(from, probe,
                       {status(QStringLiteral("SharedObject.NoReadAccess"), QStringLiteral("error"))});
                break;
            }
            if (it == m_objects.end())
                it = m_objects.insert(m.name, probe);
            else if (it->persistent != m.persistent)
                qCDebug(lcRtmpSharedObject) << m.name << "used with another persistence flag";
            it->subscribers.append(from);
            // Clear comes before the slots so that a client drops whatever it held from an earlier
            // subscription. An object with two slots gives four events, sent in one message:
            // UseSuccess, Clear, Change, Change.
            QList<SharedObjectEvent> events{soEvent(SoEvent::UseSuccess), soEvent(SoEvent::Clear)};
            for (auto d = it->data.constBegin(); d != it->data.constEnd(); ++d)
                events.append(soEvent(SoEvent::Change, d.key(), d.value()));
            sendTo(from, *it, events);
            emit subscribed(m.name, from);
            break;
        }
        case SoEvent::Release:
            if (isSubscriber) {
                it->subscribers.removeAll(from);
                dropIfUnused(m.name);
            }
            break;
        case SoEvent::RequestChange:
        case SoEvent::RequestRemove:
            if (!isSubscriber)
                break;
            if (!app->allowSharedObjectWrite(from, m.name, e.key)) {
                sendTo(from, *it,
                       {status(QStringLiteral("SharedObject.NoWriteAccess"), QStringLiteral("error"))});
                break;
            }
            // RequestRemove is turned into a null value whatever it carried, and a RequestChange
            // with null also removes the slot.
            applyChange(*it, e.key, e.type == SoEvent::RequestRemove ? amf::Value::null() : e.value, from);
            break;
        case SoEvent::SendMessage:
            if (!isSubscriber)
                break;
            if (!app->allowSharedObjectSend(from, m.name, e.method)) {
                qCDebug(lcRtmpSharedObject) << "send message" << e.method << "on" << m.name << "refused";
                break;
            }
            // No single receiver is named, so the sender gets its own message back as well.
            sendMessage(m.name, e.method, e.args);
            break;
        default:
            break;
        }
    }
}

void SharedObjectHost::applyChange(Object& o, const QString& key, const amf::Value& value,
                                   ServerConnection* owner) {
    const bool remove = value.isNullOrUndefined();
    if (remove) {
        // Removing a missing slot neither raises the version nor announces anything.
        if (!o.data.contains(key))
            return;
        o.data.remove(key);
        const qsizetype freed = o.sizes.take(key);
        o.totalSize -= freed;
        m_totalBytes -= freed;
        ++o.version;
        // The client that asked for the removal gets Remove like the others; only a set is
        // answered with Success.
        for (const QPointer<ServerConnection>& c : std::as_const(o.subscribers))
            sendTo(c, o, {soEvent(SoEvent::Remove, key)});
        emit changed(o.name, key);
        return;
    }
    // Measured as AMF0 whatever encoding the subscribers use, so a value counts the same for all
    // of them.
    const qsizetype size = amf::encodeAmf0(value).size() + key.size();
    // The old size of the slot is taken out before the new one is added. With 100 bytes in the
    // object, 500 overall and a slot growing from 30 to 50, total becomes 120 and grand 520.
    const qsizetype total = o.totalSize - o.sizes.value(key) + size;
    const qsizetype grand = m_totalBytes - o.totalSize + total;
    // Nothing has been modified yet, so a refusal leaves the object as it was. Overwriting a slot
    // is allowed even when MaxSlots is reached.
    if ((!o.data.contains(key) && o.data.size() >= MaxSlots) || total > MaxDataBytes ||
        grand > MaxTotalBytes) {
        qCWarning(lcRtmpSharedObject) << o.name << "change refused: over the size bound";
        if (owner)
            sendTo(owner, o, {status(QStringLiteral("SharedObject.NoWriteAccess"), QStringLiteral("error"))});
        return;
    }
    o.data.insert(key, value);
    o.sizes.insert(key, size);
    o.totalSize = total;
    m_totalBytes = grand;
    ++o.version;
    // Iterates over a copy, so a change to the subscriber list during sending can't upset the
    // loop.
    const auto subs = o.subscribers;
    for (const QPointer<ServerConnection>& c : subs) {
        // The requester already has the value and gets only a confirmation. For a server-side
        // change owner is null, so every live subscriber gets Change.
        if (c && c == owner)
            sendTo(c, o, {soEvent(SoEvent::Success, key)});
        else
            sendTo(c, o, {soEvent(SoEvent::Change, key, value)});
    }
    emit changed(o.name, key);
}

void SharedObjectHost::setProperty(const QString& name, const QString& key, const amf::Value& value) {
    auto it = m_objects.find(name);
    if (it == m_objects.end()) {
        // A removal must not create the object it finds missing.
        if (value.isNullOrUndefined())
            return;
        // Created as persistent, since it has no subscribers yet and must outlive those that come
        // and go.
        it = m_objects.insert(name, Object{name, true, 1, {}, {}, 0, {}});
    }
    applyChange(*it, key, value, nullptr);
}

void SharedObjectHost::sendMessage(const QString& name, const QString& method, const amf::ValueList& args,
                                   ServerConnection* toOnly) {
    const auto it = m_objects.constFind(name);
    if (it == m_objects.constEnd())
        return;
    SharedObjectEvent e;
    e.type = SoEvent::SendMessage;
    e.method = method;
    e.args = args;
    const SharedObjectMessage m{it->name, it->version, it->persistent, {e}};
    // Encode once per object encoding, not once per subscriber.
    Message encoded[2];
    bool have[2] = {false, false};
    const auto subs = it->subscribers;
    for (const QPointer<ServerConnection>& c : subs) {
        if (!c || (toOnly && c != toOnly))
            continue;
        // Index 0 holds the AMF0 form and index 1 the AMF3 form, each made when the first
        // subscriber needs it.
        const int slot = c->objectEncoding() == amf::Encoding::Amf3 ? 1 : 0;
        if (!have[slot]) {
            encoded[slot] = SharedObjectCodec::encode(m, c->objectEncoding());
            have[slot] = true;
        }
        c->sendMessage(encoded[slot]);
    }
}

void SharedObjectHost::removeConnection(ServerConnection* c) {
    // Names are collected first, because dropIfUnused() erases from the hash and would invalidate
    // the iterator of the loop.
    QStringList touched;
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (it->subscribers.removeAll(c) > 0)
            touched.append(it.key());
        it->subscribers.removeAll(nullptr);
    }
    for (const QString& name : touched)
        dropIfUnused(name);
}

void SharedObjectHost::dropIfUnused(const QString& name) {
    const auto it = m_objects.find(name);
    if (it != m_objects.end() && !it->persistent && it->subscribers.isEmpty()) {
        // The object's bytes go back to the shared budget before the entry that records them is
        // erased.
        m_totalBytes -= it->totalSize;
        m_objects.erase(it);
    }
}

} // namespace brivo::rtmp
