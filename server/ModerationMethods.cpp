// Moderation of single users (kicks, bans, room moves, deletion, group changes) and the expiry of
// microphone bans and gags.
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "server/ChatCore.h"
#include "server/ServerLog.h"
#include "server/storage/ChatStore.h"

#include <QTimer>

namespace brivo::server {

namespace Room = protocol::ChatRoomService;
namespace Data = protocol::DataService;
namespace Ev = protocol::ServerEventTypes;
using amf::Value;

namespace {

// Comes to 5,270,400 minutes, which still fits the int that logAction takes; in milliseconds it
// would not, so BanEndWatcher caps its timer.
constexpr qint64 kMaxBanMinutes = 10LL * 366 * 24 * 60;

// Handlers give this one answer for a missing session, an absent target and a missing right alike,
// so the caller cannot tell which it was.
CallResult refusedCall() {
    return CallResult::refuse(QStringLiteral("Not allowed."));
}

// Takes the target's login and room from his live session, else the login alone from his stored
// row. Call it before whatever ends the session or removes the row, or the entry loses those
// details. A target of 0 skips the store lookup.
void logAction(ChatCore& c, const Session& actor, Id target, const QString& action, int minutes = 0,
               const QString& detail = {}) {
    ModerationLog::Entry e;
    e.at = c.now();
    e.actorId = actor.userId;
    e.actorLogin = actor.login;
    e.targetId = target;
    if (const Session* t = c.sessions().byUser(target)) {
        e.targetLogin = t->login;
        e.roomId = t->roomId;
    } else if (const auto user = target ? c.store().users().byId(target) : std::nullopt) {
        // An unban mostly concerns someone who is not online; the log still names him.
        e.targetLogin = user->value("login").toString();
    }
    e.action = action;
    e.minutes = minutes;
    e.detail = detail;
    c.store().moderationLog().add(e);
    qCInfo(lcChatCore) << "user" << actor.userId << action << "user" << target << minutes << "min";
}

// One matching bit is enough: TabBannedIp | TabUsers passes a group that has either tab.
bool hasTab(ChatCore& c, const Session& s, qint32 tabs) {
    return c.rights().groupTabs(s.groupId) & tabs;
}

/// Announces the end of a microphone ban to whoever holds the user in a list.
void announceAudioBanEnd(ChatCore& c, Session& s) {
    // Clearing the dates makes them invalid, and BanEndWatcher::check skips invalid dates, so the
    // same end is not announced again at its next run.
    s.audioBanSince = {};
    s.audioBanUntil = {};
    c.media().changed(s.userId);
    const Value rec = EventRouter::record(Scope::Global, Ev::NOTIFICATION_USER_BANNED_AUDIO_EXPIRED,
                                          Value::null(), s.userId, s.userId);
    // Remembers whether the room loop reached the user's own session. If it did not, he is sent
    // the record directly, so he gets it once either way.
    bool told = false;
    for (const Session* m : c.sessions().inRoom(s.roomId)) {
        c.events().toSession(*m, rec);
        told |= m == &s;
    }
    if (!told)
        c.events().toSession(s, rec);
}

/// Tells the gagged user that his gag is over (his client lifts it).
void announceTextBanEnd(ChatCore& c, Session& s) {
    s.textBanUntil = {};
    c.events().toUser(s.userId, Ev::NOTIFICATION_USER_BANNED_TEXT_EXPIRED, Value::null(), s.userId);
}

/// A camera ban's end: his publication carries video again.
void endVideoBan(ChatCore& c, Session& s) {
    // Unlike the other two ends, this one sends no event from here; the media is only asked again
    // about the user.
    s.videoBanUntil = {};
    c.media().changed(s.userId);
}

/// Ends microphone bans and gags on time: one timer set to the earliest end among the online users.
class BanEndWatcher : public QObject {
public:
    // Being a child of the core, the watcher is deleted with it, which keeps m_core valid for the
    // watcher's working life.
    explicit BanEndWatcher(ChatCore& core)
        : QObject(&core)
        , m_core(core) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &BanEndWatcher::check);
        connect(&core, &ChatCore::bansChanged, this, &BanEndWatcher::check);
        connect(&core, &ChatCore::clockAdvanced, this, &BanEndWatcher::check);
    }

