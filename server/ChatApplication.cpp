/*
 * Joins the RTMP server to the chat core: it admits connections, passes calls on, answers who may
 * publish or play a stream, and pushes the core's events to clients. Most decisions start by
 * resolving a connection to a session through userOf(), either directly or through the access
 * token a media connection gave when it connected. attach() has to run before streams and events
 * work, since methods that push to the server do nothing while m_server is null. When rules or
 * sessions change, the running streams are asked about again or their connections are closed.
 */
#include "server/ChatApplication.h"

#include "rtmp/NetStatus.h"

#include "rtmp/LogThrottle.h"

#include <QRegularExpression>

#include "protocol/RemoteMethods.h"
#include "rtmp/RtmpServer.h"
#include "rtmp/ServerConnection.h"
#include "rtmp/SharedObjectHost.h"
#include "rtmp/StreamRelay.h"
#include "server/ServerLog.h"
#include "server/VideoAvatarRecorder.h"
#include "server/storage/ChatStore.h"

namespace brivo::server {

namespace {
// The publisher's user id follows the prefix, so user 42 records under "videoavatar42".
const QString kVideoAvatarPrefix = QStringLiteral("videoavatar");
} // namespace

ChatApplication::ChatApplication(ChatStore& store, const QString& dataDir, const ServerLimits& limits)
    : m_store(store)
    , m_dataDir(dataDir)
    , m_core(store, *this, *this, limits) {
    m_core.media().setControl(this);
}

ChatApplication::~ChatApplication() = default;

void ChatApplication::attach(rtmp::RtmpServer* server) {
    m_server = server;
    // The server is the context object, so Qt drops this connection when the server is destroyed.
    // The lambda holds this, so the application must still exist whenever the signal fires.
    QObject::connect(server->sharedObjects(), &rtmp::SharedObjectHost::subscribed, server,
                     [this](const QString& name, rtmp::ServerConnection* c) {
                         if (name == QLatin1String(protocol::SHARED_OBJECT_NAME))
                             m_subscribed.insert(c->id(), c);
                     });
    // Read once and captured by value: a later change of the option does not reach the recorders
    // made by this provider. The byte limit below is read anew for each recorder.
    const int maxSeconds = static_cast<int>(m_store.options().number(OptionKey::VideoAvatarMaxLen, 10));
    server->streams()->setTapProvider([this,
                                       maxSeconds](rtmp::ServerConnection* publisher,
                                                   const QString& name) -> std::shared_ptr<rtmp::StreamTap> {
        const Session* s = userOf(publisher);
        // The name must carry the publisher's own id. User 42 publishing "videoavatar7" gets no
        // recorder, and the file path is built from the session's id, not from the name.
        if (!s || name != kVideoAvatarPrefix + QString::number(s->userId.value()))
            return nullptr;
        VideoAvatarRecorder::Bounds bounds;
        bounds.maxSeconds = maxSeconds;
        bounds.maxBytes = m_core.limits().videoAvatarMaxBytes;
        bounds.clock = [this] {
            return m_core.now().toMSecsSinceEpoch();
        };
        return std::make_shared<VideoAvatarRecorder>(VideoAvatarRecorder::filePathFor(m_dataDir, s->userId),
                                                     bounds);
    });
}

// Each path answers the responder exactly once. A first text argument that names no session is not
// an error in itself: the connection goes on as an ordinary one.
void ChatApplication::onConnect(rtmp::ServerConnection* connection, const rtmp::ConnectRequest& request,
                                rtmp::ConnectResponder responder) {
    if (request.app != QLatin1String(protocol::APPLICATION_NAME)) {
        m_core.refusals().note(QStringLiteral("unknown application"),
                               QStringLiteral("connection %1 asked for unknown application %2")
                                   .arg(connection->id())
                                   .arg(rtmp::loggable(request.app)));
        responder.reject();
        return;
    }
    // A second connection of a logged-in user (a media tool) names his access token as its first
    // connection argument and then publishes and plays as that user.
    // Such a connection sends media, not calls, so the keep-alive does not watch it.
    if (!request.args.isEmpty() && request.args.first().isString()) {
        // This comes before the token lookup, so on a plain connection any text as first argument
        // is refused, whether or not it names a session.
        if (m_core.secureLoginsOnly() && !connection->isSecure()) {
            // The token just crossed in the clear: it does not open the user's media here.
            m_core.refusals().note(
                QStringLiteral("plain media connection"),
                QStringLiteral("connection %1 named a token over plain RTMP").arg(connection->id()));
            responder.reject(rtmp::NetStatus::make(QStringLiteral("error"),
                                                   QStringLiteral("NetConnection.Connect.Rejected"),
                                                   ChatCore::SECURE_LOGINS_ONLY)
                                 .info);
            return;
        }
        if (const Session* s = m_core.sessions().byToken(request.args.first().toString())) {
            // The token is kept rather than the Session pointer, so each later check looks the
            // session up afresh and does not rely on a pointer to one that has ended.
            m_mediaSessions.insert(connection->id(), s->token);
            responder.accept();
            return;
        }
    }
    // The core learns of the connection before the client is told it is accepted, so it already
    // knows the id when the first call arrives.
    m_core.connectionOpened(connection->id());
    responder.accept();
}

// Tries the connection's own session first, then the token of a media connection. The result is
// null before login, and for a media connection once its token no longer names a session.
const Session* ChatApplication::userOf(rtmp::ServerConnection* connection) {
    if (const Session* s = m_core.sessions().byConnection(connection->id()))
        return s;
    const auto it = m_mediaSessions.constFind(connection->id());
    return it == m_mediaSessions.constEnd() ? nullptr : m_core.sessions().byToken(it.value());
}

// Null has two meanings here: nobody publishes the name, or its publisher has no session.
const Session* ChatApplication::publisherOf(const QString& name) {
    rtmp::ServerConnection* publisher = m_server ? m_server->streams()->publisherOf(name) : nullptr;
    return publisher ? userOf(publisher) : nullptr;
}

void ChatApplication::onCall(rtmp::ServerConnection* connection, const QString& method,
                             const amf::ValueList& args, rtmp::CallResponder responder) {
    CallContext context{connection->id(), connection->peerAddress().toString(), connection->isSecure()};
    // The responder is captured by value so that the answer can also be given after onCall has
    // returned.
    m_core.call(context, method, args, [responder](const CallResult& r) mutable {
        if (r.ok)
            responder.result(r.value);
        else
            responder.error(r.error);
    });
}

void ChatApplication::onDataReceived(rtmp::ServerConnection* connection) {
    // Media connections get here too, though connectionOpened was not called for their ids.
    m_core.connectionActive(connection->id());
}

void ChatApplication::onDisconnect(rtmp::ServerConnection* connection) {
    // Dropping the entry makes deliverEvent skip this connection from now on.
    m_subscribed.remove(connection->id());
    if (m_mediaSessions.remove(connection->id()))
        return; // a media connection has no session of its own
    m_core.connectionClosed(connection->id());
}

bool ChatApplication::allowPublish(rtmp::ServerConnection* connection, const QString& name) {
    const Session* s = userOf(connection);
    bool ok = false;
    // Avatar names are settled here by exact comparison and do not reach streamNames(): user 42
    // may publish "videoavatar42" but not "videoavatar420".
    if (s && name.startsWith(kVideoAvatarPrefix))
        ok = name == kVideoAvatarPrefix + QString::number(s->userId.value());
    else if (s)
        ok = m_core.streamNames().mayPublish(name, *s);
    if (!ok)
        qCInfo(lcChatApplication) << "connection" << connection->id() << "may not publish" << name;
    return ok;
}

namespace {
/// The partner of a private stream ("brivo-" + near id + "-" + partner id), 0 for other names.
Id privatePartner(const QString& name) {
    // The near id is a hyphenated group of 8-4-4-4-12 hex digits, and the number after it is
    // captured. "brivo-0123ABCD-0123-0123-0123-0123456789AB-42" gives 42.
    static const QRegularExpression privateName(QStringLiteral(
        "^brivo-[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}-(\\d+)$"));
    const auto m = privateName.match(name);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}
} // namespace

// The rules run from the name alone to the publisher's state. Avatar and private names are decided
// even when nobody publishes them yet; room and block rules need a publisher with a session.
bool ChatApplication::allowPlay(rtmp::ServerConnection* connection, const QString& name) {
    const Session* s = userOf(connection);
    if (!s)
        return false;
    // Always returns false, so a rule can log and refuse in one expression. After ||, the log line
    // is written only when the left side is false.
    auto refuse = [&](const char* why) {
        qCInfo(lcChatApplication) << "connection" << connection->id() << "may not play"
                                  << rtmp::loggable(name) << why;
        return false;
    };
    // A video avatar is recorded, not watched live; his own client may follow it.
    if (name.startsWith(kVideoAvatarPrefix))
        return name == kVideoAvatarPrefix + QString::number(s->userId.value()) ||
               refuse("(another's video avatar)");
    // A private stream is for its partner's ears only.
    const Id partner = privatePartner(name);
    if (partner && partner != s->userId)
        return refuse("(another user's private stream)");
    // A name nobody publishes yet carries nothing: it is asked about again when it starts.
    const Session* publisher = publisherOf(name);
    // A user's own stream, and a private one that passed the partner check, skip the room rules,
    // so private streams work across rooms. Below, the publisher's room is tested for being set
    // first; otherwise two users who are both in no room would count as sharing one.
    if (!publisher || publisher == s || partner)
        return true;
    // A public stream plays in its publisher's room, for those he has not blocked.
    if (!publisher->roomId || publisher->roomId != s->roomId)
        return refuse("(not in the publisher's room)");
    if (m_core.rights().isBlockedBy(publisher->userId, *s))
        return refuse("(blocked by the publisher)");
    return true;
}

// Adds the webcam right on top of allowPlay. Private streams are exempt because allowPlay has
// already limited them to their partner.
bool ChatApplication::allowPlayVideo(rtmp::ServerConnection* connection, const QString& name) {
    const Session* s = userOf(connection);
    const Session* publisher = publisherOf(name);
    if (!s || !publisher || privatePartner(name))
        return true; // allowPlay decides
    return m_core.rights().mayWatchWebcam(*s, *publisher);
}

rtmp::MediaKinds ChatApplication::publishedMedia(rtmp::ServerConnection* publisher, const QString&) {
    const Session* s = userOf(publisher);
    // Without a session both flags are false, so a publisher whose session has ended may send
    // neither kind.
    return s ? m_core.rights().publishableMedia(*s) : rtmp::MediaKinds{false, false};
}

void ChatApplication::mediaRulesChanged(const QSet<Id>& users, bool all) {
    if (!m_server)
        return;
    if (all)
        return m_server->streams()->recheck();
    // Only what the users publish or play; connections whose session is gone are always asked.
    auto affected = [this, &users](rtmp::ServerConnection* c) {
        if (!c)
            return false;
        const Session* s = userOf(c);
        return !s || users.contains(s->userId);
    };
    // Both ends are tested because the play rules depend on both: a block or a room change on
    // either side can alter the answer. A missing connection does not count as affected, but the
    // other end can still bring the pair in.
    m_server->streams()->recheck([&](rtmp::ServerConnection* publisher, rtmp::ServerConnection* player) {
        return affected(publisher) || affected(player);
    });
}

void ChatApplication::sessionEnding(const Session& session) {
    // The ids are gathered first because closing a connection can lead to onDisconnect, which
    // removes from m_mediaSessions and would upset the iteration. Only media connections opened
    // with this session's token are closed here.
    QList<quint64> ids;
    for (auto it = m_mediaSessions.cbegin(); it != m_mediaSessions.cend(); ++it)
        if (it.value() == session.token)
            ids.append(it.key());
    for (quint64 id : ids)
        closeConnection(id);
}

void ChatApplication::unpublishUser(Id userId, const QString& reason) {
    if (!m_server)
        return;
    for (const QString& name : m_server->streams()->publishedNames()) {
        // Going through publisherOf finds the user's streams on his main connection and on his
        // media connections alike. Names whose publisher has no session are left alone.
        const Session* s = publisherOf(name);
        if (s && s->userId == userId)
            m_server->streams()->endPublication(name, reason);
    }
}

// Exactly one shared object exists for clients, the event channel; any other name is refused.
bool ChatApplication::allowSharedObject(rtmp::ServerConnection*, const QString& name, bool) {
    return name == QLatin1String(protocol::SHARED_OBJECT_NAME);
}

bool ChatApplication::allowSharedObjectWrite(rtmp::ServerConnection*, const QString&, const QString&) {
    return false; // the event channel carries nothing clients may change
}

bool ChatApplication::allowSharedObjectSend(rtmp::ServerConnection*, const QString&, const QString&) {
    return false; // clients post events through DataService.postEvent, where they are checked
}

void ChatApplication::deliverEvent(const QList<quint64>& connectionIds, const amf::Value& record) {
    if (!m_server)
        return;
    // The same "send message" event the shared-object host would write, encoded once per object
    // encoding for the whole fan-out instead of once per receiver.
    rtmp::SharedObjectEvent e;
    e.type = rtmp::SoEvent::SendMessage;
    e.method = QString::fromLatin1(protocol::RECEIVE_EVENT);
    e.args = {record};
    const rtmp::SharedObjectMessage so{QString::fromLatin1(protocol::SHARED_OBJECT_NAME), 1, true, {e}};
    rtmp::Message encoded[2];
    bool have[2] = {false, false};
    for (quint64 id : connectionIds) {
        // Connections that have not subscribed to the event channel are skipped without an error.
        const auto it = m_subscribed.constFind(id);
        if (it == m_subscribed.constEnd() || !it.value())
            continue;
        rtmp::ServerConnection* c = it.value();
        // Slot 0 holds the AMF0 form and slot 1 the AMF3 form, each filled when first needed.
        // Three AMF0 receivers and two AMF3 ones cost two encodings and five sends.
        const int slot = c->objectEncoding() == amf::Encoding::Amf3 ? 1 : 0;
        if (!have[slot]) {
            encoded[slot] = rtmp::SharedObjectCodec::encode(so, c->objectEncoding());
            have[slot] = true;
        }
        c->sendMessage(encoded[slot]);
    }
}

void ChatApplication::closeConnection(quint64 connectionId) {
    if (m_server)
        if (rtmp::ServerConnection* c = m_server->connection(connectionId))
            c->close();
}

std::optional<Id> ChatApplication::userIdForToken(const QString& token) {
    if (const Session* s = m_core.sessions().byToken(token))
        return s->userId;
    return std::nullopt;
}

} // namespace brivo::server
