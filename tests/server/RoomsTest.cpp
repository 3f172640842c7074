// Room switches and their events, public and private messages, typing notices, time-outs.
#include "ChatServerFixture.h"
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "server/storage/PasswordHash.h"

#include <optional>

using namespace brivo::test;
using brivo::amf::Value;
namespace C = brivo::protocol::ChatClientService;
namespace R = brivo::protocol::ChatRoomService;
namespace Ev = brivo::protocol::ServerEventTypes;

namespace {

// Checks what clients see of room life: entries and departures, room passwords and limits, public
// and private messages, typing notices, media switches, lost connections and member counts. Users
// are placed in rooms through the fixture, one of them acts, and the others wait for the matching
// event. Its scope tells the audience: 0 for one user, 1 for a room, 2 for everybody. Where
// something must not arrive, the client first makes a round trip with sync. Events pile up in each
// client's list, so tests clear it or match on sender, receiver or body.
class RoomsTest : public ChatServerFixture {
protected:
    static bool from(const QVariantMap& e, const TestChatClient* c) {
        return e.value("sender").toInt() == c->id();
    }
};

TEST_F(RoomsTest, SwitchSendsEnterToEveryoneAndLeaveOfTheOldRoom) {
    TestChatClient* stayer = guestIn("Stayer", lobby());
    TestChatClient* elsewhere = guestIn("Elsewhere", otherRoom());
    // Logs in last, so that both watchers are in place before his first entry.
    TestChatClient* mover = guestIn("Mover", lobby());

    ASSERT_TRUE(stayer->waitEvent(Ev::NOTIFICATION_USER_ENTER_ROOM, [&](auto& e) { return from(e, mover); }));
    // The list may also hold the entry of the client in the other room, which is sent to
    // everybody. The mover's is the newest.
    const QVariantMap enter = stayer->eventsOf(Ev::NOTIFICATION_USER_ENTER_ROOM).last().toMap();
    EXPECT_EQ(enter.value("scope").toInt(), 2); // global: the newcomer is no member yet
    EXPECT_EQ(enter.value("receiver").toInt(), lobby());
    EXPECT_EQ(enter.value("body").toMap().value("id").toInt(), mover->id());

    // Without clearing, the mover's entry into the lobby would still be listed when his events are
    // awaited again.
    stayer->clearEvents();
    elsewhere->clearEvents();
    const QVariantMap reply = mover->enter(otherRoom()).toMap();
    const QVariantList members = reply.value("clientsOnline").toList();
    QList<int> ids;
    for (const QVariant& m : members)
        ids.append(m.toMap().value("id").toInt());
    // Both lists are sorted because the order of members in the reply is not what is tested. The
    // mover himself must be among them.
    std::sort(ids.begin(), ids.end());
    QList<int> expected{elsewhere->id(), mover->id()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(reply.contains("lastMessages"));

    ASSERT_TRUE(stayer->waitEvent(Ev::NOTIFICATION_USER_LEAVE_ROOM, [&](auto& e) {
        // The departure names the old room as its receiver, while the entry awaited next names the
        // new one.
        return from(e, mover) && e.value("receiver").toInt() == lobby();
    }));
    ASSERT_TRUE(elsewhere->waitEvent(Ev::NOTIFICATION_USER_ENTER_ROOM, [&](auto& e) {
        return from(e, mover) && e.value("receiver").toInt() == otherRoom();
    }));
}

TEST_F(RoomsTest, PasswordRoomAsksEveryoneButRoomAdministrators) {
    namespace Rs = brivo::protocol::ChatRoomsService;
    // Clients send a digest and not the password itself. The case with capitals shows that the
    // letter case of the digest does not matter.
    const QString right = brivo::server::PasswordHash::clientDigest(kPassword);
    const QString wrong = brivo::server::PasswordHash::clientDigest("guess");
    struct Case {
        const char* name;
        bool guest;
        const char* login;
        std::optional<QString> password; ///< the sixth value; none: an older client's five
        const char* refusal;             ///< nullptr: let in
    };
    // Accepted and refused users are mixed, and alice and bob each come twice. That works because
    // each round ends with a logout, which also empties the room again.
    const Case cases[] = {
        {"member without password", false, "alice", std::nullopt, "This room has a password."},
        {"member with a wrong one", false, "bob", wrong, "Wrong password."},
        {"member with the right one", false, "alice", right, nullptr},
        {"digest in capitals", false, "bob", right.toUpper(), nullptr},
        {"guest with the right one", true, "Visitor", right, nullptr},
        {"guest without", true, "Outsider", std::nullopt, "This room has a password."},
        {"moderator without", false, "mod", QString(), "This room has a password."},
        {"room administrator without", false, "admin", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChatClient* u = c.guest ? guest(c.login) : member(c.login);
        brivo::amf::ValueList values{u->tokenValue(), u->idValue(), Value::null(),
                                     Value::number(passwordRoom()),
                                     Value::date(QDateTime::currentDateTimeUtc())};
        // Without a password the list keeps its five values, as an older client would send it.
        // That must lead to the refusal text and not to a failed call.
        if (c.password)
            values.append(Value::string(*c.password));
        const CallOutcome r = u->call(Rs::SWITCH_ROOM, values);
        // Checked apart from ok, so that a lost reply is not mistaken for a refusal.
        ASSERT_TRUE(r.answered);
        if (c.refusal) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, c.refusal);
            // The refusal must also have no effect on the room: its count stays at 0.
            EXPECT_EQ(server().core().records().visibleCount(passwordRoom(), nullptr), 0)
                << "nobody let in yet";
        } else {
            EXPECT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_TRUE(r.map().contains("clientsOnline"));
        }
        // Leaves the room empty for the count above and frees the login for a later case.
        u->call(C::LOGOUT, {u->tokenValue()});
    }
}

TEST_F(RoomsTest, FullRoomAdmitsNobodyMore) {
    const int max = server().store().rooms().maxUsers(smallRoom());
    // With a limit of 0 the loop would add nobody, and the refusal below would prove nothing about
    // a full room.
    ASSERT_GT(max, 0);
    for (int i = 0; i < max; ++i)
        guestIn(QStringLiteral("Filler%1").arg(i), smallRoom());
    EXPECT_FALSE(guest("OneTooMany")->enter(smallRoom()).isValid());
}

TEST_F(RoomsTest, PublicMessageReachesTheRoomAndIsKeptAsLastMessage) {
    TestChatClient* author = guestIn("Author", lobby());
    TestChatClient* reader = guestIn("Reader", lobby());
    TestChatClient* outsider = guestIn("Outsider", otherRoom());
    // Markup and an entity, so that any escaping, stripping or decoding on the way would change
    // the text and be noticed.
    const QString text = QStringLiteral("<P><FONT COLOR=\"#FF0000\">hello &amp; welcome</FONT></P>");
    ASSERT_TRUE(
        author->call(R::SEND_MESSAGE, {author->tokenValue(), Value::number(lobby()), Value::string(text)})
            .ok);

    ASSERT_TRUE(reader->waitEvent(Ev::MESSAGE_ROOM));
    const QVariantMap e = reader->eventsOf(Ev::MESSAGE_ROOM).first().toMap();
    EXPECT_EQ(e.value("scope").toInt(), 1);
    EXPECT_EQ(e.value("receiver").toInt(), lobby());
    EXPECT_EQ(e.value("sender").toInt(), author->id());
    EXPECT_EQ(e.value("body").toString(), text); // carried unchanged
    // A second message of the same size follows in order.
    const QString second = QString(text).replace("hello", "HELLO");
    ASSERT_TRUE(
        author->call(R::SEND_MESSAGE, {author->tokenValue(), Value::number(lobby()), Value::string(second)})
            .ok);
    // Waits for the text of the second message, because the first one is already in the list and
    // would satisfy a plain wait.
    ASSERT_TRUE(
        reader->waitEvent(Ev::MESSAGE_ROOM, [&](auto& m) { return m.value("body").toString() == second; }));
    // Exactly two, so neither message was delivered twice.
    EXPECT_EQ(reader->eventsOf(Ev::MESSAGE_ROOM).size(), 2);
    outsider->sync();
    EXPECT_TRUE(outsider->eventsOf(Ev::MESSAGE_ROOM).isEmpty());

    // A message into a room the author is not in is refused.
    EXPECT_FALSE(
        author->call(R::SEND_MESSAGE, {author->tokenValue(), Value::number(otherRoom()), Value::string("x")})
            .ok);

    // Enters after both messages were sent, so he can know them only from the reply to his entry.
    TestChatClient* late = guest("Late");
    const QVariantList last = late->enter(lobby()).toMap().value("lastMessages").toList();
    // Fatal, because the lines below read the last two entries and a shorter list would be read
    // out of range.
    ASSERT_GE(last.size(), 2);
    EXPECT_EQ(last.last().toMap().value("login"), "Author");
    EXPECT_EQ(last.last().toMap().value("body").toString(), second); // oldest first
    EXPECT_EQ(last.at(last.size() - 2).toMap().value("body").toString(), text);
}

TEST_F(RoomsTest, PrivateMessageReachesOnlyItsAddressee) {
    TestChatClient* from = guestIn("Sender", lobby());
    // In another room than the sender on purpose: a private message is not bound to a room.
    TestChatClient* to = guestIn("Addressee", otherRoom());
    TestChatClient* bystander = guestIn("Bystander", lobby());
    ASSERT_TRUE(from->call(R::SEND_PRIVATE_MESSAGE,
                           {from->tokenValue(), from->idValue(), Value::string("psst"), to->idValue()})
                    .ok);
    ASSERT_TRUE(to->waitEvent(Ev::MESSAGE_PRIVATE));
    const QVariantMap e = to->eventsOf(Ev::MESSAGE_PRIVATE).first().toMap();
    EXPECT_EQ(e.value("scope").toInt(), 0);
    EXPECT_EQ(e.value("receiver").toInt(), to->id());
    EXPECT_EQ(e.value("sender").toInt(), from->id());
    EXPECT_EQ(e.value("body"), "psst");
    bystander->sync();
    // The sender is checked as well, as he gets no copy of his own message back from the server.
    from->sync();
    EXPECT_TRUE(bystander->eventsOf(Ev::MESSAGE_PRIVATE).isEmpty());
    EXPECT_TRUE(from->eventsOf(Ev::MESSAGE_PRIVATE).isEmpty());
}

TEST_F(RoomsTest, TypingNoticesGoToThePartnerOnly) {
    TestChatClient* typist = guestIn("Typist", lobby());
    TestChatClient* partner = guestIn("Partner", lobby());
    TestChatClient* bystander = guestIn("Bystander", lobby());
    // Start and stop take the same arguments. The partner's id travels as a string here, while the
    // typist's own id is passed like in other calls.
    for (const char* method : {C::TYPE_START, C::TYPE_STOP})
        ASSERT_TRUE(typist
                        ->call(method, {typist->tokenValue(), typist->idValue(),
                                        Value::string(QString::number(partner->id()))})
                        .ok);
    // Waiting for the stop, which was sent second, is enough: the start must be in the list by
    // then, and exactly once.
    ASSERT_TRUE(partner->waitEvent(Ev::NOTIFICATION_USER_TYPE_STOP));
    const QVariantList starts = partner->eventsOf(Ev::NOTIFICATION_USER_TYPE_START);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.first().toMap().value("sender").toInt(), typist->id());
    EXPECT_EQ(starts.first().toMap().value("receiver").toInt(), partner->id());
    bystander->sync();
    EXPECT_TRUE(bystander->eventsOf(Ev::NOTIFICATION_USER_TYPE_START).isEmpty());
}