    // Works everything out afresh from the sessions' dates, so it may run at any time and more
    // than once. Ends that have passed are announced, and the earliest one left sets the timer.
    void check() {
        const QDateTime now = m_core.now();
        // -1 stands for no ban pending. It cannot be mistaken for a real wait, because watch only
        // stores the time to an end later than now, which is at least 1 ms.
        qint64 nextMs = -1;
        auto watch = [&](const QDateTime& until, Session* s, void (*announce)(ChatCore&, Session&)) {
            if (!until.isValid())
                return;
            // An end exactly at now counts as over.
            if (until <= now) {
                announce(m_core, *s);
                return;
            }
            const qint64 left = now.msecsTo(until);
            nextMs = nextMs < 0 ? left : qMin(nextMs, left);
        };
        for (Session* s : m_core.sessions().all()) {
            watch(s->audioBanUntil, s, &announceAudioBanEnd);
            watch(s->textBanUntil, s, &announceTextBanEnd);
            watch(s->videoBanUntil, s, &endVideoBan);
        }
        // The 5 ms let the end really pass before the timer fires. The cap of an hour keeps long
        // bans within an int: with 90 minutes left it wakes after 60, finds 30 left and starts
        // again with 1,800,005 ms. Starting a running timer replaces its old wait.
        if (nextMs >= 0)
            m_timer.start(static_cast<int>(qMin<qint64>(nextMs + 5, 3600 * 1000)));
        else
            m_timer.stop();
    }

private:
    ChatCore& m_core;
    QTimer m_timer;
};

// One row for each ban method. The right is the permission bit the caller needs over the target;
// the action is the word written to the moderation log.
struct BanAction {
    const char* method;
    BanKind kind;
    qint32 right;
    const char* event;
    const char* action;
};

} // namespace

