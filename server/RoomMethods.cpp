// "ChatRoomsService" (switching and administering rooms) and the message half of "ChatRoomService".
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "server/ChatCore.h"
#include "server/ServerLog.h"
#include "server/storage/ChatStore.h"

namespace brivo::server {

namespace Rooms = protocol::ChatRoomsService;
namespace Room = protocol::ChatRoomService;
namespace Ev = protocol::ServerEventTypes;
using amf::Value;

namespace {

// Both limits count QString units, so a character outside the Basic Multilingual Plane, such as
// most emoji, takes two of the 16384.
constexpr int kMaxMessageChars = 16 * 1024;
constexpr int kMaxRoomNameChars = 64;

// One wording for a failed authorization, a missing right and a bad argument, so the answer does
// not tell the client which of them it was.
CallResult refusedCall() {
    return CallResult::refuse(QStringLiteral("Not allowed."));
}

Value messagesOf(const QVariantList& rows) {
    amf::ValueList out;
    for (const QVariant& r : rows) {
        const QVariantMap m = r.toMap();
        Value message = Value::object({{"login", Value::string(m.value("login").toString())},
                                       {"body", Value::string(m.value("body").toString())}});
        // When it was said: a field older clients do not read.
        if (const QDateTime at = m.value("at").toDateTime(); at.isValid())
            message.setMember(QStringLiteral("time"), Value::date(at));
        out.append(message);
    }
    return Value::array(out);
}

// The option clamped to 1..500: a stored 0 gives 1, and 2000 gives 500. The same number goes to
// the store when a message is appended and when switchRoom reads the history, so both ends must
// keep using this function.
int keepPerRoom(ChatCore& c) {
    return static_cast<int>(qBound<qint64>(
        1LL, c.store().options().number(OptionKey::LastMessagesPerRoom, MessageStore::kDefaultKeep), 500LL));
}

bool mayAdministerRooms(ChatCore& c, const Session& s) {
    return c.rights().groupTabs(s.groupId) & TabRooms;
}

/// The answer refusing the session entry into the room, or nullopt when it may enter. A room's
/// password is asked of everyone but the room administrators (who can read and change it anyway);
/// the client sends it as the lower-case hex SHA-256 of its UTF-8 bytes, as it sends every
/// password, and a password refusal is said in words. A full room stays the null reply clients
/// know. A forced move passes both. The password itself is checked before, on the login pool
/// (passwordChecked).
bool asksPassword(ChatCore& c, const Session& s, Id roomId) {
    return !c.forcedMoves().has(s.userId, roomId) && c.store().rooms().hasPassword(roomId) &&
           !mayAdministerRooms(c, s);
}

std::optional<CallResult> entryRefusal(ChatCore& c, Session& s, Id roomId, bool passwordChecked) {
    if (c.forcedMoves().take(s.userId, roomId))
        return std::nullopt;
    auto& rooms = c.store().rooms();
    if (!passwordChecked && asksPassword(c, s, roomId))
        return CallResult::refuse(QStringLiteral("This room has a password."));
    const int max = rooms.maxUsers(roomId);
    if (max > 0 && c.sessions().inRoom(roomId).size() >= max)
        return CallResult::of(Value::null());
    return std::nullopt;
}

// Uses toAll rather than toRoom, since people in other rooms must also learn that a room appeared,
// changed or went.
void announceRoom(ChatCore& c, const char* type, Id roomId, const Value& body, Id sender) {
    c.events().toAll(QString::fromLatin1(type), body, sender, roomId);
}

} // namespace

void registerRoomMethods(ChatCore& core) {
    ChatCore* c = &core;

    // The sixth value, the room's password, came later: older clients leave it out.
    core.addAsyncMethod(
        Rooms::SWITCH_ROOM, "siIid|S", [c](const CallContext& ctx, CallArgs& a, ChatCore::Reply reply) {
            Session* s = c->authorize(ctx, a, 0, 1);
            const Id to = a.id(3);
            if (!s || !c->store().rooms().exists(to))
                return reply(CallResult::of(Value::null()));
            // Entering (the session looked up again: it may have ended while the password was checked).
            // A checked entry applies only when no later switch of the user came meanwhile: that one
            // has gone ahead, and the late one must not undo it.
            auto enter = [c, ctx, to, reply, userId = s->userId,
                          asked = ++s->roomSwitches](bool passwordChecked) {
                Session* s = c->sessions().byConnection(ctx.connectionId);
                if (!s || !c->store().rooms().exists(to) ||
                    (passwordChecked && (s->userId != userId || s->roomSwitches != asked)))
                    return reply(CallResult::of(Value::null()));
                if (s->roomId != to) {
                    if (auto refusal = entryRefusal(*c, *s, to, passwordChecked)) {
                        qCInfo(lcChatCore)
                            << "user" << s->userId << "may not enter room" << to << refusal->error;
                        return reply(*refusal);
                    }
                    c->leaveRoom(s, Ev::NOTIFICATION_USER_LEAVE_ROOM, Value::null());
                    c->sessions().setRoom(s, to);
                    // Global scope: the newcomer is not yet a member the clients' room filter knows.
                    // A quick return after a lost connection says so (older clients ignore it).
                    Value record = c->records().clientRecord(*s);
                    if (c->isQuickReturn(s->userId, to))
                        record.setMember(QStringLiteral("reconnection"), Value::boolean(true));
                    c->events().toAll(Ev::NOTIFICATION_USER_ENTER_ROOM, record, s->userId, to);
                }
                amf::ValueList members;
                QHash<Id, bool> seesAddress; // by the member's group
                for (const Session* m : c->sessions().inRoom(to)) {
                    auto it = seesAddress.find(m->groupId);
                    if (it == seesAddress.end())
                        it = seesAddress.insert(m->groupId, c->rights().seesAddressOf(*s, m->groupId));
                    members.append(c->records().clientRecord(*m, it.value() && m != s));
                }
                reply(CallResult::of(Value::object({
                    {"clientsOnline", Value::array(members)},
                    {"lastMessages", messagesOf(c->store().messages().last(to, keepPerRoom(*c)))},
                })));
            };
            const QString digest = a.text(5).toLower();
            if (s->roomId == to || digest.isEmpty() || !asksPassword(*c, *s, to))
                return enter(false);
            // PBKDF2 runs on the login pool, with its limits: guessing a room's password is slowed
            // down like guessing an account's.
            if (const auto refusal = c->logins().admit(ctx.connectionId, ctx.address))
                return reply(CallResult::refuse(*refusal));
            c->logins().check(ctx.connectionId, ctx.address,
                              QStringLiteral("room %1 user %2").arg(to.value()).arg(s->userId.value()),
                              c->store().rooms().passwordHash(to), digest, [enter, reply](bool ok) {
                                  if (!ok)
                                      return reply(CallResult::refuse(QStringLiteral("Wrong password.")));
                                  enter(true);
                              });
        });

    core.addMethod(Rooms::CREATE_ROOM, "siss", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        if (!s ||
            !(mayAdministerRooms(*c, *s) || (c->rights().groupPermissions(s->groupId) & AllowCreateRoom)))
            return refusedCall();
        const QString name = a.text(2).trimmed();
        if (name.isEmpty() || name.size() > kMaxRoomNameChars)
            return CallResult::refuse(QStringLiteral("Bad room name."));
        bool ok = false;
        const int max = a.text(3).trimmed().toInt(&ok);
        const auto id =
            c->store().rooms().create({{"name", name}, {"max_users", ok ? qBound(0, max, 100000) : 0}});
        if (!id)
            return CallResult::refuse(QStringLiteral("The room cannot be created."));
        announceRoom(*c, Ev::NOTIFICATION_ROOM_CREATED, *id, c->records().roomRecord(*id), s->userId);
        return CallResult::of(Value::number(id->toDouble()));
    });