TEST_F(RoomsTest, MediaSwitchesAreRoomEventsWithTheFarId) {
    TestChatClient* cam = memberIn("alice", lobby());
    TestChatClient* viewer = guestIn("Viewer", lobby());
    const QString farId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    ASSERT_TRUE(cam->call(C::TURN_ON_WEBCAM,
                          {cam->tokenValue(), Value::number(lobby()), cam->idValue(), Value::string(farId)})
                    .ok);
    ASSERT_TRUE(viewer->waitEvent(Ev::NOTIFICATION_CAMERA_TURN_ON));
    const QVariantMap e = viewer->eventsOf(Ev::NOTIFICATION_CAMERA_TURN_ON).first().toMap();
    EXPECT_EQ(e.value("scope").toInt(), 1);
    EXPECT_EQ(e.value("body").toString(), farId);

    // The latecomer missed the event, so the camera's state and far id have to come with the
    // member record in the entry reply.
    const QVariantList members = guest("Late")->enter(lobby()).toMap().value("clientsOnline").toList();
    // Without this flag the loop would pass silently if the camera's owner were missing from the
    // list.
    bool seen = false;
    for (const QVariant& m : members)
        if (m.toMap().value("id").toInt() == cam->id()) {
            seen = true;
            EXPECT_EQ(m.toMap().value("video").toInt(), 1);
            EXPECT_EQ(m.toMap().value("cirrus").toString(), farId);
        }
    EXPECT_TRUE(seen);
    // Another user cannot announce the same far id as his own.
    EXPECT_FALSE(viewer
                     ->call(C::SET_FAR_ID, {viewer->tokenValue(), Value::number(lobby()), viewer->idValue(),
                                            Value::string(farId)})
                     .ok);
}

