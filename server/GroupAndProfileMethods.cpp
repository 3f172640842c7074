// "GroupsService" (user groups, administration tab "groups") and "ProfileService".
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "server/ChatCore.h"
#include "server/ServerLog.h"
#include "server/storage/ChatStore.h"
#include "server/storage/DemoSeeder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace brivo::server {

namespace G = protocol::GroupsService;
namespace P = protocol::ProfileService;
namespace Ev = protocol::ServerEventTypes;
using amf::Value;

namespace {

// Compared with QString::size(), so it counts UTF-16 units; the UTF-8 form that is parsed can be
// longer in bytes.
constexpr int kMaxJsonChars = 64 * 1024;

CallResult refusedCall() {
    return CallResult::refuse(QStringLiteral("Not allowed."));
}

/// The connection's session when its group may open the given administration tab.
Session* administrator(ChatCore& c, const CallContext& ctx, qint32 tab) {
    Session* s = c.sessionOf(ctx);
    // The tab is a bit mask tested against the group's tabs. A call without a session and a group
    // without the bit both give null, so callers need just one check.
    return s && (c.rights().groupTabs(s->groupId) & tab) ? s : nullptr;
}

/// Everyone online refreshes his groups (names, colours, icons, rights) after a change.
void announceGroups(ChatCore& c, const CallContext& ctx) {
    c.media().changedForAll(); // rights to the microphone and over other users
    const Session* s = c.sessionOf(ctx);
    // A call without a session is announced with sender 0.
    c.events().toAll(Ev::NOTIFICATION_GROUPS_CHANGED, Value::null(), s ? s->userId : 0, 0);
}

// Turns the store's yes or no into the reply. When nothing changed, no event goes out, so clients
// don't reload their groups for nothing.
CallResult announced(ChatCore& c, const CallContext& ctx, bool changed) {
    if (!changed)
        return CallResult::refuse(QStringLiteral("No such group."));
    announceGroups(c, ctx);
    return CallResult::of(Value::boolean(true));
}

// Accepts a JSON object at the top level and nothing else: {"a":1} passes, while [1], a bare
// string, empty text or a syntax error fails. On failure the out object is left as it was.
bool isJsonObject(const QString& text, QJsonObject* out = nullptr) {
    if (text.size() > kMaxJsonChars)
        return false;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    if (out)
        *out = doc.object();
    return true;
}

} // namespace

