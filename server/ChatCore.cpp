/*
 * Answers the clients' remote calls and carries each session from its login to its end. A call is
 * looked up in a table filled at construction, its arguments are checked against the method's
 * shape, its handler runs, and media changes collected on the way are applied before the reply.
 * startSession() clears away sessions that stand in the way and fills the new one through
 * refreshSession(); log-outs, silence and closed connections all end in endSession(), which tells
 * the room before the registry drops the session. The helper objects take their time from now(),
 * so shifting the clock shifts them together.
 */
#include "server/ChatCore.h"

#include "protocol/ServerEventTypes.h"
#include "rtmp/LogThrottle.h"
#include "server/CountryLookup.h"
#include "server/NameRules.h"
#include "server/ServerLog.h"
#include "server/storage/ChatStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brivo::server {

namespace Ev = protocol::ServerEventTypes;
using amf::Value;

// Members are built in the order the header declares them, so the registry and the event router
// exist before the objects that take them. The lambdas reach through this only when called, which
// lets m_roomCounts ask m_rights although m_rights is built later.
ChatCore::ChatCore(ChatStore& store, EventSink& sink, ConnectionControl& control, const ServerLimits& limits,
                   QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_events(m_sessions, sink)
    , m_roomCounts(
          m_sessions, m_events,
          [this](Id groupId) { return (m_rights.groupPermissions(groupId) & AllowWatchInvisible) != 0; })
    , m_control(control)
    , m_limits(limits)
    , m_logins(limits, [this] { return now(); })
    , m_refusals(store.moderationLog(), [this] { return now(); })
    , m_streamNames(limits.farIdsPerConnection,
                    [this](const QString& key, const QString& line) { m_refusals.note(key, line); })
    , m_names(store.users())
    , m_rights(store, m_sessions, [this] { return now(); })
    , m_records(
          store, m_sessions, m_rights, [this] { return now(); },
          [this]() -> const SiteRules& { return site(); }, m_webBase)
    , m_rates(
          m_limits, [this] { return now(); }, [this]() -> const SiteRules& { return site(); },
          [this](const QString& key, const QString& line) { m_refusals.note(key, line); })
    , m_liveness(
          limits.loginTimeoutSeconds, [this] { return now(); },
          [this](quint64 id) { return m_sessions.byConnection(id) != nullptr; })
    , m_guests(store, m_sessions, m_names, [this] { return now(); }) {
    // A change of room reaches the counts and the media through these observers, so code that
    // moves a session, such as leaveRoom(), does neither by itself.
    m_sessions.setRoomObserver([this](Id roomId) { m_roomCounts.roomChanged(roomId); });
    m_sessions.setMoveObserver([this](Id userId) { m_mediaChanges.changed(userId); });
    connect(&m_liveness, &ConnectionLiveness::loginTimedOut, this, [this](quint64 id) {
        m_refusals.note(QStringLiteral("login time-out"),
                        QStringLiteral("connection %1 did not log in within %2 s: closing")
                            .arg(id)
                            .arg(m_limits.loginTimeoutSeconds));
        m_control.closeConnection(id);
    });
    // The session is ended before the connection is closed, so the room hears a time-out. If the
    // closing is then reported to connectionClosed(), it finds no session and announces nothing
    // twice.
    connect(&m_liveness, &ConnectionLiveness::silent, this, [this](quint64 id) {
        if (Session* s = m_sessions.byConnection(id))
            endSession(s, Ev::NOTIFICATION_USER_TIMED_OUT);
        m_control.closeConnection(id);
    });
    connect(this, &ChatCore::clockAdvanced, &m_guests, &GuestAccounts::expire);
    registerClientMethods(*this);
    registerRoomMethods(*this);
    registerModerationMethods(*this);
    registerDataMethods(*this);
    registerGroupAndProfileMethods(*this);
    registerSiteMethods(*this);
}

ChatCore::~ChatCore() {
    // The counts held back are written while everything they use is still here.
    m_refusals.flush();
}

// Only the pointer to shape is kept, so it must outlive the core, as a string literal does. A
// second method of the same name replaces the first. The async handler stays empty, which is how
// call() tells the two kinds apart.
void ChatCore::addMethod(const char* name, const char* shape, Handler handler) {
    m_methods.insert(QString::fromLatin1(name), Method{shape, std::move(handler), {}});
}

void ChatCore::addAsyncMethod(const char* name, const char* shape, AsyncHandler handler) {
    m_methods.insert(QString::fromLatin1(name), Method{shape, {}, std::move(handler)});
}

// Read on first use and kept until siteOptionsChanged(). The reference goes stale there, so
// callers should ask again instead of storing it.
const SiteRules& ChatCore::site() const {
    if (!m_site)
        m_site = SiteRules::read(m_store.options());
    return *m_site;
}

// Both caches are dropped before the sessions are refreshed, because refreshSession() censors
// names through site() and would otherwise use the old word list. A session's country is not
// looked up again; it stays as found at login.
void ChatCore::siteOptionsChanged() {
    m_site.reset();
    m_countries.reset();
    // Names and status texts are censored as they are read: everyone online gets the new list.
    for (Session* s : m_sessions.all())
        refreshSession(s);
}

void ChatCore::endSessionsWithoutChatRight() {
    for (Session* s : m_sessions.all()) {
        // This reads the group id cached in the session, so after a change of a user's group the
        // session must be refreshed before this runs.
        if (m_rights.groupPermissions(s->groupId) & AllowUseChat)
            continue;
        qCInfo(lcChatCore) << "user" << s->userId << "may no longer use the chat";
        endSession(s, Ev::NOTIFICATION_USER_LOGGED_OUT);
    }
}

QString ChatCore::countryOf(const QString& address) const {
    // A lookup without a database is cached too, so an empty option is not read again for each
    // address.
    if (!m_countries) {
        const QString file = m_store.options().text(QLatin1String(SiteRuleKey::CountryDatabase)).trimmed();
        m_countries =
            file.isEmpty() ? std::make_unique<CountryLookup>() : std::make_unique<CountryLookup>(file, file);
    }
    return m_countries->countryOf(address);
}

// Applies the same lookup and shape check as call(), but runs no handler and logs nothing. When
// given, why is written on success as well.
bool ChatCore::acceptsArguments(const QString& method, const amf::ValueList& args, QString* why) const {
    const auto it = m_methods.constFind(method);
    if (it == m_methods.constEnd()) {
        if (why)
            *why = QStringLiteral("unknown method");
        return false;
    }
    CallArgs callArgs(args);
    const bool ok = callArgs.matches(it->shape);
    if (why)
        *why = callArgs.why();
    return ok;
}

void ChatCore::call(const CallContext& context, const QString& method, const amf::ValueList& args,
                    Reply done) {
    // Comes before any check, so even a call that is refused counts as a sign of life.
    connectionActive(context.connectionId);
    auto it = m_methods.constFind(method);
    if (it == m_methods.constEnd()) {
        // All unknown names share one key, so a client inventing names adds to a single count
        // instead of opening a new one each time.
        m_refusals.note(QStringLiteral("unknown method"),
                        QStringLiteral("unknown method %1 from connection %2")
                            .arg(rtmp::loggable(method))
                            .arg(context.connectionId));
        return done(CallResult::refuse(QStringLiteral("Unknown method.")));
    }
    qCDebug(lcChatCore) << "call" << method << "on connection" << context.connectionId;
    CallArgs callArgs(args);
    if (!callArgs.matches(it->shape)) {
        // The client hears only that the arguments are bad; the detail goes to the log. The method
        // name can be part of the key because it is known to be in the table.
        m_refusals.note(QStringLiteral("bad arguments ") + method,
                        QStringLiteral("%1 refused: %2 (connection %3)")
                            .arg(method, rtmp::loggable(callArgs.why()))
                            .arg(context.connectionId));
        return done(CallResult::refuse(QStringLiteral("Bad arguments.")));
    }
    // The answer may run long after call() has returned, so it holds copies of the method name and
    // the connection id instead of a reference to context. Refused calls apply the media changes
    // too, since a handler may have changed something before refusing.
    auto answer = [this, method, id = context.connectionId, done = std::move(done)](const CallResult& r) {
        if (!r.ok)
            m_refusals.note(QStringLiteral("refused ") + method,
                            QStringLiteral("%1 refused: %2 (connection %3)").arg(method, r.error).arg(id));
        // The media follow what the call changed before its answer goes out.
        m_mediaChanges.apply();
        done(r);
    };
    if (it->async)
        it->async(context, callArgs, std::move(answer));
    else
        answer(it->handler(context, callArgs));
}

QDateTime ChatCore::now() const {
    return QDateTime::currentDateTimeUtc().addMSecs(m_clockOffsetMs);
}

// The offset adds up: two calls with 60000 put now() two minutes ahead. It is raised before the
// signal, so that guest expiry, the login gate and the liveness check already see the new time.
void ChatCore::advanceClock(qint64 ms) {
    m_clockOffsetMs += ms;
    emit clockAdvanced();
    m_logins.clockAdvanced();
    m_liveness.check();
}

// Returns null unless the token is known, belongs to the named user and came over the session's
// own connection. A negative userIndex means that the call names no user, and that comparison is
// skipped.
Session* ChatCore::authorize(const CallContext& context, const CallArgs& args, int tokenIndex,
                             int userIndex) {
    Session* s = m_sessions.byToken(args.text(tokenIndex));
    if (!s || (userIndex >= 0 && s->userId != args.id(userIndex))) {
        qCWarning(lcChatCore) << "call with a token that does not belong to user" << args.id(userIndex)
                              << "(connection" << context.connectionId << ")";
        return nullptr;
    }
    // A token is good only on the connection that logged in with it.
    if (s->connectionId != context.connectionId) {
        qCWarning(lcChatCore) << "token of user" << s->userId << "used on another connection"
                              << context.connectionId;
        return nullptr;
    }
    return s;
}

Session* ChatCore::sessionOf(const CallContext& context) const {
    return m_sessions.byConnection(context.connectionId);
}

void ChatCore::refreshSession(Session* s) {
    m_mediaChanges.changed(s->userId);
    // Without a stored row the session keeps its old fields, but the bans and settings below are
    // still worked out again.
    if (auto row = m_store.users().byId(s->userId)) {
        s->row = *row;
        s->login = row->value("login").toString();
        s->loginCensored = row->value("loginCensored").toString();
        // An account without a stored censored name starts from its login. The site's word list is
        // applied in either case.
        if (s->loginCensored.isEmpty())
            s->loginCensored = s->login;
        s->loginCensored = site().badWords.censorText(s->loginCensored);
        s->groupId = row->value("group_id").toLongLong();
        s->status = row->value("status").toString();
        // A row lacking the field counts as visible. The room's count is touched only when the
        // value differs from the session's.
        const bool visible = row->value("visible", 1).toInt() != 0;
        if (visible != s->visible)
            m_roomCounts.roomChanged(s->roomId);
        s->visible = visible;
    }
    // One moment serves all three lookups, so they agree on what is active. No ban leaves an
    // invalid date, which startSession() tests with isValid().
    const QDateTime t = now();
    auto& bans = m_store.bans();
    const auto audio = bans.activeForUser(s->userId, BanKind::Audio, t);
    s->audioBanSince = audio ? audio->since : QDateTime();
    s->audioBanUntil = audio ? audio->until : QDateTime();
    const auto video = bans.activeForUser(s->userId, BanKind::Video, t);
    s->videoBanUntil = video ? video->until : QDateTime();
    const auto text = bans.activeForUser(s->userId, BanKind::Text, t);
    s->textBanUntil = text ? text->until : QDateTime();
    // Must follow the replacement of s->row, because the settings are parsed from that row.
    settingsChanged(s);
}

// Empty or malformed JSON gives an empty object, so whoCanViewWebcam becomes -1, the mark for "not
// set". Going through a variant accepts both 2 and "2" as 2.
void ChatCore::settingsChanged(Session* s) {
    const QJsonObject settings =
        QJsonDocument::fromJson(s->row.value("settings").toString().toUtf8()).object();
    s->whoCanViewWebcam = settings.contains("whoCanViewWebcam")
                              ? settings.value("whoCanViewWebcam").toVariant().toLongLong()
                              : -1;
    m_mediaChanges.changed(s->userId);
}

void ChatCore::leaveRoom(Session* s, const char* type, const Value& body) {
    // Kept before setRoom() clears it, because the event must still name the room. Room 0 means
    // being in none: nothing is announced then, whatever the type.
    const Id room = s->roomId;
    if (!room)
        return;
    m_sessions.setRoom(s, 0);
    // Every client keeps every room's count, so leaving is told to all (in global scope: the
    // leaver is no longer a member the room filter would accept).
    if (type)
        m_events.toAll(QString::fromLatin1(type), body, s->userId, room);
}

void ChatCore::endSession(Session* s, const char* type) {
    endSession(s, type, false);
}

void ChatCore::endSession(Session* s, const char* type, bool accountContinues) {
    if (!s)
        return;
    qCInfo(lcChatCore) << "session of user" << s->userId << "ends" << (type ? type : "");
    const bool lost = type && qstrcmp(type, Ev::NOTIFICATION_USER_TIMED_OUT) == 0;
    // A log-out carries the user id and other types carry null. When the account continues, the
    // body is replaced below by a reconnection mark.
    amf::Value body = type && qstrcmp(type, Ev::NOTIFICATION_USER_LOGGED_OUT) == 0
                          ? Value::number(s->userId.toDouble())
                          : Value::null();
    // A session that goes without its user leaving: his coming back is no news to the room.
    if (lost || accountContinues)
        m_quickReturns.left(s->userId, s->roomId, now().toMSecsSinceEpoch());
    if (accountContinues)
        body = Value::object({{"reconnection", Value::boolean(true)}});
    // Sets the session's room to 0, so the quick return above has to be noted first.
    leaveRoom(s, type, body);
    m_forcedMoves.forget(s->userId);
    // What the session held goes with it: its stream ids, its media connections, its players.
    m_streamNames.release(s->connectionId);
    m_mediaChanges.changed(s->userId);
    // Handed the session while it is still registered and its fields can be read.
    m_mediaChanges.sessionEnding(*s);
    // Copied out first, so that nothing after remove() reads the session.
    const Id userId = s->userId;
    const bool guest = s->row.value("guest").toBool();
    const QString loginKey = UserStore::loginKey(s->login);
    const QString resumeToken = s->resumeToken;
    const QString resumedWith = s->resumedWith;
    m_sessions.remove(s);
    if (!guest || accountContinues)
        return;
    // A guest account lives as long as its session (its bans stay), or, when the connection was
    // lost, until the guest's client has had time to come back.
    m_guests.sessionEnded(userId, loginKey, {resumeToken, resumedWith}, lost);
}

void ChatCore::sendModeration(const char* type, const Session& moderator, const Session& target,
                              const Value& body, const Value& targetBody) {
    // Global scope: the moderator need not be in the target's room, and a room event from a
    // non-member would be dropped by the clients. Only the room, the moderator and the target get it.
    const QString name = QString::fromLatin1(type);
    const Id roomId = target.roomId;
    const Value rec = EventRouter::record(Scope::Global, name, body, moderator.userId, roomId);
    // Without a targetBody the target gets the same record as everyone else.
    const Value own = targetBody.isUndefined()
                          ? rec
                          : EventRouter::record(Scope::Global, name, targetBody, moderator.userId, roomId);
    bool moderatorTold = false;
    bool targetTold = false;
    // The target is recognised by its address, so callers must pass the registry's own session,
    // not a copy. With the moderator in room 5 and the target in room 7, the loop serves room 7
    // including the target, and the moderator is told after it.
    for (const Session* s : m_sessions.inRoom(roomId)) {
        m_events.toSession(*s, s == &target ? own : rec);
        moderatorTold |= s == &moderator;
        targetTold |= s == &target;
    }
    // Someone acting on himself is left to the target's check below, so he gets one copy, with the
    // target's body.
    if (!moderatorTold && &moderator != &target)
        m_events.toSession(moderator, rec);
    if (!targetTold)
        m_events.toSession(target, own);
}

void ChatCore::connectionOpened(quint64 connectionId) {
    m_liveness.opened(connectionId);
}

void ChatCore::connectionActive(quint64 connectionId) {
    m_liveness.active(connectionId);
}

// Stream ids are released here as well as in endSession(), because a connection may close without
// ever having logged in. The time-out type keeps a guest's account for a while.
void ChatCore::connectionClosed(quint64 connectionId) {
    m_liveness.closed(connectionId);
    m_logins.connectionClosed(connectionId);
    m_memory.connectionClosed();
    m_streamNames.release(connectionId);
    if (Session* s = m_sessions.byConnection(connectionId))
        endSession(s, Ev::NOTIFICATION_USER_TIMED_OUT);
}

} // namespace brivo::server