TEST_F(RoomsTest, DisconnectWithoutLogoutTimesTheUserOut) {
    TestChatClient* leaver = guestIn("Leaver", lobby());
    TestChatClient* stayer = guestIn("Stayer", lobby());
    // Taken before the connection closes, so that the event can be matched independently of the
    // client's later state.
    const int leaverId = leaver->id();
    // Closes without a logout call, which is the difference between a time-out and the log-out
    // tested further down.
    leaver->close();
    ASSERT_TRUE(stayer->waitEvent(Ev::NOTIFICATION_USER_TIMED_OUT,
                                  [&](auto& e) { return e.value("sender").toInt() == leaverId; }));
    const QVariantMap e = stayer->eventsOf(Ev::NOTIFICATION_USER_TIMED_OUT).first().toMap();
    EXPECT_EQ(e.value("receiver").toInt(), lobby());

    // A logout is a log-out, not a time-out.
    TestChatClient* quitter = guestIn("Quitter", lobby());
    ASSERT_TRUE(quitter->call(C::LOGOUT, {quitter->tokenValue()}).ok);
    ASSERT_TRUE(stayer->waitEvent(Ev::NOTIFICATION_USER_LOGGED_OUT));
    EXPECT_EQ(stayer->eventsOf(Ev::NOTIFICATION_USER_LOGGED_OUT).first().toMap().value("body").toInt(),
              quitter->id());
    // Closing after a logout must add no time-out. The count checked below stays at 1, the
    // leaver's.
    quitter->close();
    stayer->sync();
    EXPECT_EQ(stayer->eventsOf(Ev::NOTIFICATION_USER_TIMED_OUT).size(), 1);
}