    core.addMethod(Rooms::SET_DEFAULT_ROOM, "sii", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        if (!s || !mayAdministerRooms(*c, *s))
            return refusedCall();
        return CallResult::of(Value::boolean(c->store().rooms().setDefaultRoom(a.id(2))));
    });

    core.addMethod(Rooms::DELETE_ROOM, "sii", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        const Id room = a.id(2);
        if (!s || !mayAdministerRooms(*c, *s) || !c->store().rooms().remove(room))
            return refusedCall();
        for (Session* m : c->sessions().inRoom(room).values())
            c->sessions().setRoom(m, 0);
        c->store().messages().clearRoom(room);
        announceRoom(*c, Ev::NOTIFICATION_ROOM_DELETED, room, Value::number(room.toDouble()), s->userId);
        return CallResult::of(Value::boolean(true));
    });

    // The editable room fields, at the positions both ends take from the catalogue. A null or
    // masked password leaves it unchanged.
    core.addMethod(Rooms::CHANGE_ROOM, "siisiSSiSSn", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, Rooms::CHANGE_ROOM_TOKEN, Rooms::CHANGE_ROOM_USER_ID);
        const Id room = a.id(Rooms::CHANGE_ROOM_ROOM_ID);
        if (!s || !mayAdministerRooms(*c, *s))
            return refusedCall();
        const QString name = a.text(Rooms::CHANGE_ROOM_NAME).trimmed();
        if (name.isEmpty() || name.size() > kMaxRoomNameChars)
            return CallResult::refuse(QStringLiteral("Bad room name."));
        const double color = a.number(Rooms::CHANGE_ROOM_NAME_TEXT_COLOR);
        QVariantMap fields{
            {"name", name},
            {"max_users", QVariant(static_cast<int>(
                              qBound<qint64>(0LL, a.integer(Rooms::CHANGE_ROOM_MAX_USERS), 100000LL)))},
            {"welcome_message", a.text(Rooms::CHANGE_ROOM_WELCOME_MESSAGE)},
            {"room_index", QVariant(static_cast<int>(a.integer(Rooms::CHANGE_ROOM_ROOM_INDEX)))},
            {"room_info_text", a.text(Rooms::CHANGE_ROOM_ROOM_INFO_TEXT)},
            {"icon_image", a.text(Rooms::CHANGE_ROOM_ICON_IMAGE)},
            {"name_text_color", QVariant::fromValue(static_cast<uint>(qBound(0.0, color, 16777215.0)))},
        };
        if (!a.isNull(Rooms::CHANGE_ROOM_PASSWORD) &&
            a.text(Rooms::CHANGE_ROOM_PASSWORD) != RoomStore::kPasswordMask)
            fields.insert("password", a.text(Rooms::CHANGE_ROOM_PASSWORD));
        if (!c->store().rooms().update(room, fields))
            return refusedCall();
        announceRoom(*c, Ev::NOTIFICATION_ROOM_UPDATED, room, c->records().roomRecord(room), s->userId);
        return CallResult::of(Value::boolean(true));
    });

    core.addMethod(Room::SEND_MESSAGE, "sis", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, -1);
        const QString sent = a.text(2);
        if (!s || !s->roomId || s->roomId != a.id(1) || sent.isEmpty() || sent.size() > kMaxMessageChars)
            return refusedCall();
        if (s->textBanUntil.isValid() && s->textBanUntil > c->now())
            return CallResult::refuse(QStringLiteral("Gagged."));
        if (!(c->rights().groupPermissions(s->groupId) & AllowSendMessage))
            return CallResult::refuse(QStringLiteral("The group may not send messages."));
        if (auto refusal = c->rates().messageRefusal(*s))
            return CallResult::refuse(*refusal);
        if (auto refusal = c->rates().userMessageLimitRefusal(*s))
            return CallResult::refuse(*refusal);
        const QString text = c->site().badWords.censorMarkup(sent);
        // Nothing is confirmed or delivered that was not stored.
        if (!c->store().messages().append(s->roomId, s->userId, s->loginCensored, text, c->now(),
                                          keepPerRoom(*c)))
            return CallResult::refuse(QStringLiteral("The message could not be saved. Try again later."));
        c->events().toRoom(s->roomId, Ev::MESSAGE_ROOM, Value::string(text), s->userId);
        return CallResult::of(Value::boolean(true));
    });

    core.addMethod(Room::SEND_PRIVATE_MESSAGE, "sisi", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        const QString text = a.text(2);
        const Id to = a.id(3);
        if (!s || to == s->userId || text.isEmpty() || text.size() > kMaxMessageChars)
            return refusedCall();
        // The sender is told when there is nobody to deliver to, as he cannot see it otherwise.
        if (!c->sessions().byUser(to))
            return CallResult::refuse(QStringLiteral("The user is offline."));
        if (!c->rights().mayContact(*s, to) || c->rights().isBlockedBy(to, *s))
            return refusedCall();
        if (s->textBanUntil.isValid() && s->textBanUntil > c->now())
            return CallResult::refuse(QStringLiteral("Gagged."));
        if (auto refusal = c->rates().messageRefusal(*s))
            return CallResult::refuse(*refusal);
        if (auto refusal = c->rates().userMessageLimitRefusal(*s))
            return CallResult::refuse(*refusal);
        c->events().toUser(to, Ev::MESSAGE_PRIVATE, Value::string(c->site().badWords.censorMarkup(text)),
                           s->userId);
        return CallResult::of(Value::boolean(true));
    });

    core.addMethod(Room::REQUEST_CLIENTS_COUNT, "sii", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->authorize(ctx, a, 0, 1);
        if (!s)
            return refusedCall();
        return CallResult::of(Value::integer(c->records().visibleCount(a.id(2), s)));
    });

    core.addMethod(Room::GET_LOGIN_PAGE_LAST_MESSAGES, "", [c](const CallContext&, CallArgs&) {
        QVariantList open;
        for (const QVariant& m : c->store().messages().lastAnyRoom(20))
            if (!c->store().rooms().hasPassword(m.toMap().value("room_id").toLongLong()))
                open.append(m);
        return CallResult::of(messagesOf(open));
    });

    core.addMethod(Room::GET_MESSAGES_TILL, "ii", [c](const CallContext& ctx, CallArgs& a) {
        Session* s = c->sessionOf(ctx);
        const Id room = a.id(0);
        if (!s || (c->store().rooms().hasPassword(room) && s->roomId != room))
            return refusedCall();
        return CallResult::of(messagesOf(
            c->store().messages().last(room, static_cast<int>(qBound<qint64>(1LL, a.integer(1), 100LL)))));
    });
}

} // namespace brivo::server
