// Moderation with and without rights, ban tokens, microphone ban expiry, forced room moves.
#include "ChatServerFixture.h"
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"

using namespace brivo::test;
using brivo::amf::Value;
namespace C = brivo::protocol::ChatClientService;
namespace R = brivo::protocol::ChatRoomService;
namespace D = brivo::protocol::DataService;
namespace Ev = brivo::protocol::ServerEventTypes;

namespace {

// Lets moderators, plain members and administrators act on other users and checks both the answer
// to the caller and the events that reach the target, the room and outsiders. Most tests send the
// action through act, which builds the argument list the method expects, then wait for an event
// and inspect its sender, receiver, scope and body. Bans are followed through their whole life:
// refused logins, the stored record, the token and the end by lifting or by advancing the server's
// clock. All clients connect from one address, so a guest's login ban also affects guests who log
// in later.
class ModerationTest : public ChatServerFixture {
protected:
    /// Calls one moderation method of moderator on target.
    CallOutcome act(TestChatClient* moderator, const char* method, TestChatClient* target, int minutes = 5) {
        // Compared as strings, since comparing the char pointers would compare addresses and not
        // names.
        const QString m = QString::fromLatin1(method);
        // A room change has its own argument list: no room of the moderator and no minutes, but
        // the destination, which is otherRoom() for any call made through here.
        if (m == QLatin1String(D::CHANGE_CLIENT_ROOM))
            return moderator->call(method, {moderator->tokenValue(), moderator->idValue(), target->idValue(),
                                            Value::number(otherRoom())});
        brivo::amf::ValueList v{moderator->tokenValue(), Value::number(moderator->roomId()),
                                moderator->idValue(), target->idValue()};
        // A kick has no duration, so minutes is ignored for it. The four bans take it as their
        // last value.
        if (m != QLatin1String(R::KICK_CLIENT))
            v.append(Value::number(minutes));
        return moderator->call(method, v);
    }
};

struct Action {
    const char* method;
    const char* event; // what the target receives
};
// Each row pairs a method with the event that proves it took effect. A room change is announced as
// a control event, which the target's client has to carry out itself.
const Action kActions[] = {
    {R::KICK_CLIENT, Ev::NOTIFICATION_USER_KICKED},     {R::BAN_CLIENT, Ev::NOTIFICATION_USER_BANNED},
    {R::BAN_AUDIO, Ev::NOTIFICATION_USER_BANNED_AUDIO}, {R::BAN_VIDEO, Ev::NOTIFICATION_USER_BANNED_VIDEO},
    {R::BAN_TEXT, Ev::NOTIFICATION_USER_BANNED_TEXT},   {D::CHANGE_CLIENT_ROOM, Ev::CONTROL_USER_CHANGE_ROOM},
};

TEST_F(ModerationTest, EveryActionNeedsRightsOverTheTargetsGroup) {
    TestChatClient* mod = memberIn("mod", lobby());
    TestChatClient* plain = memberIn("alice", lobby());
    TestChatClient* admin = memberIn("admin", lobby());
    int n = 0;
    for (const Action& a : kActions) {
        // Each action gets a fresh guest, Target0 to Target5, because a kick or a ban ends the
        // session of the one before.
        TestChatClient* target = guestIn(QStringLiteral("Target%1").arg(n++), lobby());
        // A member rules nobody, a moderator does not rule an administrator, nobody rules himself.
        EXPECT_FALSE(act(plain, a.method, target).ok) << a.method;
        EXPECT_FALSE(act(mod, a.method, admin).ok) << a.method;
        EXPECT_FALSE(act(mod, a.method, mod).ok) << a.method;
        // The refused calls must leave no trace. A round trip on both connections lets a stray
        // event arrive before the lists are checked for emptiness.
        target->sync();
        admin->sync();
        EXPECT_TRUE(target->eventsOf(a.event).isEmpty()) << a.method;
        EXPECT_TRUE(admin->eventsOf(a.event).isEmpty()) << a.method;

        // The same moderator and arguments now succeed on a guest, which shows that the refusals
        // above came from missing rights and not from a malformed call.
        ASSERT_TRUE(act(mod, a.method, target).ok) << a.method;
        ASSERT_TRUE(target->waitEvent(a.event)) << a.method;
        const QVariantMap e = target->eventsOf(a.event).first().toMap();
        EXPECT_EQ(e.value("sender").toInt(), mod->id()) << a.method;
        // A guest's ban holds his address: the next targets come from the same one.
        server().store().bans().liftForAddress("127.0.0.1");
    }
}

TEST_F(ModerationTest, ABannedGuestStaysOutUnderAnyNicknameUntilTheBanEnds) {
    TestChatClient* mod = memberIn("mod", lobby());
    TestChatClient* target = guestIn("Troll", lobby());
    // Kept for the lookup below, which must find that the ban removed the guest's user record.
    const int trollId = target->id();
    ASSERT_TRUE(act(mod, R::BAN_CLIENT, target, 10).ok);
    ASSERT_TRUE(target->waitEvent(Ev::NOTIFICATION_USER_BANNED));
    // The guest's account went with his session; the ban stayed, with his name and address.
    EXPECT_FALSE(server().store().users().byId(trollId));
    // Active is judged by the server's own clock, the one advanceClock moves, not by the time of
    // the machine.
    const auto bans = server().store().bans().active(server().core().now());
    ASSERT_EQ(bans.size(), 1);
    EXPECT_EQ(bans.first().login, "Troll");
    EXPECT_EQ(bans.first().address, "127.0.0.1");

    // The old nickname and a new one are both refused. With the account gone, the new one can only
    // be caught by the address.
    for (const char* nick : {"Troll", "Angel"}) {
        TestChatClient* back = connectClient();
        const CallOutcome r =
            back->call(C::LOGIN_GUEST, {Value::string(nick), Value::number(0), Value::string("false")});
        // The refusal arrives as a normal reply whose map carries a message, so the text is
        // checked here instead of an error.
        EXPECT_TRUE(r.map().value("message").toString().startsWith("You are banned until")) << nick;
    }
    // Members and administrators behind the same address are not the troll.
    EXPECT_TRUE(connectClient()->loginMember("alice", kPassword));
    EXPECT_TRUE(connectClient()->loginMember("admin", kPassword));

    // Eleven minutes against a ban of ten. Angel, refused above, can then log in from the same
    // address.
    server().advanceClock(11 * 60 * 1000);
    TestChatClient* later = connectClient();
    EXPECT_TRUE(later->loginGuest("Angel"));
}

TEST_F(ModerationTest, AMembersBanHoldsHisAddressOnlyWhenTheSiteAsksForIt) {
    TestChatClient* admin = memberIn("admin", lobby());
    for (const bool byAddress : {false, true}) {
        SCOPED_TRACE(byAddress ? "ban_member_address" : "default");
        // Set before the ban is made. No restart is needed here: the second round sees the changed
        // value on the running server.
        server().store().options().set("ban_member_address", byAddress ? "1" : "0");
        TestChatClient* bob = memberIn("bob", lobby());
        ASSERT_TRUE(act(admin, R::BAN_CLIENT, bob, 10).ok);
        ASSERT_TRUE(bob->waitEvent(Ev::NOTIFICATION_USER_BANNED));
        // Bob's own account is shut out under either setting. Only the two logins after this one
        // depend on the address.
        EXPECT_FALSE(connectClient()->loginMember("bob", kPassword));
        // With the option off, alice gets in from bob's address. With it on she is refused,
        // although a guest's ban, as tested above, leaves members alone.
        EXPECT_EQ(connectClient()->loginMember("alice", kPassword), !byAddress);
        EXPECT_EQ(connectClient()->loginGuest(QStringLiteral("Visitor%1").arg(byAddress)), !byAddress);
        // Without lifting the ban, bob could not log in for the second round.
        server().store().bans().liftForUser(bob->id());
    }
}

TEST_F(ModerationTest, KickEndsTheSessionAndTellsTheRoom) {
    TestChatClient* mod = member("mod"); // moderating from outside the room
    TestChatClient* target = guestIn("Kicked", lobby());
    TestChatClient* bystander = guestIn("Bystander", lobby());
    ASSERT_TRUE(act(mod, R::KICK_CLIENT, target).ok);
    // The bystander hears of it too. The body names the kicked user and the receiver is the room
    // he was in.
    ASSERT_TRUE(bystander->waitEvent(Ev::NOTIFICATION_USER_KICKED));
    const QVariantMap e = bystander->eventsOf(Ev::NOTIFICATION_USER_KICKED).first().toMap();
    EXPECT_EQ(e.value("body").toInt(), target->id());
    EXPECT_EQ(e.value("receiver").toInt(), lobby());
    EXPECT_EQ(e.value("scope").toInt(), 2); // the moderator is not a member of the room
    // The token of the ended session no longer opens anything: asking for the initial data returns
    // no value.
    EXPECT_FALSE(target->call(C::GET_INITIAL_DATA, {target->tokenValue()}).value.isValid());
}

// A session that a moderator ends is logged out for everybody: every client counts every room,
// and a deleted user must not stay listed anywhere.
TEST_F(ModerationTest, KickBanAndDeleteLogTheTargetOutForEveryone) {
    TestChatClient* admin = memberIn("admin", lobby());
    // Sits in another room, so a log-out that reaches this client was not limited to the target's
    // room.
    TestChatClient* elsewhere = guestIn("Elsewhere", otherRoom());
    // Members: a guest's login ban would hold this test's own address.
    const struct {
        const char* method;
        const char* login;
        bool deleteUser;
    } cases[] = {{R::KICK_CLIENT, "alice", false},
                 {R::BAN_CLIENT, "bob", false},
                 {D::DELETE_CHAT_CLIENT, "mod", true}};
    for (const auto& k : cases) {
        TestChatClient* target = memberIn(k.login, lobby());
        // Deleting a user has a different argument list without a room, so it cannot go through
        // act. The kick and the ban can.
        const CallOutcome r = k.deleteUser ? admin->call(k.method, {admin->tokenValue(), admin->idValue(),
                                                                    target->idValue(), Value::number(0)})
                                           : act(admin, k.method, target);
        ASSERT_TRUE(r.ok) << k.method;
        // Events of earlier rounds stay in this client's list, so the wait matches the current
        // target's id and his room. Any log-out at all would be satisfied by the previous case.
        ASSERT_TRUE(elsewhere->waitEvent(Ev::NOTIFICATION_USER_LOGGED_OUT, [&](const QVariantMap& e) {
            return e.value("sender").toInt() == target->id() && e.value("receiver").toInt() == lobby();
        })) << k.method;
    }
}

TEST_F(ModerationTest, ModeratorsClearTheirRoomsText) {
    TestChatClient* mod = memberIn("mod", lobby());
    TestChatClient* plain = memberIn("alice", lobby());
    TestChatClient* outside = guestIn("Outside", otherRoom());
    // Clearing is an ordinary posted event without a body. The room to clear is the last value, so
    // a caller can name a room he is not in, which the second check below relies on.
    const auto clear = [&](TestChatClient* who, int room) {
        return who->call(D::POST_EVENT,
                         {who->tokenValue(), Value::number(1), Value::string(Ev::CONTROL_ROOM_CLEAR_TEXT),
                          Value::null(), who->idValue(), Value::number(room)});
    };
    EXPECT_FALSE(clear(plain, lobby()).ok) << "no clear-text right";
    EXPECT_FALSE(clear(mod, otherRoom()).ok) << "only his own room";
    ASSERT_TRUE(clear(mod, lobby()).ok);
    ASSERT_TRUE(plain->waitEvent(Ev::CONTROL_ROOM_CLEAR_TEXT));
    EXPECT_EQ(plain->eventsOf(Ev::CONTROL_ROOM_CLEAR_TEXT).first().toMap().value("sender").toInt(),
              mod->id());
    // The round trip lets a wrongly addressed event arrive before its absence is asserted.
    outside->sync();
    EXPECT_TRUE(outside->eventsOf(Ev::CONTROL_ROOM_CLEAR_TEXT).isEmpty());
}

TEST_F(ModerationTest, BanTokenOnlyInTheBannedCopyAndRecognisedAtStart) {
    TestChatClient* mod = memberIn("mod", lobby());
    TestChatClient* target = memberIn("bob", lobby());
    TestChatClient* bystander = guestIn("Bystander", lobby());
    ASSERT_TRUE(act(mod, R::BAN_CLIENT, target, 60).ok);

    ASSERT_TRUE(target->waitEvent(Ev::NOTIFICATION_USER_BANNED));
    // The banned user's copy has a map as its body, with his id and the token. The copies for
    // others have the same shape without the token.
    const QVariantMap own =
        target->eventsOf(Ev::NOTIFICATION_USER_BANNED).first().toMap().value("body").toMap();
    EXPECT_EQ(own.value("clientId").toInt(), target->id());
    const QString token = own.value("token").toString();
    EXPECT_GE(token.size(), 32);

    ASSERT_TRUE(bystander->waitEvent(Ev::NOTIFICATION_USER_BANNED));
    const QVariantMap others =
        bystander->eventsOf(Ev::NOTIFICATION_USER_BANNED).first().toMap().value("body").toMap();
    EXPECT_EQ(others.value("clientId").toInt(), target->id());
    EXPECT_FALSE(others.contains("token"));
    // The moderator who made the ban is no exception: his copy lacks the token as well.
    ASSERT_TRUE(mod->waitEvent(Ev::NOTIFICATION_USER_BANNED));
    EXPECT_FALSE(
        mod->eventsOf(Ev::NOTIFICATION_USER_BANNED).first().toMap().value("body").toMap().contains("token"));

    // A new connection that has not logged in, so the server can recognise the banned user by
    // nothing but the token.
    TestChatClient* restart = connectClient();
    EXPECT_EQ(restart->call(D::GET_STARTUP_SETTINGS, {Value::string(token)}).map().value("banned"), true);
    // While banned, the reply also leaves out the options a client would start with.
    EXPECT_FALSE(restart->call(D::GET_STARTUP_SETTINGS, {Value::string(token)}).map().contains("options"));
    EXPECT_FALSE(restart->loginMember("bob", kPassword));

    // Lifting the ban frees both the account and the token.
    TestChatClient* admin = member("admin");
    ASSERT_TRUE(admin->call(R::UNBAN_CLIENT, {admin->idValue(), target->idValue()}).ok);
    // The same token on the same connection now answers false, so the state is looked up at each
    // request and not remembered for the connection.
    EXPECT_EQ(restart->call(D::GET_STARTUP_SETTINGS, {Value::string(token)}).map().value("banned"), false);
    EXPECT_TRUE(connectClient()->loginMember("bob", kPassword));
}

TEST_F(ModerationTest, MicrophoneBanBlocksTheMicAndExpires) {
    TestChatClient* mod = memberIn("mod", lobby());
    TestChatClient* target = guestIn("Singer", lobby());
    const Value farId = Value::string("3b241101-e2bb-4255-8caf-4136c566a962");
    // The microphone is switched on first, so that the ban has something to turn off and the later
    // refusal of this very call can only be due to the ban.
    ASSERT_TRUE(
        target->call(C::TURN_ON_MIC, {target->tokenValue(), Value::number(lobby()), target->idValue(), farId})
            .ok);
    ASSERT_TRUE(act(mod, R::BAN_AUDIO, target, 2).ok);
    ASSERT_TRUE(mod->waitEvent(Ev::NOTIFICATION_USER_BANNED_AUDIO));
    EXPECT_EQ(mod->eventsOf(Ev::NOTIFICATION_USER_BANNED_AUDIO).first().toMap().value("body").toInt(),
              target->id());
    // A ban does more than forbid the next attempt: the running microphone is turned off and the
    // room is told.
    EXPECT_TRUE(mod->waitEvent(Ev::NOTIFICATION_MIC_TURN_OFF));
    EXPECT_FALSE(
        target->call(C::TURN_ON_MIC, {target->tokenValue(), Value::number(lobby()), target->idValue(), farId})
            .ok);

    // The record tells newcomers when the ban started.
    QVariantMap rec;
    // Looks for the target among the members in the newcomer's entry reply. If he is missing, rec
    // stays empty and the date check fails.
    for (const QVariant& m : guest("Newcomer")->enter(lobby()).toMap().value("clientsOnline").toList())
        if (m.toMap().value("id").toInt() == target->id())
            rec = m.toMap();
    EXPECT_TRUE(rec.value("ban_audio").toDateTime().isValid());

    // Three minutes against a ban of two. The expiry is announced without any call by the target,
    // and the moderator hears of it too.
    server().advanceClock(3 * 60 * 1000);
    ASSERT_TRUE(target->waitEvent(Ev::NOTIFICATION_USER_BANNED_AUDIO_EXPIRED));
    const QVariantMap e = target->eventsOf(Ev::NOTIFICATION_USER_BANNED_AUDIO_EXPIRED).first().toMap();
    EXPECT_EQ(e.value("receiver").toInt(), target->id());
    EXPECT_TRUE(mod->waitEvent(Ev::NOTIFICATION_USER_BANNED_AUDIO_EXPIRED));
    EXPECT_TRUE(
        target->call(C::TURN_ON_MIC, {target->tokenValue(), Value::number(lobby()), target->idValue(), farId})
            .ok);
}

TEST_F(ModerationTest, TextBanSilencesMessagesUntilItEnds) {
    TestChatClient* mod = memberIn("mod", lobby());
    TestChatClient* target = guestIn("Chatty", lobby());
    ASSERT_TRUE(act(mod, R::BAN_TEXT, target, 1).ok);
    // One argument list serves both attempts, so the ban's end is the only thing that differs
    // between them.
    const brivo::amf::ValueList msg{target->tokenValue(), Value::number(lobby()), Value::string("hi")};
    EXPECT_FALSE(target->call(R::SEND_MESSAGE, msg).ok);
    // One second more than the ban's single minute.
    server().advanceClock(61 * 1000);
    EXPECT_TRUE(target->call(R::SEND_MESSAGE, msg).ok);
}

TEST_F(ModerationTest, ForcedMoveGetsThroughAFullRoom) {
    TestChatClient* mod = memberIn("mod", lobby());
    const int max = server().store().rooms().maxUsers(smallRoom());
    // Fills the room to its exact limit, at which an ordinary entry is refused.
    for (int i = 0; i < max; ++i)
        guestIn(QStringLiteral("Filler%1").arg(i), smallRoom());
    TestChatClient* target = guestIn("Moved", lobby());
    // Called directly because act would send the target to otherRoom() and not to the full one.
    ASSERT_TRUE(mod->call(D::CHANGE_CLIENT_ROOM,
                          {mod->tokenValue(), mod->idValue(), target->idValue(), Value::number(smallRoom())})
                    .ok);
    ASSERT_TRUE(target->waitEvent(Ev::CONTROL_USER_CHANGE_ROOM));
    const QVariantMap e = target->eventsOf(Ev::CONTROL_USER_CHANGE_ROOM).first().toMap();
    EXPECT_EQ(e.value("scope").toInt(), 0);
    EXPECT_EQ(e.value("receiver").toInt(), target->id());
    EXPECT_EQ(e.value("body").toInt(), smallRoom());
    // The server does not move the target by itself. His client enters after the event, and the
    // earlier order from the moderator is what lets him in beyond the limit.
    EXPECT_TRUE(target->enter(smallRoom()).isValid());
}

TEST_F(ModerationTest, ActivePermissionsOverAClient) {
    TestChatClient* mod = member("mod");
    TestChatClient* g = guest("Someone");
    // The answer describes what the caller may do to the given user, so swapping the two ids asks
    // the opposite question. Both users are logged in but have entered no room.
    const QVariantMap p =
        mod->call(C::GET_ACTIVE_PERMISSIONS, {mod->tokenValue(), mod->idValue(), g->idValue()}).map();
    EXPECT_EQ(p.value("canKick"), true);
    EXPECT_EQ(p.value("canBan"), true);
    const QVariantMap none =
        g->call(C::GET_ACTIVE_PERMISSIONS, {g->tokenValue(), g->idValue(), mod->idValue()}).map();
    for (const char* k : {"canKick", "canBan", "canBanAudio", "canBanText", "canSwitchRoom"})
        EXPECT_EQ(none.value(k), false) << k;
}

} // namespace