// Each handler checks the caller and his rights first and returns the refusal before it changes
// anything.
void registerModerationMethods(ChatCore& core) {
    // The handlers run long after this function has returned, so they capture this pointer by
    // value.
    ChatCore* c = &core;
    new BanEndWatcher(core); // owned by core

    core.addMethod(Room::KICK_CLIENT, "siii", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 2);
        Session* target = c->sessions().byUser(a.id(3));
        if (!s || !target || !(c->rights().permissionsOver(*s, target->userId) & AllowKick))
            return refusedCall();
        c->sendModeration(Ev::NOTIFICATION_USER_KICKED, *s, *target,
                          Value::number(target->userId.toDouble()));
        // Written while the session still exists, since logAction reads the login and room from
        // it.
        logAction(*c, *s, target->userId, "kick");
        // Every client counts every room: all of them hear that he is gone.
        c->endSession(target, Ev::NOTIFICATION_USER_LOGGED_OUT);
        return CallResult::of(Value::boolean(true));
    });

    // The camera has no right of its own; closing it counts as taking away the media (microphone bit).
    static const BanAction bans[] = {
        {Room::BAN_CLIENT, BanKind::Login, AllowBan, Ev::NOTIFICATION_USER_BANNED, "ban"},
        {Room::BAN_AUDIO, BanKind::Audio, AllowMuteMic, Ev::NOTIFICATION_USER_BANNED_AUDIO, "ban_audio"},
        {Room::BAN_VIDEO, BanKind::Video, AllowMuteMic, Ev::NOTIFICATION_USER_BANNED_VIDEO, "ban_video"},
        {Room::BAN_TEXT, BanKind::Text, AllowMuteText, Ev::NOTIFICATION_USER_BANNED_TEXT, "ban_text"},
    };
    for (const BanAction& b : bans) {
        // b is captured by value, so each of the four handlers keeps its own row after the loop
        // has moved on.
        core.addMethod(b.method, "siiin", [c, b](const CallContext& ctx, CallArgs& a) {
            Session* s = c->authorize(ctx, a, 0, 2);
            const Id targetId = a.id(3);
            // The target need not be online, but his account must be in the store.
            if (!s || !c->store().users().byId(targetId) ||
                !(c->rights().permissionsOver(*s, targetId) & b.right))
                return refusedCall();
            // Fractions are cut off and the result is kept in range: 0.5 becomes 0 and then 1
            // minute, and 6,000,000 becomes 5,270,400.
            const qint64 minutes = qBound<qint64>(1, static_cast<qint64>(a.number(4)), kMaxBanMinutes);
            const QDateTime now = c->now();
            Session* target = c->sessions().byUser(targetId);
            // A guest comes back under any nickname: his login ban holds his address too (a
            // member's only when the site asks for it).
            const bool byAddress = b.kind == BanKind::Login && target &&
                                   (target->row.value("guest").toBool() ||
                                    c->store().options().flag(OptionKey::BanMemberAddress));
            // Someone offline has no session to take an address from, so his ban is stored with an
            // empty one. The store counts to an end time: 90 minutes give now plus 5400 seconds.
            const auto ban = c->store().bans().add(b.kind, targetId, byAddress ? target->address : QString(),
                                                   now.addSecs(minutes * 60), s->userId, now);
            // Without a stored ban nothing is logged and the target's session stays as it was.
            if (!ban)
                return CallResult::refuse(QStringLiteral("The ban cannot be stored."));
            // Logged before the return for offline targets, so their bans are recorded too, and
            // before a login ban ends the session that the entry draws on.
            logAction(*c, *s, targetId, b.action, static_cast<int>(minutes));
            if (!target)
                return CallResult::of(Value::boolean(true)); // takes effect at the next login
            const Value id = Value::number(targetId.toDouble());
            // The store holds the ban already; what follows brings the live session into line. The
            // microphone, camera and text cases set their end date before emitting bansChanged,
            // because the watcher reads it then to set its timer. A login ban needs no signal, as
            // the watcher does not track it.
            switch (b.kind) {
            case BanKind::Login: {
                // Only the banned user's copy carries the token his client keeps for the next start.
                const Value others = Value::object({{"clientId", id}});
                const Value own = Value::object({{"clientId", id},
                                                 {"token", Value::string(ban->token)},
                                                 {"until", Value::date(ban->until)}});
                // Must go out before endSession, while the target can still receive his token.
                c->sendModeration(b.event, *s, *target, others, own);
                c->endSession(target, Ev::NOTIFICATION_USER_LOGGED_OUT);
                break;
            }
            case BanKind::Audio:
                target->audioBanSince = ban->since;
                target->audioBanUntil = ban->until;
                c->sendModeration(b.event, *s, *target, id);
                // Looks at the microphone state before it is cleared below; the room hears of a
                // switch-off only if it was on.
                if (target->audio && target->roomId)
                    c->events().toRoom(target->roomId, Ev::NOTIFICATION_MIC_TURN_OFF, Value::null(),
                                       target->userId);
                target->audio = target->speak = false;
                c->media().changed(target->userId);
                emit c->bansChanged();
                break;
            case BanKind::Video:
                target->videoBanUntil = ban->until;
                c->sendModeration(b.event, *s, *target, id);
                // As with the microphone, the old state decides whether the room is told, so it is
                // cleared only afterwards.
                if (target->video && target->roomId)
                    c->events().toRoom(target->roomId, Ev::NOTIFICATION_CAMERA_TURN_OFF, Value::null(),
                                       target->userId);
                target->video = false;
                c->media().changed(target->userId);
                emit c->bansChanged();
                break;
            case BanKind::Text:
                // A gag touches neither microphone nor camera, so the media is not asked again.
                target->textBanUntil = ban->until;
                c->sendModeration(b.event, *s, *target, id);
                emit c->bansChanged();
                break;
            }
            return CallResult::of(Value::boolean(true));
        });
    }

    core.addMethod(Data::CHANGE_CLIENT_ROOM, "siii", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        Session* target = c->sessions().byUser(a.id(2));
        const Id room = a.id(3);
        if (!s || !target || !(c->rights().permissionsOver(*s, target->userId) & AllowSwitchRoom) ||
            !c->store().rooms().exists(room))
            return refusedCall();
        // The target's room is not changed here: his client is told which room to go to. The
        // permission is noted before that event goes out, so it is in place when the client acts
        // on it.
        c->forcedMoves().allow(target->userId, room);
        // Nothing more of his goes into the room he is taken out of.
        c->media().unpublishUser(target->userId, QStringLiteral("You were moved to another room."));
        c->events().toUser(target->userId, Ev::CONTROL_USER_CHANGE_ROOM, Value::number(room.toDouble()),
                           s->userId);
        // The target's session still has its old room at this point, so the entry holds both: the
        // old one as its room, the new one as its detail.
        logAction(*c, *s, target->userId, "move", 0, QString::number(room.value()));
        return CallResult::of(Value::boolean(true));
    });

    core.addMethod(Data::DELETE_CHAT_CLIENT, "siii", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        const Id targetId = a.id(2);
        // Any permission over the target will do here; no particular bit is asked for.
        if (!s || !hasTab(*c, *s, TabUsers) || c->rights().permissionsOver(*s, targetId) == 0)
            return refusedCall();
        if (Session* target = c->sessions().byUser(targetId)) {
            c->sendModeration(Ev::NOTIFICATION_USER_DELETED, *s, *target, Value::number(targetId.toDouble()));
            c->endSession(target, Ev::NOTIFICATION_USER_LOGGED_OUT);
        }
        // Has to come before the removal: once the session has ended, the stored row is where the
        // login can still be found.
        logAction(*c, *s, targetId, "delete");
        const bool removed = c->store().users().remove(targetId);
        // The files go only when the account really went, and the caller is told which it was.
        if (removed)
            removeAccountFiles(c->store(), targetId);
        return CallResult::of(Value::boolean(removed));
    });

    // No token: the caller is the session of the connection, and he must rule both the user's
    // present group and the new one.
    core.addMethod(Data::SET_CHAT_CLIENT_GROUP, "iiSSSSS", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->sessionOf(ctx);
        const Id targetId = a.id(0), group = a.id(1);
        if (!s || !hasTab(*c, *s, TabUsers) || c->rights().permissionsOver(*s, targetId) == 0 ||
            c->store().groups().permissionsOver(s->groupId, group) == 0)
            return refusedCall();
        if (!c->store().users().setGroup(targetId, group))
            return refusedCall();
        // Someone offline has no session to refresh; the stored group is enough for him.
        if (Session* target = c->sessions().byUser(targetId))
            c->refreshSession(target);
        logAction(*c, *s, targetId, "set_group", 0, QString::number(group.value()));
        // Comes last because it may end the target's own session, from which the log entry takes
        // login and room.
        c->endSessionsWithoutChatRight();
        return CallResult::of(Value::boolean(true));
    });

    core.addMethod(Room::UNBAN_CLIENT, "ii", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->sessionOf(ctx);
        const Id targetId = a.id(1);
        // The first argument must be the caller's own id, matched against the session of the
        // connection.
        if (!s || s->userId != a.id(0))
            return refusedCall();
        // Lifting needs what banning needs: a tab alone would let a moderator lift the bans that
        // his superiors set on users he does not rule.
        if (!(c->rights().permissionsOver(*s, targetId) & AllowBan))
            return refusedCall();
        const int lifted = c->store().bans().liftForUser(targetId);
        if (Session* target = c->sessions().byUser(targetId)) {
            // Noted before refreshSession, after which the dates may no longer show that there was
            // a ban. The ends are then announced at once, without waiting for the watcher.
            const bool hadAudioBan = target->audioBanUntil.isValid();
            const bool hadTextBan = target->textBanUntil.isValid();
            c->refreshSession(target);
            if (hadAudioBan)
                announceAudioBanEnd(*c, *target);
            if (hadTextBan)
                announceTextBanEnd(*c, *target);
        }
        logAction(*c, *s, targetId, "unban");
        return CallResult::of(Value::integer(lifted));
    });

    core.addMethod(Room::UNBAN_IP, "s", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->sessionOf(ctx);
        if (!s || !hasTab(*c, *s, TabBannedIp))
            return refusedCall();
        // No single user is concerned, so the target is 0 and the address goes into the detail.
        logAction(*c, *s, 0, "unban_ip", 0, a.text(0));
        return CallResult::of(Value::integer(c->store().bans().liftForAddress(a.text(0))));
    });

    core.addMethod(Room::BANNED_IPS, "", [c](const CallContext& ctx, CallArgs&) {
        Session* s = c->sessionOf(ctx);
        if (!s || !hasTab(*c, *s, TabBannedIp | TabUsers))
            return refusedCall();
        QVariantList out;
        for (const Ban& b : c->store().bans().active(c->now()))
            out.append(BanStore::toRecord(b));
        return CallResult::of(Value::fromVariant(out));
    });

    core.addMethod(Room::IS_BANNED, "i", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->sessionOf(ctx);
        if (!s || !hasTab(*c, *s, TabBannedIp | TabUsers))
            return refusedCall();
        // Looks at login bans only: a user who is merely muted or gagged gives false.
        return CallResult::of(
            Value::boolean(c->store().bans().activeForUser(a.id(0), BanKind::Login, c->now()).has_value()));
    });

    core.addMethod(Room::SELECT_MANAGE_USERS, "s", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->sessionOf(ctx);
        // An empty search text is refused rather than passed to the store.
        if (!s || !hasTab(*c, *s, TabUsers) || a.text(0).isEmpty())
            return refusedCall();
        // A found row supplies only its id; the record sent to the client is made from that.
        amf::ValueList out;
        for (const QVariant& row : c->store().users().search(a.text(0)))
            out.append(c->records().clientRecordOf(row.toMap().value("id").toLongLong()));
        return CallResult::of(Value::array(out));
    });
}

} // namespace brivo::server
