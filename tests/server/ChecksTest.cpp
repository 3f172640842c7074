// What the server checks of every claim a client makes.
#include "ChatServerFixture.h"
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"

using namespace brivo::test;
using brivo::amf::Value;
namespace C = brivo::protocol::ChatClientService;
namespace R = brivo::protocol::ChatRoomService;
namespace D = brivo::protocol::DataService;
namespace P = brivo::protocol::ProfileService;
namespace Ev = brivo::protocol::ServerEventTypes;

namespace {

// Adds two shortcuts to the chat fixture: one posts an event under a sender id the test picks
// freely, the other changes who may write to a member.
class ChecksTest : public ChatServerFixture {
protected:
    // The token is that of the calling client, while sender is whatever the test claims, so the
    // two can disagree. The meaning of receiver depends on scope: a user id for 0, a room id for
    // 1.
    CallOutcome post(TestChatClient* from, int scope, const char* type, const Value& body, qint64 sender,
                     qint64 receiver) {
        return from->call(D::POST_EVENT, {from->tokenValue(), Value::number(scope), Value::string(type), body,
                                          Value::number(sender), Value::number(receiver)});
    }
    // Takes 64 bits so that a test can pass a group id beyond the 32-bit range. A failed ASSERT
    // leaves only this helper, and the calling test carries on.
    void setWhoCanMessage(TestChatClient* c, qint64 who) {
        const QString json =
            QStringLiteral("{\"whoCanViewWebcam\":-1,\"whoCanSendPrivateMessage\":%1}").arg(who);
        ASSERT_TRUE(c->call(P::SAVE_SETTINGS, {c->idValue(), Value::string(json)}).ok);
    }
};

// Tries a false identity from each side: a foreign id beside the caller's own token, a foreign id
// in a call that carries no token, and a foreign token on the caller's connection.
TEST_F(ChecksTest, TokenMustBelongToTheNamedUser) {
    TestChatClient* alice = memberIn("alice", lobby());
    TestChatClient* bob = memberIn("bob", lobby());
    // Alice names bob with her own token: nothing happens.
    EXPECT_FALSE(alice
                     ->call(C::TURN_ON_WEBCAM, {alice->tokenValue(), Value::number(lobby()), bob->idValue(),
                                                Value::string("11111111-2222-4333-8444-555555555555")})
                     .ok);
    EXPECT_FALSE(alice->call(C::ADD_BUDDY, {alice->tokenValue(), bob->idValue(), alice->idValue()}).ok);
    // SAVE_SETTINGS has no token among its arguments, so the id can only be held against the user
    // logged in on this connection.
    EXPECT_FALSE(alice->call(P::SAVE_SETTINGS, {bob->idValue(), Value::string("{}")}).ok);
    // Bob's token on alice's connection is refused as well.
    EXPECT_FALSE(
        alice->call(R::SEND_MESSAGE, {bob->tokenValue(), Value::number(lobby()), Value::string("x")}).ok);
    // Sync comes before the lists are read: an event still on its way would make an empty list
    // prove nothing.
    bob->sync();
    EXPECT_TRUE(bob->eventsOf(Ev::NOTIFICATION_CAMERA_TURN_ON).isEmpty());
    EXPECT_TRUE(bob->eventsOf(Ev::MESSAGE_ROOM).isEmpty());
}

// Unlike the calls above, a post with a foreign sender id is not refused. It succeeds, and the id
// is replaced: the forger names the victim, and the receiver sees the forger.
TEST_F(ChecksTest, PostedEventsCarryTheTokensUserAsSender) {
    TestChatClient* forger = guestIn("Forger", lobby());
    TestChatClient* victim = guestIn("Victim", lobby());
    TestChatClient* receiver = guestIn("Receiver", lobby());
    ASSERT_TRUE(
        post(forger, 0, Ev::NOTIFICATION_INVITE_WEBCAM, Value::string(""), victim->id(), receiver->id()).ok);
    ASSERT_TRUE(receiver->waitEvent(Ev::NOTIFICATION_INVITE_WEBCAM));
    const QVariantMap e = receiver->eventsOf(Ev::NOTIFICATION_INVITE_WEBCAM).first().toMap();
    EXPECT_EQ(e.value("sender").toInt(), forger->id());
    EXPECT_EQ(e.value("receiver").toInt(), receiver->id());
    EXPECT_EQ(e.value("scope").toInt(), 0);
}

// Whether a client may post an event depends on type and scope together: NOTIFICATION_INVITE_ROOM
// is refused at scope 2 and accepted at scope 0.
TEST_F(ChecksTest, ClientsPostOnlyTheirOwnKindsOfEvents) {
    TestChatClient* poster = guestIn("Poster", lobby());
    TestChatClient* other = guestIn("Other", lobby());
    struct Case {
        int scope;
        const char* type;
        bool allowed;
    };
    const Case cases[] = {
        {0, Ev::MESSAGE_PRIVATE, false},
        {0, Ev::NOTIFICATION_USER_KICKED, false},
        {1, Ev::MESSAGE_ROOM, false},
        {2, Ev::MESSAGE_GLOBAL_PRIVATE, false},
        {0, Ev::INVITE_PRIVATEVOICE_FORCE, false},
        {2, Ev::NOTIFICATION_INVITE_ROOM, false},
        {0, Ev::NOTIFICATION_INVITE_ROOM, true},
        {0, Ev::NOTIFICATION_USER_START_WATCH_VIDEO, true},
        {0, Ev::INVITE_PRIVATEVOICE, true},
        {0, Ev::PRIVATEVOICE_PLAY, true},
    };
    for (const Case& c : cases) {
        // Scope 1 addresses a room, so the receiver has to be a room id there; the other scopes
        // get the second user's id.
        const qint64 receiver = c.scope == 1 ? lobby() : other->id();
        // The client keeps its events from row to row and one type occurs in two rows, so the
        // check compares the growth of the list, not its length.
        const qsizetype before = other->eventsOf(c.type).size();
        EXPECT_EQ(post(poster, c.scope, c.type, Value::string(""), poster->id(), receiver).ok, c.allowed)
            << c.type;
        other->sync();
        // A refusal must also have no effect: the list grows by one for an allowed post and by
        // nothing for a refused one.
        EXPECT_EQ(other->eventsOf(c.type).size() - before, c.allowed ? 1 : 0) << c.type;
    }
}

// Both posts are alike except for the room id, so only the room decides. The lobby is accepted
// because the poster is in it, the other room is refused.
TEST_F(ChecksTest, RoomPostsOnlyIntoTheSendersRoom) {
    TestChatClient* poster = guestIn("Poster", lobby());
    TestChatClient* far = guestIn("Far", otherRoom());
    TestChatClient* near = guestIn("Near", lobby());
    const Value body = Value::string("{\"prevId\":\"a\",\"nearId\":\"b\"}");
    EXPECT_FALSE(post(poster, 1, Ev::NOTIFICATION_USER_STREAM_REPUBLISH, body, poster->id(), otherRoom()).ok);
    EXPECT_TRUE(post(poster, 1, Ev::NOTIFICATION_USER_STREAM_REPUBLISH, body, poster->id(), lobby()).ok);
    EXPECT_TRUE(near->waitEvent(Ev::NOTIFICATION_USER_STREAM_REPUBLISH));
    // By now the accepted post has reached the lobby; after a sync the client in the other room
    // must still have seen neither post.
    far->sync();
    EXPECT_TRUE(far->eventsOf(Ev::NOTIFICATION_USER_STREAM_REPUBLISH).isEmpty());
}

// The setting is a single number: -3 and -2 are the special values explained below, and a positive
// one is the id of the group whose members may write. The steps build on each other, as each one
// changes the receiver's stored setting or buddy list.
TEST_F(ChecksTest, PersonalPostsFollowTheReceiversWhoCanSetting) {
    TestChatClient* sender = memberIn("alice", lobby());
    TestChatClient* receiver = memberIn("bob", lobby());
    TestChatClient* mod = memberIn("mod", lobby());
    // Posts under the caller's own id, so a refusal comes from the receiver's setting and not from
    // a false sender.
    auto invite = [&](TestChatClient* from) {
        return post(from, 0, Ev::NOTIFICATION_INVITE_ROOM, Value::string(QString::number(lobby())),
                    from->id(), receiver->id())
            .ok;
    };
    setWhoCanMessage(receiver, -3); // nobody
    EXPECT_FALSE(invite(sender));
    // Private messages use another method than posted events, but must obey the same setting.
    EXPECT_FALSE(sender
                     ->call(R::SEND_PRIVATE_MESSAGE, {sender->tokenValue(), sender->idValue(),
                                                      Value::string("hi"), receiver->idValue()})
                     .ok);
    EXPECT_TRUE(invite(mod));       // a moderator who rules the receiver may always
    setWhoCanMessage(receiver, -2); // buddies only
    EXPECT_FALSE(invite(sender));
    // The receiver adds the sender, because it is the receiver's buddy list that counts.
    ASSERT_TRUE(
        receiver->call(C::ADD_BUDDY, {receiver->tokenValue(), receiver->idValue(), sender->idValue()}).ok);
    EXPECT_TRUE(invite(sender));
    // The id is read from the store, so the test does not depend on how groups are numbered.
    const int membersGroup = server().store().groups().byName("Members")->value("id").toInt();
    // The sender is still a buddy from the step before, which no longer helps once the setting
    // names a group.
    setWhoCanMessage(receiver, membersGroup + 100); // another group
    EXPECT_FALSE(invite(sender));
    // If the group's id were 3, this would send 4294967299, which cut to 32 bits is 3 again. The
    // refusal shows that the whole number is compared.
    setWhoCanMessage(receiver, membersGroup + (qint64{1} << 32)); // another group, the same low 32 bits
    EXPECT_FALSE(invite(sender));
    setWhoCanMessage(receiver, membersGroup);
    EXPECT_TRUE(invite(sender));
}

TEST_F(ChecksTest, SettingsChangeReachesOthers) {
    TestChatClient* a = memberIn("alice", lobby());
    // Bob is in another room than alice, so the event he waits for shows that settings changes are
    // announced beyond the room.
    TestChatClient* b = memberIn("bob", otherRoom());
    setWhoCanMessage(a, -1);
    ASSERT_TRUE(b->waitEvent(Ev::NOTIFICATION_USER_SETTINGS_CHANGED));
    const QVariantMap e = b->eventsOf(Ev::NOTIFICATION_USER_SETTINGS_CHANGED).first().toMap();
    EXPECT_EQ(e.value("sender").toInt(), a->id());
    EXPECT_TRUE(e.value("body").toString().contains("whoCanSendPrivateMessage"));
    // Text that does not parse as JSON is refused, even from the settings' owner.
    EXPECT_FALSE(a->call(P::SAVE_SETTINGS, {a->idValue(), Value::string("not json")}).ok);
}

// The malformed-input tables run over plain RTMP and, after the TLS handshake, over RTMPS.
class MalformedInput : public ChecksTest, public ::testing::WithParamInterface<bool> {
protected:
    // The transport is chosen before the base class sets up, so that it is already in place when
    // the fixture goes by it.
    void SetUp() override {
        m_tls = GetParam();
        ChecksTest::SetUp();
    }
};

// Covers a missing list, too few values, a text where a number belongs and the reverse, nulls, a
// text in place of a list, and an unknown method. The connection has to outlive them all.
TEST_P(MalformedInput, MalformedCallsAreRefusedAndTheServerCarriesOn) {
    TestChatClient* c = guestIn("Prober", lobby());
    struct Case {
        const char* method;
        brivo::amf::ValueList values;
    };
    // A valid token, so that the rows carrying it are refused for their other arguments and not
    // for the login.
    const Value t = c->tokenValue();
    const Case cases[] = {
        {R::SEND_MESSAGE, {}},
        {R::SEND_MESSAGE, {t, Value::string("lobby"), Value::string("x")}},
        {R::SEND_MESSAGE, {t, Value::number(lobby()), Value::number(5)}},
        {brivo::protocol::ChatRoomsService::SWITCH_ROOM, {t, c->idValue()}},
        {R::BAN_CLIENT, {t, Value::null(), c->idValue(), c->idValue(), Value::object({})}},
        {D::POST_EVENT, {t, Value::number(0), Value::null(), Value::null(), Value::null(), Value::null()}},
        {D::GET_MULTIPLE_OPTION_VALUES, {Value::string("videoAvatarMaxLen")}},
        {P::SAVE_PROFILE, {t, c->idValue(), Value::array({})}},
        {"NoSuchService.method", {}},
    };
    for (const Case& k : cases)
        EXPECT_FALSE(c->call(k.method, k.values).ok) << k.method;
    EXPECT_TRUE(c->isConnected());
    // One known and one withheld option in the same request: the call is answered, and smtp_host
    // is simply left out of the map.
    const QVariantMap opts =
        c->call(D::GET_MULTIPLE_OPTION_VALUES,
                {Value::array({Value::string("videoAvatarMaxLen"), Value::string("smtp_host")})})
            .map();
    EXPECT_TRUE(opts.contains("videoAvatarMaxLen"));
    EXPECT_FALSE(opts.contains("smtp_host"));
    // The same token and connection still work after all the refusals.
    EXPECT_TRUE(c->call(R::SEND_MESSAGE, {t, Value::number(lobby()), Value::string("still here")}).ok);
}

} // namespace