TEST_F(RoomsTest, DroppedConnectionThroughTheControlInterfaceTimesOut) {
    TestChatClient* victim = guestIn("Victim", lobby());
    TestChatClient* stayer = guestIn("Stayer", lobby());
    // Here the server ends the connection and not the client. The room is told the same as after a
    // lost one.
    ASSERT_TRUE(server().dropConnection(victim->id()));
    EXPECT_TRUE(stayer->waitEvent(Ev::NOTIFICATION_USER_TIMED_OUT,
                                  [&](auto& e) { return e.value("sender").toInt() == victim->id(); }));
}

TEST_F(RoomsTest, KeepAliveClosesSilentConnections) {
    server().core().liveness().setKeepAliveSeconds(30);
    TestChatClient* silent = guestIn("Silent", lobby());
    TestChatClient* stayer = guestIn("Stayer", lobby());
    // The clock moves in two steps around the stayer's call. At the end the silent client has been
    // quiet for 20 + 15 = 35 s, over the limit of 30, and the stayer for only 15 s.
    server().advanceClock(20 * 1000);
    stayer->sync(); // a call keeps the stayer alive
    server().advanceClock(15 * 1000);
    EXPECT_TRUE(stayer->waitEvent(Ev::NOTIFICATION_USER_TIMED_OUT,
                                  [&](auto& e) { return e.value("sender").toInt() == silent->id(); }));
    // Polled, because the client learns of the closed connection a little later than the room
    // hears of the time-out.
    EXPECT_TRUE(waitFor([&] { return !silent->isConnected(); }));
    EXPECT_TRUE(stayer->isConnected());
}

} // namespace

