// "ChatClientService": logins, session, the local user's media state, buddies and blocked users.
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "server/ChatCore.h"
#include "server/ServerLog.h"
#include "server/storage/ChatStore.h"
#include "server/storage/DemoSeeder.h"
#include "server/storage/PasswordHash.h"

#include <QRegularExpression>

namespace brivo::server {

namespace M = protocol::ChatClientService;
namespace Ev = protocol::ServerEventTypes;
using amf::Value;

namespace {

// A refused login is still a successful call: the reply carries the status "error" and a text,
// unlike refusedCall(), which refuses the call itself.
CallResult loginRefused(const QString& message) {
    return CallResult::of(
        Value::object({{"status", Value::string("error")}, {"message", Value::string(message)}}));
}

// Shared by member and guest logins. The resume token must already be in the session when this
// runs, since the reply is built from it.
CallResult loginAccepted(const Session& s) {
    Value reply = Value::object({{"status", Value::string("ok")},
                                 {"accessToken", Value::string(s.token)},
                                 {"clientId", Value::number(s.userId.toDouble())}});
    // A guest has no password: his client proves a silent re-login with this secret.
    if (!s.resumeToken.isEmpty())
        reply.setMember(QStringLiteral("resumeToken"), Value::string(s.resumeToken));
    return CallResult::of(reply);
}

// Each guest login, a resumed one included, gets a new resume token. shownToken stays empty for a
// fresh account, which has no earlier token to honour.
Session* startGuestSession(ChatCore& c, const CallContext& ctx, Id userId, double timezoneOffset,
                           const QString& shownToken = {}) {
    Session* s = c.startSession(ctx, userId, timezoneOffset);
    s->resumeToken = SessionRegistry::newToken();
    // A cut may take the reply with the new token: the client then shows the old one again.
    s->resumedWith = shownToken;
    return s;
}

QString bannedMessage(const Ban& ban) {
    return QStringLiteral("You are banned until %1.").arg(ban.until.toString(Qt::ISODate));
}

/// A guest's ban holds his address for guests only: behind one shared address, members and
/// administrators still log in, unless the ban was a member's (made with ban_member_address).
std::optional<Ban> loginBan(ChatCore& core, std::optional<Id> userId, const QString& address, bool asMember) {
    auto& bans = core.store().bans();
    const QDateTime now = core.now();
    // The account's own ban is looked up first, so its end date is the one reported when the
    // address is banned as well. A guest name without an account has no id, and only the address
    // counts.
    if (userId)
        if (auto b = bans.activeForUser(*userId, BanKind::Login, now))
            return b;
    if (!address.isEmpty())
        if (auto b = bans.activeForAddress(address, BanKind::Login, now, asMember))
            return b;
    return std::nullopt;
}

/// Members of a group without the right to use the chat may not log in.
bool groupMayUseChat(ChatCore& core, Id groupId) {
    return (core.rights().groupPermissions(groupId) & AllowUseChat) != 0;
}
const char* const kNoChatForGroup = "Your group may not use the chat.";

// Looks the group up by name, so a site where it has another id still works; the fallback id
// serves when no group has that name.
Id groupIdByName(ChatCore& core, const char* name, Id fallback) {
    const auto g = core.store().groups().byName(QString::fromLatin1(name));
    return g ? g->value("id").toLongLong() : fallback;
}

/// The calling session in the room it names (media switches and the like need one).
Session* inRoom(ChatCore& core, const CallContext& c, CallArgs& a, int tokenIndex, int roomIndex,
                int userIndex) {
    Session* s = core.authorize(c, a, tokenIndex, userIndex);
    // A session in no room fails here even if the call names room 0. Callers get null for a bad
    // token, a wrong user and a wrong room alike.
    if (!s || !s->roomId || s->roomId != a.id(roomIndex))
        return nullptr;
    return s;
}

/// Far ids become parts of stream names; short ones could shadow other users' names.
bool validFarId(const QString& id) {
    // An empty id passes. Otherwise "abc" is too short, while 32 hexadecimal digits fit. The
    // expression is static, so it is built only once.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._-]{16,128}$"));
    return id.isEmpty() || re.match(id).hasMatch();
}

// The same text whatever the reason, so the caller does not learn which check failed.
CallResult refusedCall() {
    return CallResult::refuse(QStringLiteral("Not allowed."));
}

} // namespace

// Each method is registered with a shape string that has one letter per argument; what follows "|"
// may be left out. The indexes used in a handler count those letters: in "siis" index 3 is the
// last text. A shape and its handler must therefore change together. The handlers keep a pointer
// to the core and run long after this function has returned.
void registerClientMethods(ChatCore& core) {
    ChatCore* c = &core;

    core.addAsyncMethod(
        M::LOGIN_BRIVO, "ssnf", [c](const CallContext& ctx, CallArgs& a, ChatCore::Reply reply) {
            const QString login = a.text(0);
            // Tested first, so a login over a connection that is not allowed reaches neither the
            // limits nor the password check.
            if (c->refusesPlainLogin(ctx))
                return reply(loginRefused(ChatCore::SECURE_LOGINS_ONLY));
            // admit() answers with a refusal text or with nothing. It stands before the database
            // lookup and the hashing, so a caller over the limit costs neither.
            if (const auto refusal = c->logins().admit(ctx.connectionId, ctx.address)) {
                c->refusals().noteRefusedLogin(ctx.address, login, QStringLiteral("limit"), *refusal);
                return reply(loginRefused(*refusal));
            }
            // The callback below runs after this handler has returned, so what it needs is copied
            // into locals and captured by value, never through the argument list.
            const double timezoneOffset = a.number(2);
            // The hash is read here (the database belongs to this thread); the check runs on the pool.
            const UserStore::StoredPassword stored = c->store().users().storedPassword(login);
            // The key is cut so that a name of 500 characters still gives one of at most 64.
            const QString account = UserStore::loginKey(login).left(64);
            // The digest is lowercased here and in REGISTER, so the letter case a client sends
            // makes no difference. An unknown name goes through the same check as a known one and
            // is turned down only in the callback.
            c->logins().check(
                ctx.connectionId, ctx.address, account, stored.hash, a.text(1).toLower(),
                [c, ctx, login, id = stored.id, timezoneOffset, reply](bool ok) {
                    // A missing account and a wrong password get the same answer, which does not
                    // tell whether the name exists.
                    if (!ok || !id) {
                        const QString wrong = QStringLiteral("Wrong user name or password.");
                        c->refusals().noteRefusedLogin(ctx.address, login, QStringLiteral("wrong"), wrong);
                        return reply(loginRefused(wrong));
                    }
                    // Bans are looked at only after the password was right, so nobody else learns
                    // of them from this reply.
                    if (auto ban = loginBan(*c, id, ctx.address, true))
                        return reply(loginRefused(bannedMessage(*ban)));
                    // Read after the check has finished, so verification and group are judged as
                    // they are now and not as they were when the call came in.
                    const auto row = c->store().users().byId(*id);
                    if (c->store().options().flag(OptionKey::EmailVerification) && row &&
                        !row->value("verified").toBool())
                        return reply(
                            loginRefused(QStringLiteral("Please confirm your e-mail address first.")));
                    if (row && !groupMayUseChat(*c, row->value("group_id").toLongLong()))
                        return reply(loginRefused(QLatin1String(kNoChatForGroup)));
                    // Every path through this method calls reply exactly once; the refusals above
                    // return right after it.
                    reply(loginAccepted(*c->startSession(ctx, *id, timezoneOffset)));
                });
        });

    // No password is hashed, so this login is answered directly. Accounts are removed or created
    // only after the name, ban and group checks have passed: a refused guest leaves an earlier
    // account of that name in place.
    core.addMethod(M::LOGIN_GUEST, "snf|S", [c](const CallContext& ctx, CallArgs& a) {
        const QString nick = a.text(0);
        auto& users = c->store().users();
        if (c->refusesPlainLogin(ctx))
            return loginRefused(ChatCore::SECURE_LOGINS_ONLY);
        if (!c->store().options().flag(OptionKey::GuestLogin))
            return loginRefused(QStringLiteral("Guest logins are turned off."));
        if (!ChatCore::isValidNickname(nick))
            return loginRefused(
                QStringLiteral("A nickname has 1 to 20 visible characters, without < > & and \"."));
        // A silent login repeats the last one after a lost connection: the guest comes back to
        // his account (and id) while the server still knows it, proven by the secret his last
        // login was given (an address proves nothing: others may share it).
        const QString resume = a.count() > 3 ? a.text(3) : QString();
        std::optional<Id> returning;
        // Without the silent flag a resume token has no effect here, and the guest gets a fresh
        // account.
        if (a.flag(2))
            returning = c->guests().returning(nick, resume);
        // A returning guest skips this test, because his own old session or held name would
        // otherwise keep him out.
        if (!returning && (c->sessions().nicknameInUse(nick) || c->guests().nameHeld(nick, resume)))
            return loginRefused(QStringLiteral("This nickname is already in use."));
        // An earlier guest account of this name is no obstacle; only a registered one is.
        const auto existing = users.byLogin(nick);
        if (existing && !existing->value("guest").toBool())
            return loginRefused(QStringLiteral("This nickname belongs to a registered user."));
        if (c->names().isConfusable(nick))
            return loginRefused(QStringLiteral("This nickname looks too much like another user's."));
        if (auto ban =
                loginBan(*c, existing ? std::optional<Id>(existing->value("id").toLongLong()) : std::nullopt,
                         ctx.address, false))
            return loginRefused(bannedMessage(*ban));
        // Fresh guest accounts get new ids, so a ban on an earlier account cannot be found by id;
        // this lookup goes by the name.
        if (auto ban = c->store().bans().activeForFormerLogin(nick, BanKind::Login, c->now()))
            return loginRefused(bannedMessage(*ban));
        const Id guests = groupIdByName(*c, "Guests", DemoSeeder::kGuests);
        if (!groupMayUseChat(*c, guests))
            return loginRefused(QLatin1String(kNoChatForGroup));
        // The account found by name must be the very one the token proved. If the token stands for
        // 57 and the name now belongs to 61, or to nobody, the guest gets a fresh account instead.
        if (returning && existing && existing->value("id").toLongLong() == *returning)
            return loginAccepted(*startGuestSession(*c, ctx, *returning, a.number(1), resume));
        // Otherwise guests get a fresh account each time; the earlier one of that name goes.
        c->guests().releaseName(nick);
        // The old account goes before the new one is created under the same name. It is known to
        // be a guest's, since registered ones were refused above.
        if (existing)
            users.removeGuest(existing->value("id").toLongLong());
        const auto id = users.create(nick, QString(), QString(), guests, true, c->now());
        if (!id) // the name was checked above: the store failed
            return loginRefused(
                QStringLiteral("The server cannot save guest accounts right now. Try again later."));
        // Later isConfusable() checks have to know the new name too.
        c->names().accountCreated(*id, nick);
        return loginAccepted(*startGuestSession(*c, ctx, *id, a.number(1)));
    });

    core.addMethod(M::LOGIN_SOCIAL, "sssnf", [](const CallContext&, CallArgs&) {
        // No social network verifier is configured, so a claimed identity cannot be checked.
        return loginRefused(QStringLiteral("Social network logins are not available on this server."));
    });

    // The cheap checks come first, and only a request that passes them reaches admit() and the
    // costly hashing. The account is created in the callback, on the thread that owns the
    // database.
    core.addAsyncMethod(M::REGISTER, "sss", [c](const CallContext& ctx, CallArgs& a, ChatCore::Reply reply) {
        auto refused = [](const QString& m) {
            return CallResult::of(
                Value::object({{"status", Value::string("error")}, {"message", Value::string(m)}}));
        };
        if (c->refusesPlainLogin(ctx))
            return reply(refused(ChatCore::SECURE_LOGINS_ONLY));
        // Blanks around the e-mail address are dropped, whereas the user name is judged exactly as
        // sent.
        const QString login = a.text(0), digest = a.text(1).toLower(), email = a.text(2).trimmed();
        // Checked before the password is hashed and again after: the name may be taken meanwhile.
        auto check = [c, login, email]() -> std::optional<QString> {
            // Returns the reason for a refusal, or nothing when all is well. It holds copies and
            // reads the store anew at each run, so closing registration while a hash is being made
            // still takes effect.
            if (!c->store().options().flag(OptionKey::Registration))
                return QStringLiteral("Registration is closed.");
            if (!ChatCore::isValidNickname(login))
                return QStringLiteral("A user name has 1 to 20 visible characters, without < > & and \".");
            static const QRegularExpression mail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
            if (email.size() > 254 || !mail.match(email).hasMatch())
                return QStringLiteral("Bad e-mail address.");
            // Names in use by live sessions count as well as stored accounts, so nobody can
            // register the name of a guest who is online.
            if (c->store().users().byLogin(login) || c->sessions().nicknameInUse(login))
                return QStringLiteral("This user name is taken.");
            if (c->names().isConfusable(login))
                return QStringLiteral("This user name looks too much like another user's.");
            if (c->store().users().idByEmail(email))
                return QStringLiteral("This e-mail address is already registered.");
            return std::nullopt;
        };
        if (const auto why = check())
            return reply(refused(*why));
        // The client sends a digest of the password; text that does not have that form is refused
        // before any hashing.
        if (!PasswordHash::isClientDigest(digest))
            return reply(refused(QStringLiteral("Bad password.")));
        // Registrations pass the same admission as member logins, by connection and address.
        if (const auto refusal = c->logins().admit(ctx.connectionId, ctx.address))
            return reply(refused(*refusal));
        c->logins().hash(
            ctx.connectionId, digest, [c, login, email, check, refused, reply](const QString& stored) {
                // Two requests for one name can both pass the first check while their hashes are
                // being made. The one that finishes second is stopped here.
                if (const auto why = check())
                    return reply(refused(*why));
                auto& users = c->store().users();
                const Id members = groupIdByName(*c, "Members", DemoSeeder::kMembers);
                const auto id = users.createMember(login, stored, email, members, c->now());
                if (!id) // the name was checked above: the store failed
                    return reply(refused(
                        QStringLiteral("The server cannot save new accounts right now. Try again later.")));
                c->names().accountCreated(*id, login);
                // With verification off the account is marked as verified at once, so its owner
                // can still log in if the option is turned on later. The client gets the choice as
                // the text "1" or "0".
                const bool verify = c->store().options().flag(OptionKey::EmailVerification);
                if (!verify)
                    users.setVerified(*id, true);
                qCInfo(lcChatCore) << "registered user" << *id;
                reply(CallResult::of(Value::object(
                    {{"status", Value::string("ok")}, {"verification", Value::string(verify ? "1" : "0")}})));
            });
    });

    // An invalid token gets a null result here, not a refused call as in the other session
    // methods. The index -1 tells authorize() that no argument holds the caller's user id.
    core.addMethod(M::GET_INITIAL_DATA, "s", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, -1);
        if (!s)
            return CallResult::of(Value::null());
        auto& st = c->store();
        // Ids that no longer yield a record are left out, so the list may be shorter than the
        // stored one.
        auto recordsOf = [c](const QList<Id>& ids) {
            amf::ValueList out;
            for (Id id : ids) {
                Value r = c->records().clientRecordOf(id);
                if (!r.isNull())
                    out.append(r);
            }
            return Value::array(out);
        };
        // A site may have no default room; the client then gets null as the start room.
        const auto startRoom = st.rooms().defaultRoomId();
        return CallResult::of(Value::object({
            {"localClientId", Value::number(s->userId.toDouble())},
            {"micOpenIconFilePath", Value::string(st.options().text(OptionKey::MicOpenIcon))},
            {"micCloseIconFilePath", Value::string(st.options().text(OptionKey::MicCloseIcon))},
            {"micSpeakIconFilePath", Value::string(st.options().text(OptionKey::MicSpeakIcon))},
            {"smilies", Value::fromVariant(st.content().smilies())},
            {"rooms", c->records().roomsList()},
            {"groups", Value::fromVariant(st.groups().all())},
            {"blocked", recordsOf(st.contacts().ids(ContactStore::Kind::Blocked, s->userId))},
            {"buddies", recordsOf(st.contacts().ids(ContactStore::Kind::Buddy, s->userId))},
            {"activePermissions", Value::fromVariant(st.groups().activePermissions(s->groupId))},
            {"startupRoomId", startRoom ? Value::number(startRoom->toDouble()) : Value::null()},
        }));
    });

    core.addMethod(M::REGISTER_CHAT_CLIENT, "sifd", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        if (!s)
            return refusedCall();
        // Logging in does not yet make a session online; this call does. Repeating it returns true
        // again without recording a second visit.
        if (!s->online) {
            s->online = true;
            c->store().users().recordVisit(s->userId, c->now());
            c->refreshSession(s);
        }
        return CallResult::of(Value::boolean(true));
    });

    core.addMethod(M::LOGOUT, "s", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, -1);
        if (!s)
            return refusedCall();
        // The session must not be used after this, as it has been ended.
        c->endSession(s, Ev::NOTIFICATION_USER_LOGGED_OUT);
        return CallResult::of(Value::boolean(true));
    });

    // Speaking, camera and microphone: the caller must be in the room he names.
    struct MediaSwitch {
        const char* method;
        // Has a fourth argument, the far id, only for turning on the camera or the microphone.
        const char* shape;
        // Sent to the caller's room once the switch has been made.
        const char* event;
        int kind; // 0 speak, 1 camera, 2 microphone
        bool on;
    };
    // The rows with the shape "siis" must be exactly those that are on and not of kind 0, since
    // the handler reads argument 3 for just these.
    static const MediaSwitch switches[] = {
        {M::START_SPEAK, "sii", Ev::NOTIFICATION_MIC_SPEAK_ON, 0, true},
        {M::STOP_SPEAK, "sii", Ev::NOTIFICATION_MIC_SPEAK_OFF, 0, false},
        {M::TURN_ON_WEBCAM, "siis", Ev::NOTIFICATION_CAMERA_TURN_ON, 1, true},
        {M::TURN_OFF_WEBCAM, "sii", Ev::NOTIFICATION_CAMERA_TURN_OFF, 1, false},
        {M::TURN_ON_MIC, "siis", Ev::NOTIFICATION_MIC_TURN_ON, 2, true},
        {M::TURN_OFF_MIC, "sii", Ev::NOTIFICATION_MIC_TURN_OFF, 2, false},
    };
    for (const MediaSwitch& sw : switches) {
        // Each handler keeps its own copy of the row, so one body serves all six methods.
        core.addMethod(sw.method, sw.shape, [c, sw](const CallContext& ctx, CallArgs& a) {
            Session* s = inRoom(*c, ctx, a, 0, 1, 2);
            if (!s)
                return refusedCall();
            const QDateTime now = c->now();
            const qint32 perms = c->rights().groupPermissions(s->groupId);
            Value body = Value::null();
            // Turning something off skips these checks, so a banned user can still switch off his
            // camera or microphone.
            if (sw.on && sw.kind != 0) {
                const QString farId = a.text(3);
                // The id must also be claimed for this connection, because it becomes part of
                // stream names.
                if (!validFarId(farId) || !c->streamNames().claim(farId, ctx.connectionId))
                    return CallResult::refuse(QStringLiteral("Bad far id."));
                // A ban holds while its end lies after the core's time, which advanceClock() can
                // move.
                const bool banned = sw.kind == 1 ? s->videoBanUntil > now : s->audioBanUntil > now;
                if (banned)
                    return CallResult::refuse(QStringLiteral("Banned."));
                // A group right is asked for the microphone only; the camera depends on the ban
                // and the site option.
                if (sw.kind == 2 && !(perms & AllowUseMic))
                    return CallResult::refuse(QStringLiteral("The group may not use the microphone."));
                if (!c->store().options().flag(sw.kind == 1 ? "video" : "voice"))
                    return CallResult::refuse(sw.kind == 1
                                                  ? QStringLiteral("Webcams are turned off on this site.")
                                                  : QStringLiteral("Voice is turned off on this site."));
                // Stored only after the last check, so a refused call keeps the earlier far id.
                // The session has a single one, shared by camera and microphone.
                s->farId = farId;
                body = Value::string(farId);
            }
            if (sw.kind == 0) {
                if (sw.on && s->audioBanUntil > now)
                    return refusedCall();
                s->speak = sw.on;
            } else if (sw.kind == 1) {
                s->video = sw.on;
            } else {
                s->audio = sw.on;
                // Nobody speaks through a closed microphone. With both flags set, this clears
                // both, but the room gets only the event for the microphone.
                if (!sw.on)
                    s->speak = false;
            }
            c->events().toRoom(s->roomId, QString::fromLatin1(sw.event), body, s->userId);
            return CallResult::of(Value::boolean(true));
        });
    }

    // Replaces the far id without touching the media flags and without an event to the room.
    core.addMethod(M::SET_FAR_ID, "siis", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = inRoom(*c, ctx, a, 0, 1, 2);
        // The order matters: the session and the form of the id are tested first, so a malformed
        // id is never claimed.
        if (!s || !validFarId(a.text(3)) || !c->streamNames().claim(a.text(3), ctx.connectionId))
            return refusedCall();
        s->farId = a.text(3);
        return CallResult::of(Value::boolean(true));
    });

    // Only a question: it applies the ban and the site option of TURN_ON_WEBCAM, but needs no
    // room, claims no far id and changes nothing.
    core.addMethod(M::CAN_WEBCAM, "si", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        if (!s)
            return refusedCall();
        const bool banned = s->videoBanUntil.isValid() && s->videoBanUntil > c->now();
        return CallResult::of(Value::boolean(!banned && c->store().options().flag("video")));
    });

    core.addMethod(M::SET_STATUS, "siis", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 2);
        const QString status = a.text(3);
        if (!s || status.size() > 200)
            return refusedCall();
        // A user under a text ban may still clear his status, as an empty one shows no words.
        if (!status.isEmpty() && s->textBanUntil > c->now())
            return CallResult::refuse(QStringLiteral("You are not allowed to write."));
        if (auto refusal = c->rates().refusal(*s, RateKind::Status))
            return CallResult::refuse(*refusal);
        // The store is written first. If that fails, the session and the other users keep the old
        // status.
        if (!c->store().users().setStatus(s->userId, status))
            return CallResult::refuse(QStringLiteral("The status could not be saved. Try again later."));
        s->status = status;
        // The session also carries a copy of the user's database row, which has to agree with the
        // field above.
        s->row.insert("status", status);
        // The status is saved as written; only the text sent out to the others is censored.
        c->events().toAll(Ev::NOTIFICATION_USER_STATUS_CHANGED,
                          Value::string(c->site().badWords.censorText(status)), s->userId, s->userId);
        return CallResult::of(Value::boolean(true));
    });

    core.addMethod(M::CHANGE_VISIBILITY, "siib", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 2);
        if (!s)
            return refusedCall();
        const bool visible = a.flag(3);
        // The right is needed for hiding only, so a user whose group has lost it can always become
        // visible again.
        if (!visible && !(c->rights().groupPermissions(s->groupId) & AllowInvisibility))
            return CallResult::refuse(QStringLiteral("The group may not be invisible."));
        s->visible = visible;
        c->store().users().setVisible(s->userId, visible);
        // Comes after the flag is set, so that the room's count is made with the new value.
        c->roomCounts().roomChanged(s->roomId);
        if (s->roomId)
            c->events().toRoom(s->roomId, Ev::NOTIFICATION_USER_VISIBILITY_CHANGED,
                               Value::integer(visible ? 1 : 0), s->userId);
        return CallResult::of(Value::boolean(true));
    });

    static const std::pair<const char*, const char*> typing[] = {
        {M::TYPE_START, Ev::NOTIFICATION_USER_TYPE_START},
        {M::TYPE_STOP, Ev::NOTIFICATION_USER_TYPE_STOP},
    };
    for (const auto& t : typing) {
        // The pointer may be captured because the event names are constants that outlive the
        // handler.
        const char* event = t.second;
        core.addMethod(t.first, "sii", [c, event](const CallContext& ctx, CallArgs& a) {
            Session* s = c->authorize(ctx, a, 0, 1);
            const Id to = a.id(2);
            // The session is tested first, since the later conditions use it. The partner must be
            // another user with a session, whom the caller may contact and who has not blocked
            // him.
            if (!s || to == s->userId || !c->sessions().byUser(to) || !c->rights().mayContact(*s, to) ||
                c->rights().isBlockedBy(to, *s))
                return refusedCall();
            if (auto refusal = c->rates().refusal(*s, RateKind::Typing))
                return CallResult::refuse(*refusal);
            // Only the partner named in the call hears of the typing.
            c->events().toUser(to, QString::fromLatin1(event), Value::null(), s->userId);
            return CallResult::of(Value::boolean(true));
        });
    }

    core.addMethod(M::GET_ACTIVE_PERMISSIONS, "sii", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        if (!s)
            return refusedCall();
        // The answer is a set of bits: with AllowKick alone, canKick is true and the other four
        // are false. No bits, or a partner without a session, leaves the address empty.
        const qint32 p = c->rights().permissionsOver(*s, a.id(2));
        // Whom he may rule, a moderator sees the address of (for the ban of an address).
        const Session* target = p ? c->sessions().byUser(a.id(2)) : nullptr;
        return CallResult::of(Value::object({
            {"address", Value::string(target ? target->address : QString())},
            {"canKick", Value::boolean(p & AllowKick)},
            {"canBan", Value::boolean(p & AllowBan)},
            {"canBanAudio", Value::boolean(p & AllowMuteMic)},
            {"canBanText", Value::boolean(p & AllowMuteText)},
            {"canSwitchRoom", Value::boolean(p & AllowSwitchRoom)},
        }));
    });

    // One row per remote method; the four differ only in the list they change and in whether they
    // add or remove.
    struct ContactChange {
        const char* method;
        ContactStore::Kind kind;
        bool add;
    };
    static const ContactChange contactChanges[] = {
        {M::ADD_BUDDY, ContactStore::Kind::Buddy, true},
        {M::REMOVE_BUDDY, ContactStore::Kind::Buddy, false},
        {M::ADD_BLOCKED, ContactStore::Kind::Blocked, true},
        {M::REMOVE_BLOCKED, ContactStore::Kind::Blocked, false},
    };
    for (const ContactChange& cc : contactChanges) {
        core.addMethod(cc.method, "sii", [c, cc](const CallContext& ctx, CallArgs& a) {
            Session* s = c->authorize(ctx, a, 0, 1);
            if (!s)
                return refusedCall();
            auto& contacts = c->store().contacts();
            // A change that was not made comes back as the value false, not as a refused call.
            const bool done = cc.add ? contacts.add(cc.kind, s->userId, a.id(2))
                                     : contacts.remove(cc.kind, s->userId, a.id(2));
            c->media().changed(s->userId); // who may watch him
            return CallResult::of(Value::boolean(done));
        });
    }

    core.addMethod(M::IS_BUDDY, "sii", [c](const CallContext& ctx, CallArgs& a) {
        // The owner may be the other user (the private-message check asks whether the caller is
        // on the addressee's list), so the caller must be one of the two, not necessarily the first.
        Session* s = c->authorize(ctx, a, 0, -1);
        const Id owner = a.id(1), candidate = a.id(2);
        // Third parties cannot look into the lists of others: user 5 may ask whether 5 is on the
        // list of 7, but not whether 9 is.
        if (!s || (s->userId != owner && s->userId != candidate))
            return refusedCall();
        return CallResult::of(
            Value::boolean(c->store().contacts().has(ContactStore::Kind::Buddy, owner, candidate)));
    });
}

} // namespace brivo::server