namespace {

namespace Rooms = brivo::protocol::ChatRoomsService;
namespace G = brivo::protocol::GroupsService;

// Each administrative call is made by a plain member, who must be refused, and by the admin, who
// must succeed. A guest watches for the events that the changes send to others.
TEST_F(ChecksTest, AdministrationFollowsTheTabBits) {
    TestChatClient* admin = member("admin");
    TestChatClient* plain = member("alice");
    TestChatClient* watcher = guest("Watcher");
    // Each call as the two users; the room and group ids come from the creations before them.
    auto createRoom = [](TestChatClient* c) {
        return c->call(Rooms::CREATE_ROOM,
                       {c->tokenValue(), c->idValue(), Value::string("Attic"), Value::string("7")});
    };
    EXPECT_FALSE(createRoom(plain).ok);
    const CallOutcome created = createRoom(admin);
    ASSERT_TRUE(created.ok);
    // The rows below work on this room, so its creation has to succeed first.
    const int room = created.value.toInt();
    ASSERT_TRUE(watcher->waitEvent(Ev::NOTIFICATION_ROOM_CREATED));
    EXPECT_EQ(
        watcher->eventsOf(Ev::NOTIFICATION_ROOM_CREATED).first().toMap().value("body").toMap().value("name"),
        "Attic");

    const CallOutcome group = admin->call(G::CREATE_GROUP, {Value::string("VIP")});
    ASSERT_TRUE(group.ok);
    EXPECT_FALSE(plain->call(G::CREATE_GROUP, {Value::string("Mine")}).ok);

    struct Case {
        const char* method;
        // A function and not a fixed list, because the token and user id in the arguments must be
        // those of whoever makes the call.
        std::function<brivo::amf::ValueList(TestChatClient*)> values;
    };
    // The order matters: DELETE_ROOM comes last, since the rows before it need the room. By then
    // the room has also been made the default, and deleting it must succeed all the same.
    const Case cases[] = {
        {Rooms::CHANGE_ROOM,
         [&](TestChatClient* c) {
             return brivo::amf::ValueList{c->tokenValue(),
                                          c->idValue(),
                                          Value::number(room),
                                          Value::string("Loft"),
                                          Value::number(9),
                                          Value::null(),
                                          Value::string("Hi %username%"),
                                          Value::number(5),
                                          Value::string("info"),
                                          Value::string(""),
                                          Value::number(255)};
         }},
        {Rooms::SET_DEFAULT_ROOM,
         [&](TestChatClient* c) {
             return brivo::amf::ValueList{c->tokenValue(), c->idValue(), Value::number(room)};
         }},
        {G::SET_GROUP_PERMISSIONS,
         [&](TestChatClient*) {
             // The group calls carry neither token nor user id, so the right to make them can only
             // come from the connection's login.
             return brivo::amf::ValueList{Value::number(group.value.toInt()), Value::number(98)};
         }},
        {G::SET_GROUP_COLOR,
         [&](TestChatClient*) {
             return brivo::amf::ValueList{Value::number(group.value.toInt()), Value::string("ff00")};
         }},
        {D::SAVE_TEMPLATE,
         [](TestChatClient*) {
             return brivo::amf::ValueList{Value::string("{\"banner\":\"b.png\"}")};
         }},
        {D::SET_MULTIPLE_OPTION_VALUES,
         [](TestChatClient*) {
             return brivo::amf::ValueList{Value::object({{"default_font_size", Value::string("15")}})};
         }},
        {Rooms::DELETE_ROOM,
         [&](TestChatClient* c) {
             return brivo::amf::ValueList{c->tokenValue(), c->idValue(), Value::number(room)};
         }},
    };
    for (const Case& k : cases) {
        // The plain member goes first. After the admin's deletion, a refusal could just as well
        // mean that the room is gone.
        EXPECT_FALSE(plain->call(k.method, k.values(plain)).ok) << k.method;
        EXPECT_TRUE(admin->call(k.method, k.values(admin)).ok) << k.method;
    }
    // The condition picks the update by its content, so other updates of a room do not disturb the
    // wait. %username% must arrive as it was typed, not filled in.
    EXPECT_TRUE(watcher->waitEvent(Ev::NOTIFICATION_ROOM_UPDATED, [](auto& e) {
        const QVariantMap room = e.value("body").toMap();
        return room.value("name") == "Loft" && room.value("welcome_message") == "Hi %username%" &&
               room.value("room_info_text") == "info";
    }));
    EXPECT_TRUE(watcher->waitEvent(Ev::NOTIFICATION_ROOM_DELETED));
    // Options and template are read back from the store, which shows that the calls had an effect
    // beyond their answers.
    EXPECT_EQ(server().store().options().text("default_font_size"), "15");
    EXPECT_TRUE(server().store().content().activeTemplate().contains("b.png"));
}

// A member may save only their own profile: the same text is refused under the friend's id and
// accepted under alice's.
TEST_F(ChecksTest, ProfileSaveIsStoredAndAnnounced) {
    TestChatClient* a = memberIn("alice", lobby());
    TestChatClient* b = guestIn("Friend", lobby());
    const QString profile =
        QStringLiteral("{\"gender\":-1,\"city\":\"Graz\",\"avatarType\":3,\"avatarUrl\":\"a.png\"}");
    EXPECT_FALSE(a->call(P::SAVE_PROFILE, {a->tokenValue(), b->idValue(), Value::string(profile)}).ok);
    ASSERT_TRUE(a->call(P::SAVE_PROFILE, {a->tokenValue(), a->idValue(), Value::string(profile)}).ok);
    ASSERT_TRUE(b->waitEvent(Ev::NOTIFICATION_USER_PROFILE_CHANGED));
    // The whole text is compared, so the profile must come through unchanged, down to the order of
    // its keys. The stored copy read below must match it too.
    EXPECT_EQ(b->eventsOf(Ev::NOTIFICATION_USER_PROFILE_CHANGED).first().toMap().value("body").toString(),
              profile);
    EXPECT_EQ(b->call(P::GET_PROFILE, {a->idValue()}).value.toString(), profile);
}

// Events pushed by the server itself pass through no client call. Scope 0 reaches one user, scope
// 1 the members of one room, and scope 2 everyone.
TEST_F(ChecksTest, ControlInterfacePushesEventsByScope) {
    TestChatClient* a = guestIn("One", lobby());
    TestChatClient* b = guestIn("Two", otherRoom());
    server().pushEvent(0, Ev::NOTIFICATION_INVITE_ROOM, Value::string("1"), b->id(), a->id());
    server().pushEvent(1, Ev::CONTROL_ROOM_CLEAR_TEXT, Value::string(""), b->id(), otherRoom());
    // Clients are refused this type, as the table of posted events shows, but the server may push
    // it. Scope 2 needs no receiver, so both ids are 0.
    server().pushEvent(2, Ev::MESSAGE_GLOBAL_PRIVATE, Value::object({{"nickname", Value::string("x")}}), 0,
                       0);
    // Both clients sync before anything is counted, so that the expected events have arrived and
    // stray ones would show.
    a->sync();
    b->sync();
    EXPECT_EQ(a->eventsOf(Ev::NOTIFICATION_INVITE_ROOM).size(), 1);
    EXPECT_TRUE(b->eventsOf(Ev::NOTIFICATION_INVITE_ROOM).isEmpty());
    EXPECT_TRUE(a->eventsOf(Ev::CONTROL_ROOM_CLEAR_TEXT).isEmpty());
    EXPECT_EQ(b->eventsOf(Ev::CONTROL_ROOM_CLEAR_TEXT).size(), 1);
    EXPECT_EQ(a->eventsOf(Ev::MESSAGE_GLOBAL_PRIVATE).size(), 1);
    EXPECT_EQ(b->eventsOf(Ev::MESSAGE_GLOBAL_PRIVATE).size(), 1);
}

} // namespace