// The handlers capture a plain pointer to the core they are registered with, so it must live as
// long as they can be called. The letters after each method name follow the order in which the
// handler reads its arguments: s goes with text, i with an id or integer, l with a list.
void registerGroupAndProfileMethods(ChatCore& core) {
    ChatCore* c = &core;

    core.addMethod(G::GET_GROUPS, "", [c](const CallContext&, CallArgs&) {
        return CallResult::of(Value::fromVariant(c->store().groups().all()));
    });

    core.addMethod(G::CREATE_GROUP, "s", [c](const CallContext& ctx, CallArgs& a) {
        // Trimming comes before the checks, so a name of blanks counts as empty and the limit of
        // 64 applies to the name as it is stored.
        const QString name = a.text(0).trimmed();
        if (!administrator(*c, ctx, TabGroups) || name.isEmpty() || name.size() > 64)
            return refusedCall();
        const auto id = c->store().groups().create(name);
        if (!id)
            return CallResult::refuse(QStringLiteral("The group cannot be created."));
        announceGroups(*c, ctx);
        return CallResult::of(Value::number(id->toDouble()));
    });

    core.addMethod(G::DELETE_GROUP, "i", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = administrator(*c, ctx, TabGroups);
        const Id group = a.id(0);
        // An administrator cannot delete the group he is in himself, so his own session keeps its
        // group while the call runs.
        if (!s || group == s->groupId)
            return refusedCall();
        // The users of the deleted group need a new one. The group is looked up by its name first,
        // and the seeder's fixed id serves when no group has that name.
        const auto members = c->store().groups().byName(QStringLiteral("Members"));
        const qint64 moveTo = members ? members->value("id").toLongLong() : DemoSeeder::kMembers;
        if (!c->store().groups().remove(group, moveTo))
            return refusedCall();
        // Sessions keep their group id in memory and would still point to the removed group. They
        // are refreshed before the announcement, so that the rights worked out from it rest on the
        // new group.
        for (Session* m : c->sessions().all())
            if (m->groupId == group)
                c->refreshSession(m);
        announceGroups(*c, ctx);
        return CallResult::of(Value::boolean(true));
    });

    core.addMethod(G::SET_GROUP_PERMISSIONS, "ii", [c](const CallContext& ctx, CallArgs& a) {
        if (!administrator(*c, ctx, TabGroups))
            return refusedCall();
        // The announcement comes before sessions are ended, because it looks up the caller's
        // session for the sender id. The new permissions may take the chat right from the caller's
        // own group too, and his session could then be gone.
        const CallResult result = announced(
            *c, ctx, c->store().groups().setPermissions(a.id(0), static_cast<qint32>(a.integer(1))));
        c->endSessionsWithoutChatRight();
        return result;
    });

    core.addMethod(G::SET_GROUP_IMAGE, "is", [c](const CallContext& ctx, CallArgs& a) {
        // A plain file name of 1 to 128 characters without a leading dot or any slash: "star.png"
        // passes, ".star" and "img/star.png" do not. Empty text skips the pattern and is stored as
        // it is. Being static, the pattern is built once.
        static const QRegularExpression fileName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$"));
        if (!administrator(*c, ctx, TabGroups) ||
            !(a.text(1).isEmpty() || fileName.match(a.text(1)).hasMatch()))
            return refusedCall();
        return announced(*c, ctx, c->store().groups().setImage(a.id(0), a.text(1)));
    });

    core.addMethod(G::SET_GROUP_COLOR, "is", [c](const CallContext& ctx, CallArgs& a) {
        // One to six hex digits without a prefix: "FF8800" and "0" pass, "#FF8800" and empty text
        // are refused.
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,6}$"));
        if (!administrator(*c, ctx, TabGroups) || !hex.match(a.text(1)).hasMatch())
            return refusedCall();
        return announced(*c, ctx, c->store().groups().setColor(a.id(0), a.text(1)));
    });

    core.addMethod(G::GET_RULED_GROUPS_IDS, "i", [c](const CallContext& ctx, CallArgs& a) {
        if (!administrator(*c, ctx, TabGroups))
            return refusedCall();
        amf::ValueList ids;
        for (Id id : c->store().groups().ruledGroupIds(a.id(0)))
            ids.append(Value::number(id.toDouble()));
        return CallResult::of(Value::array(ids));
    });

    core.addMethod(G::SET_RULED_GROUPS_IDS, "il", [c](const CallContext& ctx, CallArgs& a) {
        if (!administrator(*c, ctx, TabGroups))
            return refusedCall();
        // An entry that does not convert to an id is skipped and the rest are still saved. If none
        // converts, the store is given an empty list.
        QList<Id> ids;
        for (const Value& v : a.at(1).list())
            if (auto id = CallArgs::toId(v))
                ids.append(*id);
        return announced(*c, ctx, c->store().groups().setRuledGroupIds(a.id(0), ids));
    });

    core.addMethod(G::SELECT_MANAGE_USERS_GROUP, "s", [c](const CallContext& ctx, CallArgs& a) {
        // This one asks for the users tab, not the groups tab as the methods above do, since it
        // lists accounts.
        if (!administrator(*c, ctx, TabUsers))
            return refusedCall();
        // The group comes by name here, not by id. An unknown name gives an empty list, which the
        // client cannot tell from a group without users.
        const auto group = c->store().groups().byName(a.text(0));
        if (!group)
            return CallResult::of(Value::array());
        amf::ValueList out;
        // Only the id is taken from each stored row; the record sent out is built by
        // clientRecordOf, so the raw row never reaches the client.
        for (const QVariant& row : c->store().users().inGroup(group->value("id").toLongLong()))
            out.append(c->records().clientRecordOf(row.toMap().value("id").toLongLong()));
        return CallResult::of(Value::array(out));
    });

    core.addMethod(P::GET_PROFILE, "i", [c](const CallContext&, CallArgs& a) {
        const Id id = a.id(0);
        // The reply is the text "false", not a boolean, both for an unknown user and for one whose
        // profile is empty. Clients that compare with this text would break if it became a real
        // false or null.
        if (!c->store().users().byId(id))
            return CallResult::of(Value::string("false"));
        const QString profile = c->store().users().profile(id);
        return CallResult::of(profile.isEmpty() ? Value::string("false") : Value::string(profile));
    });

    core.addMethod(P::SAVE_PROFILE, "sis", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        QJsonObject profile;
        if (!s || !isJsonObject(a.text(2), &profile))
            return refusedCall();
        // A limit of 0, which is also the default, means no limit. Only the aboutMe field is
        // measured: with a limit of 500, a text of 501 is refused. A missing field, or one that is
        // not a string, reads as empty and passes.
        const qint64 limit = c->store().options().number("userAboutMeLimit", 0);
        if (limit > 0 && profile.value("aboutMe").toString().size() > limit)
            return CallResult::refuse(QStringLiteral("About me is too long."));
        // Everybody reads the profile: a gagged user's text waits for the gag's end.
        if (s->textBanUntil > c->now())
            return CallResult::refuse(QStringLiteral("You are not allowed to write."));
        // The rate check stands last before the write, so calls refused above never reach it.
        if (auto refusal = c->rates().refusal(*s, RateKind::Profile))
            return CallResult::refuse(*refusal);
        // The store goes first. The session's copy and the event follow only when it succeeded, so
        // neither shows a profile that was not saved.
        if (!c->store().users().setProfile(s->userId, a.text(2)))
            return CallResult::refuse(QStringLiteral("The profile could not be saved. Try again later."));
        // The session holds its own copy of the user's row; without this line it would keep the
        // old profile after the save.
        s->row.insert("profile", a.text(2));
        // Everyone online gets the new text; the user's id stands as both sender and receiver,
        // which tells clients whose profile it is.
        c->events().toAll(Ev::NOTIFICATION_USER_PROFILE_CHANGED, Value::string(a.text(2)), s->userId,
                          s->userId);
        return CallResult::of(Value::boolean(true));
    });

    // No token: only the session of the calling connection may save, and only his own settings.
    core.addMethod(P::SAVE_SETTINGS, "is", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->sessionOf(ctx);
        // The id argument must match the session's user. The parsed object is not needed here,
        // only the proof that the text is one.
        if (!s || s->userId != a.id(0) || !isJsonObject(a.text(1)))
            return refusedCall();
        // Checked after the identity, so this message speaks of the caller's own group.
        if (!(c->rights().groupPermissions(s->groupId) & AllowChangeSettings))
            return CallResult::refuse(QStringLiteral("Your group may not change its settings."));
        if (auto refusal = c->rates().refusal(*s, RateKind::Settings))
            return CallResult::refuse(*refusal);
        if (!c->store().users().setSettings(s->userId, a.text(1)))
            return CallResult::refuse(QStringLiteral("The settings could not be saved. Try again later."));
        // The row is updated before settingsChanged gets the session, so that code reading the
        // settings from it finds the new text.
        s->row.insert("settings", a.text(1));
        c->settingsChanged(s);
        c->events().toAll(Ev::NOTIFICATION_USER_SETTINGS_CHANGED, Value::string(a.text(1)), s->userId,
                          s->userId);
        return CallResult::of(Value::boolean(true));
    });
}

} // namespace brivo::server
