// What one user may do to the others through the chat's calls: floods, blocked senders, gagged
// texts, lifting others' bans, inheriting a departed user's identity.
#include "ChatServerFixture.h"
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "server/storage/DemoSeeder.h"

using namespace brivo::test;
using brivo::amf::Value;
namespace C = brivo::protocol::ChatClientService;
namespace R = brivo::protocol::ChatRoomService;
namespace D = brivo::protocol::DataService;
namespace P = brivo::protocol::ProfileService;
namespace Ev = brivo::protocol::ServerEventTypes;

namespace {

// The flood test sends these in turn and adds up what arrives, and the block test tries them one
// by one. A type added here is covered by both.
const char* const kPersonalTypes[] = {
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

// A well-formed republish body holding two stream ids. The gag test depends on its shape: this
// body passes for a gagged user, while free text under the same event type is refused.
const QString kRepublish = QStringLiteral(
    R"({"prevId":"6f1c9d2e-3b4a-4c5d-9e8f-0a1b2c3d4e5f","nearId":"9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d"})");

class AbuseTest : public ChatServerFixture {
protected:
    // Sends an event in the name of from, with his own token and id. The meaning of receiver
    // follows scope: the tests pass a user's id with scope 0 and a room's id with scope 1.
    CallOutcome post(TestChatClient* from, int scope, const QString& type, const Value& body,
                     qint64 receiver) {
        return from->call(D::POST_EVENT, {from->tokenValue(), Value::number(scope), Value::string(type), body,
                                          from->idValue(), Value::number(receiver)});
    }
};

// Each kind of call that reaches other users has its own allowance; past it the call is refused
// with a message and nothing reaches anybody.
TEST_F(AbuseTest, FloodsOfEveryKindAreRefusedPastTheLimit) {
    // Each case drives one kind of call until it is refused, then compares three things: how many
    // calls were accepted, the exact refusal, and how many events the target received. At the end
    // a minute passes and the call must work again.
    struct Flood {
        const char* what;
        std::function<CallOutcome(TestChatClient* from, TestChatClient* to, int i)> send;
        const char* event; // what the receiver would get (null: any personal type)
        // The allowance per minute, from which the expected burst is worked out below.
        int perMinute;
        const char* refusal;
    };
    // Default limits, read from the same type the server uses rather than written out as numbers.
    // The counts below match as long as the fixture's server runs with these defaults.
    const brivo::server::ServerLimits limits;
    const QList<Flood> floods = {
        {"personal events of every type, in turn",
         [&](auto* from, auto* to, int i) {
             // The type changes with i and wraps after the last one, yet the case expects a single
             // burst over the whole mix. An allowance kept per type would let more calls through
             // and fail the count. The republish body goes with each type, so that one type which
             // is particular about its body accepts it too.
             return post(from, 0, kPersonalTypes[i % std::size(kPersonalTypes)], Value::string(kRepublish),
                         to->id());
         },
         nullptr, limits.personalEventsPerMinute,
         "You are sending invitations and notices too fast. Wait a moment."},
        {"typing notices",
         [&](auto* from, auto* to, int) {
             return from->call(C::TYPE_START, {from->tokenValue(), from->idValue(), to->idValue()});
         },
         Ev::NOTIFICATION_USER_TYPE_START, limits.typingPerMinute,
         "Typing notices come too fast. Wait a moment."},
        {"status texts",
         [&](auto* from, auto*, int i) {
             // The text is the loop counter, so no two calls in the flood carry the same status.
             // The profile and settings cases vary their content in the same way.
             return from->call(C::SET_STATUS, {from->tokenValue(), Value::number(from->roomId()),
                                               from->idValue(), Value::string(QString::number(i))});
         },
         Ev::NOTIFICATION_USER_STATUS_CHANGED, limits.statusChangesPerMinute,
         "You are changing your status too often. Wait a moment."},
        {"profile saves",
         [&](auto* from, auto*, int i) {
             return from->call(P::SAVE_PROFILE,
                               {from->tokenValue(), from->idValue(),
                                Value::string(QStringLiteral("{\"aboutMe\":\"%1\"}").arg(i))});
         },
         Ev::NOTIFICATION_USER_PROFILE_CHANGED, limits.profileSavesPerMinute,
         "You are saving your profile too often. Wait a moment."},
        {"settings saves",
         [&](auto* from, auto*, int i) {
             return from->call(
                 P::SAVE_SETTINGS,
                 {from->idValue(),
                  Value::string(QStringLiteral("{\"whoCanViewWebcam\":-1,\"fontSize\":%1}").arg(i))});
         },
         Ev::NOTIFICATION_USER_SETTINGS_CHANGED, limits.settingsSavesPerMinute,
         "You are saving your settings too often. Wait a moment."},
    };
    int n = 0;
    for (const Flood& f : floods) {
        SCOPED_TRACE(f.what);
        ++n;
        // A new pair of guests for each case, numbered by n, so an allowance used up in one case
        // cannot affect the next and the target starts with no events from earlier floods.
        TestChatClient* from = guestIn(QStringLiteral("Flooder%1").arg(n), lobby());
        TestChatClient* to = guestIn(QStringLiteral("Target%1").arg(n), lobby());
        // A quarter of the minute's allowance may come at once, but at least 3. With 30 per
        // minute, 30 / 4 gives 7 in integer division; with 8 it gives 2, which is raised to 3.
        const int burst = qMax(3, f.perMinute / 4);
        int accepted = 0;
        CallOutcome last;
        // Four times the burst is tried, which is more than should pass. If the limit did not
        // work, the loop would still end and accepted would be burst * 4 instead of burst.
        for (int i = 0; i < burst * 4; ++i) {
            last = f.send(from, to, i);
            if (!last.ok)
                break;
            ++accepted;
        }
        EXPECT_EQ(accepted, burst);
        EXPECT_EQ(last.error, f.refusal);
        // Brings the receiver up to date before counting, so that events still on their way are
        // not missed.
        to->sync();
        qsizetype received = 0;
        if (f.event)
            received = to->eventsOf(f.event).size();
        else
            for (const char* type : kPersonalTypes)
                received += to->eventsOf(type).size();
        // An exact match shows two things: each accepted call reached the target once, and the
        // refused one did not reach him.
        EXPECT_EQ(received, burst);
        // The allowance comes back with time.
        server().advanceClock(60'000);
        // The argument 1000 lies beyond the values used in the loop, so the content is new again.
        // For the personal events, 1000 % 10 picks the first type.
        EXPECT_TRUE(f.send(from, to, 1000).ok);
    }
}

// The block is set by the receiver and applies to what the other one sends him. Both halves are
// checked: the sender's call fails, and the receiver gets nothing.
TEST_F(AbuseTest, ABlockedSendersPersonalEventsOfEveryTypeAreDropped) {
    TestChatClient* blocker = guestIn("Blocker", lobby());
    TestChatClient* pest = guestIn("Pest", lobby());
    ASSERT_TRUE(
        blocker->call(C::ADD_BLOCKED, {blocker->tokenValue(), blocker->idValue(), pest->idValue()}).ok);
    for (const char* type : kPersonalTypes) {
        SCOPED_TRACE(type);
        // QLatin1String compares the characters; comparing the two pointers would depend on where
        // the strings are stored. The republish event gets its proper body, so that the refusal
        // cannot come from a malformed one.
        const bool republish = QLatin1String(type) == QLatin1String(Ev::NOTIFICATION_USER_STREAM_REPUBLISH);
        EXPECT_FALSE(
            post(pest, 0, type, republish ? Value::string(kRepublish) : Value::null(), blocker->id()).ok);
    }
    // Typing notices go through a call of their own and are not in kPersonalTypes, so they need a
    // separate check.
    EXPECT_FALSE(pest->call(C::TYPE_START, {pest->tokenValue(), pest->idValue(), blocker->idValue()}).ok);
    blocker->sync();
    for (const char* type : kPersonalTypes)
        EXPECT_TRUE(blocker->eventsOf(type).isEmpty()) << type;
    // The other way round nothing is blocked.
    EXPECT_TRUE(post(blocker, 0, Ev::NOTIFICATION_INVITE_ROOM, Value::null(), pest->id()).ok);
}

TEST_F(AbuseTest, AGagCoversEveryTextOthersSee) {
    TestChatClient* mod = memberIn("mod", lobby());
    TestChatClient* g = guestIn("Gagged", lobby());
    TestChatClient* other = guestIn("Reader", lobby());
    // The moderator gags the guest in the lobby. The writing attempts below come after it and
    // would be accepted or refused for other reasons without it.
    ASSERT_TRUE(mod->call(R::BAN_TEXT, {mod->tokenValue(), Value::number(lobby()), mod->idValue(),
                                        g->idValue(), Value::number(5)})
                    .ok);
    const QString refusal = QStringLiteral("You are not allowed to write.");
    // The error text is compared, not just the failure, so a call refused for some other cause
    // does not pass as gagged.
    EXPECT_EQ(
        g->call(C::SET_STATUS, {g->tokenValue(), Value::number(lobby()), g->idValue(), Value::string("buy")})
            .error,
        refusal);
    EXPECT_EQ(
        g->call(P::SAVE_PROFILE, {g->tokenValue(), g->idValue(), Value::string("{\"aboutMe\":\"buy\"}")})
            .error,
        refusal);
    // A republish notice could carry text to others in place of ids. It is tried with scope 1 to
    // the room and then with scope 0 to a single user, since both paths reach readers.
    EXPECT_EQ(post(g, 1, Ev::NOTIFICATION_USER_STREAM_REPUBLISH, Value::string("buy now"), lobby()).error,
              refusal);
    EXPECT_EQ(post(g, 0, Ev::NOTIFICATION_USER_STREAM_REPUBLISH, Value::string("buy now"), other->id()).error,
              refusal);
    // What his client itself sends still passes: the stream's ids, an empty status.
    EXPECT_TRUE(post(g, 1, Ev::NOTIFICATION_USER_STREAM_REPUBLISH, Value::string(kRepublish), lobby()).ok);
    // Clearing the status shows nothing to read, so the gag lets it through although the same call
    // with text was refused above.
    EXPECT_TRUE(
        g->call(C::SET_STATUS, {g->tokenValue(), Value::number(lobby()), g->idValue(), Value::string("")})
            .ok);
    other->sync();
    EXPECT_TRUE(other->eventsOf(Ev::NOTIFICATION_USER_PROFILE_CHANGED).isEmpty());
    // One event is the permitted republish to the room. Had the two "buy now" attempts been
    // delivered as well, the reader would have three.
    EXPECT_EQ(other->eventsOf(Ev::NOTIFICATION_USER_STREAM_REPUBLISH).size(), 1);
}

// Lifting a ban needs what setting it needs: the ban right over the user, not a tab.
TEST_F(AbuseTest, AModeratorCannotLiftTheAdministratorsBan) {
    // This account is written straight into the store and does not log in during the test, so the
    // placeholder hash is not put to use. The result is tested before its id is taken from it.
    const auto second = server().store().users().createMember(
        "mod2", QStringLiteral("stored-hash"), QStringLiteral("mod2@example.org"),
        brivo::server::DemoSeeder::kModerators, server().core().now());
    ASSERT_TRUE(second);
    TestChatClient* admin = member("admin");
    TestChatClient* mod = member("mod");
    // Room 0 is given instead of a real room, and the ban is then found in the store as one of
    // kind Login.
    ASSERT_TRUE(admin
                    ->call(R::BAN_CLIENT, {admin->tokenValue(), Value::number(0), admin->idValue(),
                                           Value::number(second->toDouble()), Value::number(60)})
                    .ok);
    EXPECT_FALSE(mod->call(R::UNBAN_CLIENT, {mod->idValue(), Value::number(second->toDouble())}).ok);
    // The failed call alone would not show that the ban is untouched, so the store is asked for it
    // directly.
    EXPECT_TRUE(
        server().store().bans().activeForUser(*second, brivo::server::BanKind::Login, server().core().now()));
    // Where he rules, he lifts; and the administrator lifts his own.
    TestChatClient* alice = member("alice");
    // The administrator sets this ban too, and the moderator may still lift it. What decides is
    // the right over the banned user, not who issued the ban.
    ASSERT_TRUE(admin
                    ->call(R::BAN_TEXT, {admin->tokenValue(), Value::number(0), admin->idValue(),
                                         alice->idValue(), Value::number(60)})
                    .ok);
    EXPECT_TRUE(mod->call(R::UNBAN_CLIENT, {mod->idValue(), alice->idValue()}).ok);
    // This has to come last: lifted earlier, the ban would be missing when the moderator's attempt
    // is checked.
    EXPECT_TRUE(admin->call(R::UNBAN_CLIENT, {admin->idValue(), Value::number(second->toDouble())}).ok);
}

TEST_F(AbuseTest, NobodyInheritsADepartedGuestsIdentity) {
    // The newest account's id is not handed out again.
    TestChatClient* first = guest("First");
    // The id is saved before the logout, because the guest's account is deleted with it, as the
    // lookup below confirms.
    const int id = first->id();
    ASSERT_TRUE(first->call(C::LOGOUT, {first->tokenValue()}).ok);
    ASSERT_FALSE(server().store().users().byId(id));
    TestChatClient* next = guestIn("Next", lobby());
    // Greater, not merely different: ids must keep growing even when the account with the highest
    // one has been deleted. Otherwise the next guest would take over whatever still refers to the
    // old id.
    EXPECT_GT(next->id(), id);
    // The online list, with the far ids stream names are made of, is for logged-in users only.
    ASSERT_TRUE(next->call(C::SET_FAR_ID, {next->tokenValue(), Value::number(lobby()), next->idValue(),
                                           Value::string("6f1c9d2e-3b4a-4c5d-9e8f-0a1b2c3d4e5f")})
                    .ok);
    // Connected but not logged in, which is the state the two checks on this client are about.
    TestChatClient* anonymous = connectClient();
    EXPECT_FALSE(anonymous->call(D::GET_ALL_VISIBLE_CLIENTS_ONLINE, {}).ok);
    const QVariantList online = next->call(D::GET_ALL_VISIBLE_CLIENTS_ONLINE, {}).value.toList();
    // One entry: the first guest has left, and the anonymous connection does not count as a user.
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(online.size(), 1);
    EXPECT_FALSE(online[0].toMap().value("cirrus").toString().isEmpty());
    // The start-up settings can be fetched before login and also list who is online. The same user
    // must appear there, but with the cirrus field empty, or the far id would leak by this route.
    const QVariantList before =
        anonymous->call(D::GET_STARTUP_SETTINGS, {Value::string("")}).map().value("clientsOnline").toList();
    ASSERT_EQ(before.size(), 1);
    EXPECT_TRUE(before[0].toMap().value("cirrus").toString().isEmpty());
}

} // namespace
