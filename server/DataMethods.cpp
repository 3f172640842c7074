// "DataService": start-up settings, options, posted events, global messages, statistics and
// account administration, plus the plain keep-alive "ping".
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "server/AdminOptions.h"
#include "server/ChatCore.h"
#include "server/ServerLog.h"
#include "server/storage/ChatStore.h"
#include "server/storage/PasswordHash.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace brivo::server {

namespace Data = protocol::DataService;
namespace Ev = protocol::ServerEventTypes;
using amf::Value;

namespace {

// QString::size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
// uses up two of these.
constexpr int kMaxPostedBodyChars = 4096;
constexpr int kMaxMessageChars = 16 * 1024;

CallResult refusedCall() {
    return CallResult::refuse(QStringLiteral("Not allowed."));
}

/// The event types a client may post to others, and in which scope.
bool clientMayPost(const QString& type, int scope) {
    static const QSet<QString> personal{
        Ev::NOTIFICATION_INVITE_WEBCAM,
        Ev::NOTIFICATION_INVITE_ROOM,
        Ev::NOTIFICATION_USER_START_WATCH_VIDEO,
        Ev::NOTIFICATION_USER_STOP_WATCH_VIDEO,
        Ev::NOTIFICATION_USER_STREAM_REPUBLISH,
        Ev::INVITE_PRIVATEVOICE,
        Ev::PRIVATEVOICE_ACCEPT,
        Ev::PRIVATEVOICE_REJECT,
        Ev::PRIVATEVOICE_PLAY,
        Ev::PRIVATEVOICE_STOP,
    };
    // The republish event is allowed in both scopes, while clearing a room's text is missing from
    // the personal set and so passes just as a room event.
    if (scope == static_cast<int>(Scope::Personal))
        return personal.contains(type);
    if (scope == static_cast<int>(Scope::Room))
        return type == QLatin1String(Ev::NOTIFICATION_USER_STREAM_REPUBLISH) ||
               type == QLatin1String(Ev::CONTROL_ROOM_CLEAR_TEXT);
    // Scope::Global and numbers outside the enum end here, so POST_EVENT cannot be used to reach
    // everyone.
    return false;
}

/// The body clients post with a stream republish notice: {"prevId": id, "nearId": id}.
bool isRepublishBody(const QString& text) {
    static const QRegularExpression farId(QStringLiteral("^[A-Za-z0-9._-]{16,128}$"));
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    if (o.size() != 2)
        return false;
    for (const char* key : {"prevId", "nearId"})
        if (!farId.match(o.value(QLatin1String(key)).toString()).hasMatch())
            return false;
    return true;
}

Value recordsOf(ChatCore& c, const QVariantList& rows) {
    amf::ValueList out;
    for (const QVariant& r : rows) {
        const Value rec = c.records().clientRecordOf(r.toMap().value("id").toLongLong());
        if (!rec.isNull())
            out.append(rec);
    }
    return Value::array(out);
}

/// The online visible users; without their far ids for callers who are not logged in (stream
/// names are made of them).
Value onlineRecords(ChatCore& c, bool withFarIds = true) {
    amf::ValueList out;
    for (const Session* s : c.sessions().all())
        if (s->online && s->visible) {
            Value r = c.records().clientRecord(*s);
            if (!withFarIds)
                r.setMember(QStringLiteral("cirrus"), Value::string(QString()));
            out.append(r);
        }
    return Value::array(out);
}

// Clamps a requested row count to 1..100: 0 and -5 become 1, 1000 becomes 100. The clamp runs on
// 64 bits before the cast, so 4294967297 becomes 100 instead of wrapping to 1.
int boundedCount(qint64 n) {
    return static_cast<int>(qBound<qint64>(1LL, n, 100LL));
}

} // namespace