namespace {

/// Every method of the catalogue, called with values of the wrong count and kinds, is answered
/// (mostly refused) and leaves the server serving.
TEST_P(MalformedInput, EveryMethodSurvivesWrongArguments) {
    // Logged in as the admin, so that fewer calls end at a missing right before their arguments
    // are looked at.
    TestChatClient* c = memberIn("admin", lobby());
    // The lists hold none, seven, four and eleven values. The last begins with a real token and
    // has as many values as CHANGE_ROOM takes, so there the count alone cannot cause the refusal.
    // -1e300 fits no integer type, while 1e18 fits 64 bits but not 32.
    const brivo::amf::ValueList shapes[] = {
        {},
        {Value::null(), Value::null(), Value::null(), Value::null(), Value::null(), Value::null(),
         Value::null()},
        {Value::object({}), Value::array({}), Value::number(-1e300), Value::string(QString(5000, 'x'))},
        {c->tokenValue(), Value::number(-7), Value::number(1e18), Value::string("-3"), Value::boolean(true),
         Value::date(QDateTime()), Value::array({Value::null()}), Value::object({{"a", Value::null()}}),
         Value::number(0), Value::string(""), Value::number(3.5)},
    };
    // Goes through the catalogue itself, so a method added to it is covered without a change here.
    for (const char* method : brivo::protocol::ALL_SERVICE_METHODS) {
        for (const auto& values : shapes) {
            const CallOutcome r = c->call(method, values);
            // Asks for an answer and not for a refusal, since some method may accept one of the
            // lists. ASSERT stops at the first method that breaks the session, as the calls after
            // it would fail too.
            ASSERT_TRUE(r.answered) << method;
            ASSERT_TRUE(c->isConnected()) << method;
        }
    }
    // Still the same session, still serving.
    EXPECT_TRUE(
        c->call(R::SEND_MESSAGE, {c->tokenValue(), Value::number(lobby()), Value::string("alive")}).ok);
}

// Runs both MalformedInput tests twice, with false for plain RTMP and true for RTMPS. The function
// turns the flag into the ending of the test's name, which must differ between the two values.
INSTANTIATE_TEST_SUITE_P(Transports, MalformedInput, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Rtmps" : "Rtmp";
                         });

} // namespace