namespace brivo::server {

bool ChatCore::isValidNickname(const QString& nickname) {
    return NameRules::isAllowed(nickname);
}

Session* ChatCore::startSession(const CallContext& context, Id userId, double timezoneOffset) {
    // Comes before the search by user: if this connection already held the same user's session, it
    // ends as a plain log-out and not as a reconnection.
    if (Session* onThisConnection = m_sessions.byConnection(context.connectionId))
        endSession(onThisConnection, Ev::NOTIFICATION_USER_LOGGED_OUT);
    // A second login of the same user (a reconnection, another device) replaces the first; a
    // connection that is still there learns that it has been logged out.
    if (Session* earlier = m_sessions.byUser(userId)) {
        // Copied because endSession() removes the original, while the notice below still needs its
        // connection and the room it was in.
        const Session old = *earlier;
        endSession(earlier, Ev::NOTIFICATION_USER_LEAVE_ROOM, true); // the same account goes on
        m_events.toSession(old, EventRouter::record(Scope::Global, Ev::NOTIFICATION_USER_LOGGED_OUT,
                                                    Value::number(userId.toDouble()), userId, old.roomId));
    }
    m_liveness.loggedIn(context.connectionId);
    Session* s = m_sessions.create(userId, context.connectionId);
    s->address = context.address;
    // Looked up only here; refreshSession() leaves the country alone.
    s->country = countryOf(context.address);
    s->timezoneOffset = timezoneOffset;
    // Has to run before the ban check below, which reads the dates it fills in. A video ban alone
    // does not raise the signal, which stands for microphone bans and gags.
    refreshSession(s);
    if (s->audioBanUntil.isValid() || s->textBanUntil.isValid())
        emit bansChanged(); // their end is to be announced while he is online
    qCInfo(lcChatCore) << "user" << userId << "logged in on connection" << context.connectionId;
    return s;
}

} // namespace brivo::server