void registerDataMethods(ChatCore& core) {
    ChatCore* c = &core;

    core.addMethod(protocol::PING, "",
                   [](const CallContext&, CallArgs&) { return CallResult::of(Value::null()); });
    core.addMethod(Data::PING, "n",
                   [](const CallContext&, CallArgs&) { return CallResult::of(Value::null()); });

    core.addMethod(Data::GET_STARTUP_SETTINGS, "S", [c](const CallContext& ctx, CallArgs& a) {
        auto& st = c->store();
        const QString banToken = a.text(0);
        if (!banToken.isEmpty())
            if (const auto ban = st.bans().activeForToken(banToken, c->now()))
                // "until" lets the client take its notice away when the ban ends.
                return CallResult::of(
                    Value::object({{"banned", Value::boolean(true)}, {"until", Value::date(ban->until)}}));
        return CallResult::of(Value::object({
            {"banned", Value::boolean(false)},
            {"options", Value::fromVariant(st.options().publicOptions())},
            {"isVideoAllowed", Value::boolean(st.options().flag("video"))},
            {"isVoiceAllowed", Value::boolean(st.options().flag("voice"))},
            {"clientsOnline", onlineRecords(*c, c->sessionOf(ctx) != nullptr)},
            {"template", Value::string(st.content().activeTemplate())},
        }));
    });

    // Anyone reads public options; an administrator also the private ones his tabs cover, with
    // credentials masked.
    core.addMethod(Data::GET_MULTIPLE_OPTION_VALUES, "l", [c](const CallContext& ctx, CallArgs& a) {
        QStringList keys;
        for (const Value& k : a.at(0).list())
            if (k.isString() && keys.size() < 200)
                keys.append(k.toString());
        auto& options = c->store().options();
        QVariantMap out = options.publicValues(keys);
        const Session* s = c->sessionOf(ctx);
        const qint32 tabs = s ? c->rights().groupTabs(s->groupId) : 0;
        for (auto [key, value] : options.values(keys).asKeyValueRange()) {
            if (out.contains(key) || !(tabs & optionTab(key)))
                continue;
            if (isSecretOption(key))
                value = value.toString().isEmpty() ? QString() : QString::fromLatin1(kSecretMask);
            out.insert(key, value);
        }
        return CallResult::of(Value::fromVariant(out));
    });

    // Each key needs the tab of the screen that edits it; one key the caller may not change refuses
    // the whole call, so a form is stored entirely or not at all.
    core.addMethod(Data::SET_MULTIPLE_OPTION_VALUES, "o", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->sessionOf(ctx);
        if (!s)
            return refusedCall();
        const qint32 tabs = c->rights().groupTabs(s->groupId);
        QVariantMap values = a.at(0).toVariant().toMap();
        for (auto it = values.begin(); it != values.end();) {
            if (!(tabs & optionTab(it.key())))
                return refusedCall();
            if (isSecretOption(it.key()) && it.value().toString() == QLatin1String(kSecretMask))
                it = values.erase(it);
            else
                ++it;
        }
        auto& options = c->store().options();
        const int stored = options.setKnown(values);
        if (!values.isEmpty() && stored == 0)
            return CallResult::refuse(QStringLiteral("The options could not be saved. Try again later."));
        qCInfo(lcChatCore) << "user" << s->userId << "changed" << stored << "options";
        c->siteOptionsChanged();
        c->media().changedForAll(); // the site's video and voice switches
        if (values.contains(OptionKey::KeepAliveSeconds))
            c->liveness().setKeepAliveSeconds(
                static_cast<int>(options.number(OptionKey::KeepAliveSeconds, 30)));
        const QVariantMap changed = options.publicValues(values.keys());
        if (!changed.isEmpty())
            c->events().toAll(Ev::NOTIFICATION_OPTIONS_CHANGED, Value::fromVariant(changed), s->userId, 0);
        return CallResult::of(Value::integer(stored));
    });

    core.addMethod(Data::POST_EVENT, "sisS*i", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, -1);
        if (!s)
            return refusedCall();
        const int scope = static_cast<int>(a.integer(1));
        const QString type = a.text(2);
        const Id receiver = a.id(5);
        if (!clientMayPost(type, scope))
            return CallResult::refuse(QStringLiteral("Clients may not post this event."));
        // Clearing the room's text is the moderators' (the clear-text right), into their own room.
        if (type == QLatin1String(Ev::CONTROL_ROOM_CLEAR_TEXT) &&
            !(c->rights().groupPermissions(s->groupId) & AllowClearText))
            return CallResult::refuse(QStringLiteral("The group may not clear the room's text."));
        if (a.text(3).size() > kMaxPostedBodyChars)
            return refusedCall();
        // Whatever the call claims, the sender is the token's user.
        const Value body = a.isNull(3) ? Value::null() : Value::string(a.text(3));
        // The republish notice reaches the whole room: while gagged, a user sends only what his
        // client sends there (the stream's old and new ids), no text of his own.
        if (type == QLatin1String(Ev::NOTIFICATION_USER_STREAM_REPUBLISH) && s->textBanUntil > c->now() &&
            !isRepublishBody(a.text(3)))
            return CallResult::refuse(QStringLiteral("You are not allowed to write."));
        if (scope == static_cast<int>(Scope::Room)) {
            if (!s->roomId || receiver != s->roomId)
                return CallResult::refuse(QStringLiteral("Room events go only into the sender's room."));
            if (auto refusal = c->rates().refusal(*s, RateKind::PersonalEvent))
                return CallResult::refuse(*refusal);
            c->events().toRoom(s->roomId, type, body, s->userId);
        } else {
            if (receiver != s->userId &&
                (!c->sessions().byUser(receiver) || !c->rights().mayContact(*s, receiver)))
                return CallResult::refuse(QStringLiteral("The receiver does not accept this sender."));
            // Whoever blocked the sender hears nothing from him, of any kind.
            if (c->rights().isBlockedBy(receiver, *s))
                return refusedCall();
            if (auto refusal = c->rates().refusal(*s, RateKind::PersonalEvent))
                return CallResult::refuse(*refusal);
            // An invitation lets the receiver watch the sender's webcam for the sender's session.
            if (type == QLatin1String(Ev::NOTIFICATION_INVITE_WEBCAM) && receiver != s->userId) {
                s->webcamInvited.insert(receiver);
                c->media().changed(s->userId);
            }
            c->events().toUser(receiver, type, body, s->userId);
        }
        return CallResult::of(Value::boolean(true));
    });

    core.addMethod(Data::SEND_GLOBAL_PRIVATE_MESSAGE, "siss", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        const QString message = a.text(3);
        if (!s || !(c->rights().groupPermissions(s->groupId) & AllowGlobalMessages) || message.isEmpty() ||
            message.size() > kMaxMessageChars)
            return refusedCall();
        if (auto refusal = c->rates().messageRefusal(*s))
            return CallResult::refuse(*refusal);
        // The name shown is the sender's own, not the one the call carries.
        const Value body =
            Value::object({{"nickname", Value::string(s->loginCensored)},
                           {"message", Value::string(c->site().badWords.censorMarkup(message))}});
        c->events().toAll(Ev::MESSAGE_GLOBAL_PRIVATE, body, s->userId, 0);
        qCInfo(lcChatCore) << "user" << s->userId << "sent a global message";
        return CallResult::of(Value::boolean(true));
    });

    // The records carry the far ids that stream names are made of: for logged-in users only.
    core.addMethod(Data::GET_ALL_VISIBLE_CLIENTS_ONLINE, "", [c](const CallContext& ctx, CallArgs&) {
        if (!c->sessionOf(ctx))
            return refusedCall();
        return CallResult::of(onlineRecords(*c));
    });

    core.addMethod(Data::GET_MOST_VISITED_ALL_TIME, "i", [c](const CallContext& ctx, CallArgs& a) {
        if (!c->sessionOf(ctx))
            return refusedCall();
        return CallResult::of(
            recordsOf(*c, c->store().users().mostVisitedAllTime(boundedCount(a.integer(0)))));
    });
    core.addMethod(Data::GET_MOST_VISITED_TODAY, "i", [c](const CallContext& ctx, CallArgs& a) {
        if (!c->sessionOf(ctx))
            return refusedCall();
        return CallResult::of(
            recordsOf(*c, c->store().users().mostVisitedToday(boundedCount(a.integer(0)), c->now())));
    });
    core.addMethod(Data::GET_LATEST_REGISTERED_USERS, "i", [c](const CallContext& ctx, CallArgs& a) {
        if (!c->sessionOf(ctx))
            return refusedCall();
        return CallResult::of(recordsOf(*c, c->store().users().latestRegistered(boundedCount(a.integer(0)))));
    });
    // User management: the search lists accounts (and their addresses for ruled groups).
    core.addMethod(Data::SEARCH_CLIENTS, "s", [c](const CallContext& ctx, CallArgs& a) {
        const Session* s = c->sessionOf(ctx);
        if (!s || !(c->rights().groupTabs(s->groupId) & TabUsers) || a.text(0).trimmed().isEmpty())
            return refusedCall();
        return CallResult::of(recordsOf(*c, c->store().users().search(a.text(0).trimmed(), 50)));
    });

    // Both hashes (checking the old password, making the new one) run on the login pool; a wrong
    // old password counts as a failed login of the account and the address.
    core.addAsyncMethod(
        Data::CHANGE_PASSWORD, "siss", [c](const CallContext& ctx, CallArgs& a, ChatCore::Reply reply) {
            Session* s = c->authorize(ctx, a, 0, 1);
            if (!s || s->row.value("guest").toBool())
                return reply(refusedCall());
            const QString fresh = a.text(3).toLower();
            if (!PasswordHash::isClientDigest(fresh))
                return reply(CallResult::refuse(QStringLiteral("Bad new password.")));
            if (const auto refusal = c->logins().admit(ctx.connectionId, ctx.address))
                return reply(CallResult::refuse(*refusal));
            const UserStore::StoredPassword stored = c->store().users().storedPassword(s->login);
            const Id userId = s->userId;
            if (stored.id != userId)
                return reply(refusedCall());
            c->logins().check(
                ctx.connectionId, ctx.address, UserStore::loginKey(s->login).left(64), stored.hash,
                a.text(2).toLower(), [c, ctx, userId, fresh, reply](bool ok) {
                    if (!ok)
                        return reply(CallResult::refuse(QStringLiteral("Wrong password.")));
                    c->logins().hash(ctx.connectionId, fresh, [c, userId, reply](const QString& hash) {
                        if (!c->store().users().setStoredPassword(userId, hash))
                            return reply(CallResult::refuse(
                                QStringLiteral("The new password could not be saved. Try again later.")));
                        qCInfo(lcChatCore) << "user" << userId << "changed his password";
                        reply(CallResult::of(Value::boolean(true)));
                    });
                });
        });

    core.addMethod(Data::SAVE_TEMPLATE, "s", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->sessionOf(ctx);
        if (!s || !(c->rights().groupTabs(s->groupId) & TabTemplate))
            return refusedCall();
        if (!c->store().content().saveTemplate(a.text(0)))
            return CallResult::refuse(QStringLiteral("The template is not a JSON object."));
        return CallResult::of(Value::boolean(true));
    });
}

} // namespace brivo::server