// Takes one room through the ways its count can change and expects clients in another room to hear
// the new number after each. Two observers are needed because an invisible member counts for the
// moderator but not for a guest.
TEST_F(RoomsTest, EveryClientHearsARoomsCountWheneverItChanges) {
    namespace Rs = brivo::protocol::ChatRoomsService;
    const int room = otherRoom();
    TestChatClient* watcher = guestIn("Watcher", lobby()); // sees visible members only
    TestChatClient* mod = memberIn("mod", lobby());        // may watch invisible ones
    TestChatClient* admin = memberIn("admin", lobby());
    // Serves the kick and the ban, which differ in the trailing minutes. It returns the result so
    // that the step itself can assert it.
    auto kick = [&](TestChatClient* target, const char* method) {
        brivo::amf::ValueList v{admin->tokenValue(), Value::number(admin->roomId()), admin->idValue(),
                                target->idValue()};
        if (QLatin1String(method) != QLatin1String(R::KICK_CLIENT))
            v.append(Value::number(5));
        return admin->call(method, v).ok;
    };
    // Logged in before the ban, which shuts out the address's next guest logins.
    TestChatClient* one = guest("One");
    TestChatClient* two = guest("Two");
    TestChatClient* three = guest("Three");
    TestChatClient* four = guest("Four");
    // One change and the count that each observer must be told afterwards.
    struct Step {
        const char* cause;
        std::function<void()> act;
        int watcherSees;
        int modSees;
    };
    // The steps build on each other and cannot be reordered. One enters (1), Two follows (2), One
    // leaves (1), Two is kicked (0). Later the invisible administrator makes the numbers differ:
    // with Four beside him the guest is told 1 and the moderator 2.
    const Step steps[] = {
        {"an entry", [&] { one->enter(room); }, 1, 1},
        {"another entry", [&] { two->enter(room); }, 2, 2},
        {"a switch away", [&] { one->enter(lobby()); }, 1, 1},
        {"a kick", [&] { ASSERT_TRUE(kick(two, R::KICK_CLIENT)); }, 0, 0},
        {"an entry again", [&] { one->enter(room); }, 1, 1},
        {"a time-out", [&] { ASSERT_TRUE(server().dropConnection(one->id())); }, 0, 0},
        {"an entry to be banned", [&] { three->enter(room); }, 1, 1},
        {"a ban", [&] { ASSERT_TRUE(kick(three, R::BAN_CLIENT)); }, 0, 0},
        {"the administrator enters", [&] { admin->enter(room); }, 1, 1},
        {"and turns invisible",
         [&] {
             // The false turns the administrator invisible. He stays in the room, so the guest's
             // number drops to 0 while the moderator's remains 1.
             ASSERT_TRUE(admin
                             ->call(C::CHANGE_VISIBILITY, {admin->tokenValue(), Value::number(room),
                                                           admin->idValue(), Value::boolean(false)})
                             .ok);
         },
         0, 1},
        {"an entry beside him", [&] { four->enter(room); }, 1, 2},
        {"the room deleted",
         [&] {
             ASSERT_TRUE(
                 admin->call(Rs::DELETE_ROOM, {admin->tokenValue(), admin->idValue(), Value::number(room)})
                     .ok);
         },
         0, 0},
    };
    // Matches room and number together, because a switch between rooms also changes the lobby's
    // count.
    auto heard = [room](TestChatClient* c, int count) {
        return c->waitEvent(Ev::NOTIFICATION_ROOM_CLIENTS_COUNT, [&](auto& e) {
            return e.value("receiver").toInt() == room && e.value("body").toInt() == count;
        });
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.cause);
        // Cleared before the step runs, since the same numbers return: a 1 left from an earlier
        // step would otherwise satisfy the wait.
        watcher->clearEvents();
        mod->clearEvents();
        s.act();
        EXPECT_TRUE(heard(watcher, s.watcherSees));
        EXPECT_TRUE(heard(mod, s.modSees));
        const QVariantMap e = watcher->eventsOf(Ev::NOTIFICATION_ROOM_CLIENTS_COUNT).last().toMap();
        // Sent to everybody, which is why a watcher sitting in the lobby hears about a room he is
        // not in.
        EXPECT_EQ(e.value("scope").toInt(), 2);
    }

    // Nothing is told where no count moved: a second switch into the room one is in.
    watcher->clearEvents();
    // The watcher is already in the lobby, so this entry moves nobody.
    watcher->enter(lobby());
    // The round trip gives a needless count event time to arrive before the list is checked.
    watcher->sync();
    EXPECT_TRUE(watcher->eventsOf(Ev::NOTIFICATION_ROOM_CLIENTS_COUNT).isEmpty());
}
