// Registration, the three logins and their refusals, the start-up settings and the initial data.
#include "ChatServerFixture.h"
#include "protocol/RemoteMethods.h"

#include <QCryptographicHash>

using namespace brivo::test;
using brivo::amf::Value;
using brivo::server::GuestHolds;
namespace C = brivo::protocol::ChatClientService;
namespace D = brivo::protocol::DataService;

namespace {

// Drives a running chat server through test clients and checks the replies, the events other
// clients get, and the server's own store. Tests set options or make accounts first, then call
// over a bare connection from connectClient or over one logged in by guest, member, guestIn or
// memberIn. Refusals take several forms: logins and registration answer with a status of "error"
// and a message, password changes and lists fail the call itself, and initial data comes back as
// an invalid value. Passwords go out as the hex SHA-256 of their UTF-8 text, which digestOf makes.
// Tests that need HTTP or other limits restart the server before connecting clients.
Value digestOf(const QString& password) {
    return Value::string(
        QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex()));
}

class LoginTest : public ChatServerFixture {};

TEST_F(LoginTest, RegisteredMemberLogsInWithHisPasswordOnly) {
    // Both options are set before the first call, so the account can log in at once without
    // confirming its address. The test below with email_verification at 1 covers the other path.
    server().store().options().set("registration", "1");
    server().store().options().set("email_verification", "0");
    TestChatClient* c = connectClient();
    const CallOutcome reg =
        c->call(C::REGISTER, {Value::string("newbie"), digestOf("s3cret"), Value::string("n@example.org")});
    ASSERT_TRUE(reg.ok);
    EXPECT_NE(reg.map().value("status"), "error") << reg.map().value("message").toString().toStdString();
    EXPECT_EQ(reg.map().value("verification"), "0");

    // The name differs from the first in case alone, while password and address are new, so the
    // name must be what is refused: names compare without regard to case.
    const CallOutcome again =
        c->call(C::REGISTER, {Value::string("NEWBIE"), digestOf("x"), Value::string("m@example.org")});
    EXPECT_EQ(again.map().value("status"), "error");

    const CallOutcome wrong = c->call(C::LOGIN_BRIVO, {Value::string("newbie"), digestOf("guess"),
                                                       Value::number(0), Value::string("false")});
    EXPECT_EQ(wrong.map().value("status"), "error");
    // The text leaves open which of the two was wrong, so a caller cannot learn from it whether
    // the name exists.
    EXPECT_EQ(wrong.map().value("message"), "Wrong user name or password.");
    // The key itself must be missing from a refusal, not merely empty.
    EXPECT_FALSE(wrong.map().contains("accessToken"));

    // The same connection is used again, so a refused login must leave it fit for another try.
    const CallOutcome right = c->call(C::LOGIN_BRIVO, {Value::string("newbie"), digestOf("s3cret"),
                                                       Value::number(0), Value::string("false")});
    const QString token = right.map().value("accessToken").toString();
    EXPECT_EQ(token.size(), 32); // 128 bits in hex
    EXPECT_NE(right.map().value("status"), "error");
}

TEST_F(LoginTest, GuestRefusals) {
    // Stays online through the test, so that "taken" below collides with "Taken" whatever the case
    // of the letters.
    guest("Taken");
    struct Case {
        const char* why;
        QString nickname;
    };
    // 21 characters are refused, so the limit lies at 20 or below. The tab sits between two
    // letters, so trimming the ends of the name would not remove it.
    const Case cases[] = {
        {"online user has it", "taken"}, {"member account has it", "alice"}, {"empty", ""},
        {"too long", QString(21, 'g')},  {"control character", "a\tb"},
    };
    for (const Case& k : cases) {
        // Each name gets a connection of its own, so one refusal cannot colour the next.
        TestChatClient* c = connectClient();
        const CallOutcome r =
            c->call(C::LOGIN_GUEST, {Value::string(k.nickname), Value::number(0), Value::string("false")});
        // A refusal is a proper answer: the call succeeds and the status carries the error. If the
        // call failed, the checks below would have no map to read.
        ASSERT_TRUE(r.ok) << k.why;
        EXPECT_EQ(r.map().value("status"), "error") << k.why;
        EXPECT_FALSE(r.map().value("message").toString().isEmpty()) << k.why;
    }
    // The option works on the running server, without a restart. "Fresh" is a free and well-formed
    // name, so the switch alone can explain the refusal.
    server().store().options().set("guest_login", "0");
    TestChatClient* c = connectClient();
    const CallOutcome off =
        c->call(C::LOGIN_GUEST, {Value::string("Fresh"), Value::number(0), Value::string("false")});
    EXPECT_EQ(off.map().value("status"), "error");
}

TEST_F(LoginTest, NamesThatLookLikeAnotherUsersAreRefused) {
    // Gives "T0masz" something to collide with: the check must cover guests who are online as well
    // as stored members such as alice.
    guest("Tomasz"); // online guest
    // Needed for the two registrations at the end, which would otherwise be refused because
    // registration is closed and would carry another message.
    server().store().options().set("registration", "1");
    struct Case {
        const char* why;
        QString name;
        bool refused;
    };
    // Names are compared by how they look. Lower-casing alone would turn "aIice" into "aiice",
    // which is not "alice", so i, l and 1 have to count as one shape; "adm1n" and "admln" rest on
    // the same rule. The last row is the counterweight: "Alicia" shares its beginning with alice
    // and must still get in.
    const Case cases[] = {
        {"Cyrillic a for a member's a", QString::fromUtf8("\u0430lice"), true},
        {"full-width letters", QString::fromUtf8("\uff41\uff4c\uff49\uff43\uff45"), true},
        {"capital I for l", "aIice", true},
        {"zero for o, online guest", "T0masz", true},
        {"full-width administrator", QString::fromUtf8("\uff41\uff44\uff4d\uff49\uff4e"), true},
        {"small capitals", QString::fromUtf8("\u1d00\u1d05\u1d0d\u026a\u0274"), true},
        {"circled letters", QString::fromUtf8("\u24d0\u24d3\u24dc\u24d8\u24dd"), true},
        {"digit for letter", "adm1n", true},
        {"letter for letter", "admln", true},
        {"a name of its own", "Alicia", false},
    };
    for (const Case& k : cases) {
        TestChatClient* c = connectClient();
        const CallOutcome r =
            c->call(C::LOGIN_GUEST, {Value::string(k.name), Value::number(0), Value::string("false")});
        // Compares two truth values, so the row fails both when a lookalike gets in and when the
        // honest name is turned away.
        EXPECT_EQ(r.map().value("status") == "error", k.refused) << k.why;
        if (k.refused) {
            // The exact text tells this refusal from the one for a nickname already in use, which
            // would also give an error status.
            EXPECT_EQ(r.map().value("message"), "This nickname looks too much like another user's.") << k.why;
        }
    }
    // Registration applies the same comparison but speaks of a user name instead of a nickname.
    // The middle letter here is a Cyrillic o, which makes the name look like bob's.
    TestChatClient* c = connectClient();
    const CallOutcome reg = c->call(C::REGISTER, {Value::string(QString::fromUtf8("b\u043eb")),
                                                  digestOf("pw"), Value::string("b@example.org")});
    EXPECT_EQ(reg.map().value("message"), "This user name looks too much like another user's.");
    const CallOutcome wide =
        c->call(C::REGISTER, {Value::string(QString::fromUtf8("\uff41\uff44\uff4d\uff49\uff4e")),
                              digestOf("pw"), Value::string("w@example.org")});
    EXPECT_EQ(wide.map().value("message"), "This user name looks too much like another user's.");
}

TEST_F(LoginTest, GuestAccountsLastAsLongAsTheirSessions) {
    TestChatClient* g = guest("Passing");
    const int id = g->id();
    ASSERT_TRUE(server().store().users().byId(id));
    // Logging out ends the account for good: by the time the reply is in, the id must no longer be
    // found. The lost connection below is treated differently.
    ASSERT_TRUE(g->call(C::LOGOUT, {g->tokenValue()}).ok);
    EXPECT_FALSE(server().store().users().byId(id));
    // A lost connection keeps the account for the guest's return, for a while.
    TestChatClient* lost = guest("Dropped");
    const int lostId = lost->id();
    lost->close();
    // The server notices a closed connection some time after close() returns. Moving the clock
    // before the session has ended would leave the hold not yet begun.
    ASSERT_TRUE(waitFor([&] { return !server().core().sessions().byUser(lostId); }));
    EXPECT_TRUE(server().store().users().byId(lostId));
    // One millisecond past the hold, on the server's own clock, so the test spends no real time
    // waiting.
    server().advanceClock(GuestHolds::HOLD_MS + 1);
    EXPECT_FALSE(server().store().users().byId(lostId));
    // Those a crash left behind go at the next start.
    const auto left = server().store().users().create("Leftover", QString(), QString(), 4, true);
    ASSERT_TRUE(left);
    restartWith({});
    EXPECT_FALSE(server().store().users().byId(*left));
    // The sweep must take guests alone; alice is a member and has to be there after the restart.
    EXPECT_TRUE(server().store().users().byLogin("alice"));
}

TEST_F(LoginTest, SilentGuestReloginReturnsToTheSameAccount) {
    struct Case {
        const char* why;
        bool closeFirst; // the server saw the connection go (else it is still open, but quiet)
        qint64 waitMs;   // server time before the login again
        // Sent as text, the way the login call takes it: "true" asks for the old account back,
        // "false" is a login by hand.
        const char* silent;
        bool sameId;
    };
    // The second and third rows stand one second before and one second after the end of the hold.
    // The fourth shows the right token in good time and still gets a new account, because the
    // login is not silent.
    const Case cases[] = {
        {"lost, back silently", true, 1000, "true", true},
        {"lost, back silently near the end of the hold", true, GuestHolds::HOLD_MS - 1000, "true", true},
        {"lost, back after the hold", true, GuestHolds::HOLD_MS + 1000, "true", false},
        {"lost, a fresh login of the name", true, 1000, "false", false},
        {"still known, its connection quiet", false, 7000, "true", true},
    };
    int n = 0;
    for (const Case& k : cases) {
        // A nickname for each row, so that a hold or session left by one cannot stand in the way
        // of the next.
        const QString nick = QStringLiteral("Comer%1").arg(++n);
        TestChatClient* before = guestIn(nick, lobby());
        ASSERT_TRUE(before) << k.why;
        const int id = before->id();
        ASSERT_TRUE(guest(QStringLiteral("Later%1").arg(n))); // a fresh account cannot reuse the old id
        if (k.closeFirst) {
            before->close();
            ASSERT_TRUE(waitFor([&] { return !server().core().sessions().byUser(id); })) << k.why;
        }
        server().advanceClock(k.waitMs);
        // Counted after the clock has moved. In the row past the hold the old account has already
        // expired here, so the new one adds one; this is why one more is allowed when the id
        // changes and none when it stays.
        const int usersBefore = int(server().store().users().allLogins().size());
        TestChatClient* again = connectClient();
        // The token comes from the client object of the first login, which still has it after its
        // connection was closed.
        const CallOutcome r =
            again->call(C::LOGIN_GUEST, {Value::string(nick), Value::number(0), Value::string(k.silent),
                                         Value::string(before->resumeToken())});
        ASSERT_EQ(r.map().value("status"), "ok")
            << k.why << " " << r.map().value("message").toString().toStdString();
        EXPECT_EQ(r.map().value("clientId").toInt() == id, k.sameId) << k.why;
        // No account piles up: the old one is reused or has gone.
        EXPECT_LE(int(server().store().users().allLogins().size()), usersBefore + (k.sameId ? 0 : 1))
            << k.why;
        // Where a new account was made, the old one must be gone, and not merely unused. The extra
        // guest above keeps its id from being handed out again, which would make this lookup
        // succeed wrongly.
        EXPECT_EQ(bool(server().store().users().byId(id)), k.sameId) << k.why;
        // With the old connection still open, the return takes the session over and the old side
        // is told so. A closed connection has nobody left to tell.
        if (!k.closeFirst) {
            EXPECT_TRUE(before->waitEvent("notification.user.loggedout")) << k.why;
        }
    }
    // A cut took the reply of a silent login, with its new token: the client shows the one before
    // again, and comes back, whether the server still knows the session or has lost it.
    for (const bool closeFirst : {false, true}) {
        const QString nick = closeFirst ? QStringLiteral("Cut2") : QStringLiteral("Cut1");
        TestChatClient* first = guestIn(nick, lobby());
        ASSERT_TRUE(first);
        const int id = first->id();
        // Kept from the first login and shown twice below. The second login brings a new token
        // that the client is taken never to have received, so the third can offer just this older
        // one.
        const QString shown = first->resumeToken();
        TestChatClient* second = connectClient(); // its reply never reaches the client
        const CallOutcome r1 = second->call(C::LOGIN_GUEST, {Value::string(nick), Value::number(0),
                                                             Value::string("true"), Value::string(shown)});
        // Stops here on failure, since the third login tests nothing unless the second has really
        // taken the account over.
        ASSERT_EQ(r1.map().value("clientId").toInt(), id) << closeFirst;
        if (closeFirst) {
            second->close();
            ASSERT_TRUE(waitFor([&] { return !server().core().sessions().byUser(id); }));
        }
        // The token shown is no longer the newest but the one that began the current session, and
        // it must still be accepted. GuestHolds keeps the same pair of secrets for a session that
        // was lost.
        TestChatClient* third = connectClient();
        const CallOutcome r2 = third->call(C::LOGIN_GUEST, {Value::string(nick), Value::number(0),
                                                            Value::string("true"), Value::string(shown)});
        EXPECT_EQ(r2.map().value("status"), "ok")
            << closeFirst << " " << r2.map().value("message").toString().toStdString();
        EXPECT_EQ(r2.map().value("clientId").toInt(), id) << closeFirst;
        for (TestChatClient* done : {first, second, third})
            done->close(); // the address's connection slots are few
        // Waits until the server has seen the connections go, so that the next round starts
        // without this session.
        ASSERT_TRUE(waitFor([&] { return !server().core().sessions().byUser(id); }));
    }
    // Without the secret of the last login nobody takes a guest's session or account, be he on
    // the same address (behind the same router), his connection quiet or lost.
    TestChatClient* live = guest("Pinging");
    TestChatClient* quiet = guest("Quiet");
    TestChatClient* lost = guest("Lost");
    const int lostId = lost->id();
    lost->close();
    ASSERT_TRUE(waitFor([&] { return !server().core().sessions().byUser(lostId); }));
    // The same 7000 ms after which a quiet connection was taken over above with the right token,
    // so here the secret is what makes the difference.
    server().advanceClock(7000);
    for (const char* nick : {"Pinging", "Quiet", "Lost"}) {
        // An empty secret and one of the right length that was never issued. With three nicknames
        // this makes six attempts, all to be turned away.
        for (const QString& secret : {QString(), QStringLiteral("0123456789abcdef0123456789abcdef")}) {
            TestChatClient* other = connectClient();
            const CallOutcome r = other->call(C::LOGIN_GUEST, {Value::string(nick), Value::number(0),
                                                               Value::string("true"), Value::string(secret)});
            EXPECT_EQ(r.map().value("message"), "This nickname is already in use.") << nick;
        }
    }
    // The attempts must also leave no trace: both sessions go on and the lost guest's account is
    // still kept for him.
    EXPECT_TRUE(server().core().sessions().byUser(live->id()));
    EXPECT_TRUE(server().core().sessions().byUser(quiet->id()));
    EXPECT_TRUE(server().store().users().byId(lostId));
}

// Tests the holds without a server, so times are plain numbers handed in. A hold keeps a name, an
// account id, two secrets (the current one and the one shown before it) and its start. take needs
// a matching secret in time, release needs none, expire hands back those that ran out.
TEST(GuestHolds, OnlyTheLostGuestsSecretTakesTheAccountBackInTime) {
    GuestHolds holds;
    // Both stored secrets are empty and so is the one shown. Plain equality would match them, so
    // an empty secret has to be ruled out by itself.
    holds.hold("nil", 6, {"", ""}, 0);
    EXPECT_EQ(holds.take("nil", "", 1000), std::nullopt); // no secret, no return
    // The id is still there to release, so a failed take leaves the hold in place.
    EXPECT_EQ(holds.release("nil"), 6);
    holds.hold("kim", 7, {"10.0.0.1", ""}, 0);
    // The strings look like addresses but serve here as secrets: a name counts as held elsewhere
    // for whoever shows one that does not match.
    EXPECT_TRUE(holds.heldElsewhere("kim", "10.0.0.2", 1000));
    EXPECT_FALSE(holds.heldElsewhere("kim", "10.0.0.1", 1000));
    EXPECT_EQ(holds.take("kim", "10.0.0.2", 1000), std::nullopt);
    // The hold began at 0, so HOLD_MS is the first moment that is too late; the end is not
    // included. The next take, at 1000, succeeds because this failed one removed nothing.
    EXPECT_EQ(holds.take("kim", "10.0.0.1", GuestHolds::HOLD_MS), std::nullopt); // ran out
    EXPECT_EQ(holds.take("kim", "10.0.0.1", 1000), 7);
    EXPECT_EQ(holds.take("kim", "10.0.0.1", 1000), std::nullopt); // taken once
    holds.hold("lee", 8, {"10.0.0.1", ""}, 0);
    holds.hold("max", 9, {"10.0.0.1", ""}, 5000);
    // lee was held from 0 and runs out at HOLD_MS. max was held from 5000, so he has 5000 ms left
    // and stays until the release below.
    EXPECT_EQ(holds.expire(GuestHolds::HOLD_MS), QList<brivo::server::Id>{8});
    // The secret shown by the login that began the session takes it back too; no secret never.
    holds.hold("ann", 10, {"new", "old"}, 0);
    EXPECT_FALSE(holds.heldElsewhere("ann", "old", 1000));
    EXPECT_TRUE(holds.heldElsewhere("ann", "", 1000));
    EXPECT_EQ(holds.take("ann", "old", 1000), 10);
    // The second secret is empty because no earlier one was shown. An empty answer must not match
    // that blank slot.
    holds.hold("bea", 11, {"new", ""}, 0);
    EXPECT_TRUE(holds.heldElsewhere("bea", "", 1000));
    EXPECT_EQ(holds.take("bea", "", 1000), std::nullopt);
    EXPECT_EQ(holds.release("bea"), 11);
    EXPECT_EQ(holds.release("max"), 9);
    // Every hold has ended by now: nil, bea and max by release, kim and ann by take, lee by
    // expiry. Each of these ways has to remove its entry.
    EXPECT_TRUE(holds.isEmpty());
}

// The third kind of login is answered with a text the client can show, instead of a failed call.
TEST_F(LoginTest, SocialLoginIsRefusedWithAMessage) {
    TestChatClient* c = connectClient();
    const CallOutcome r =
        c->call(C::LOGIN_SOCIAL, {Value::string("fb-1"), Value::string("x"), Value::string(""),
                                  Value::number(0), Value::string("false")});
    EXPECT_EQ(r.map().value("status"), "error");
    EXPECT_FALSE(r.map().value("message").toString().isEmpty());
}

TEST_F(LoginTest, InitialDataHasEveryField) {
    TestChatClient* c = member("alice");
    const QVariantMap d = c->initialData();
    // Looks for the keys alone, so a field that is present but null passes. A missing key is what
    // must not happen.
    for (const char* key :
         {"localClientId", "micOpenIconFilePath", "micCloseIconFilePath", "micSpeakIconFilePath", "smilies",
          "rooms", "groups", "blocked", "buddies", "activePermissions", "startupRoomId"})
        EXPECT_TRUE(d.contains(key)) << key;
    EXPECT_GT(d.value("localClientId").toInt(), 0);
    EXPECT_EQ(d.value("rooms").toList().size(), 4);
    const QVariantMap room = d.value("rooms").toList().first().toMap();
    for (const char* key : {"id", "name", "max_users", "welcome_message", "room_index", "clientsCount"})
        EXPECT_TRUE(room.contains(key)) << key;
    EXPECT_GE(d.value("groups").toList().size(), 4);
    const QVariantList perms = d.value("activePermissions").toList();
    // Stops the test on an empty list, since first() below must not be called on one.
    ASSERT_FALSE(perms.isEmpty());
    EXPECT_TRUE(perms.first().toMap().contains("group"));
    EXPECT_TRUE(perms.first().toMap().contains("permission"));

    // Another connection cannot use alice's token, nor can a made-up one fetch anything.
    TestChatClient* other = connectClient();
    // The token is valid but belongs to another connection, so knowing it is not enough. The
    // made-up one has the usual 32 characters and cannot be refused for its length.
    EXPECT_FALSE(other->call(C::GET_INITIAL_DATA, {c->tokenValue()}).value.isValid());
    EXPECT_FALSE(other->call(C::GET_INITIAL_DATA, {Value::string(QString(32, 'a'))}).value.isValid());
}

TEST_F(LoginTest, ClientRecordCarriesEveryField) {
    TestChatClient* a = guestIn("Recorder", lobby());
    // The guest is in the lobby already. Entering again brings the reply with the member list, in
    // which he must appear once and not twice.
    const QVariant reply = a->enter(lobby());
    const QVariantList members = reply.toMap().value("clientsOnline").toList();
    ASSERT_EQ(members.size(), 1);
    const QVariantMap rec = members.first().toMap();
    for (const char* key : {"id",
                            "login",
                            "loginCensored",
                            "address",
                            "country_name",
                            "status",
                            "visible",
                            "group_name",
                            "profile",
                            "settings",
                            "counter_all",
                            "counter_daily",
                            "localTime",
                            "getTimezoneOffset",
                            "micImage",
                            "audio",
                            "video",
                            "speak",
                            "cirrus",
                            "ban_audio",
                            "ban_video",
                            "banText"})
        EXPECT_TRUE(rec.contains(key)) << key;
    EXPECT_EQ(rec.value("id").toInt(), a->id());
    EXPECT_EQ(rec.value("login"), "Recorder");
    EXPECT_EQ(rec.value("group_name"), "Guests");
    EXPECT_EQ(rec.value("visible").toInt(), 1);
    // The loop above has shown that the key is there, so this asks for a null value and not for a
    // missing field.
    EXPECT_FALSE(rec.value("ban_audio").isValid()); // null: no microphone ban
    EXPECT_EQ(rec.value("counter_all").toInt(), 1);
}

TEST_F(LoginTest, StartupSettingsShape) {
    TestChatClient* watcher = guest("Early");
    TestChatClient* c = connectClient();
    // This client never logs in: the settings must be available before any login. The argument is
    // a ban token, null for a client that has none.
    const CallOutcome r = c->call(D::GET_STARTUP_SETTINGS, {Value::null()});
    ASSERT_TRUE(r.ok);
    const QVariantMap s = r.map();
    EXPECT_EQ(s.value("banned"), false);
    for (const char* key : {"options", "isVideoAllowed", "isVoiceAllowed", "clientsOnline", "template"})
        EXPECT_TRUE(s.contains(key)) << key;
    const QVariantMap options = s.value("options").toMap();
    EXPECT_TRUE(options.contains("message_enter_room"));
    EXPECT_TRUE(options.contains("default_font_size"));
    EXPECT_FALSE(options.contains("smtp_host")); // private options stay on the server
    EXPECT_FALSE(s.value("template").toString().isEmpty());
    // Two clients are connected but one is logged in, so the list must hold the watcher and leave
    // out the asking connection.
    ASSERT_EQ(s.value("clientsOnline").toList().size(), 1);
    EXPECT_EQ(s.value("clientsOnline").toList().first().toMap().value("id").toInt(), watcher->id());
    // An unknown or empty ban token is no ban.
    EXPECT_EQ(c->call(D::GET_STARTUP_SETTINGS, {Value::string("")}).map().value("banned"), false);
    EXPECT_EQ(c->call(D::GET_STARTUP_SETTINGS, {Value::string("deadbeef")}).map().value("banned"), false);
}

TEST_F(LoginTest, SecondLoginOfTheSameUserReplacesTheFirst) {
    TestChatClient* first = memberIn("bob", lobby());
    // Has to be in the room before bob's second login, or the event that he left would go out
    // unseen.
    TestChatClient* watcher = guestIn("Watcher", lobby());
    TestChatClient* second = member("bob");
    EXPECT_NE(first->token(), second->token());
    // The old token is dead; the old session left its room.
    EXPECT_FALSE(first->call(C::GET_INITIAL_DATA, {first->tokenValue()}).value.isValid());
    // The condition picks out bob's departure, so a leave event from somebody else does not
    // satisfy the wait.
    EXPECT_TRUE(watcher->waitEvent("notification.user.leaveroom", [&](const QVariantMap& e) {
        return e.value("sender").toInt() == first->id();
    }));
}

} // namespace

#include "HttpExchange.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonDocument>

namespace {

using brivo::test::HttpExchange;

/// The web server learns who uploads from the chat sessions' access tokens.
TEST_F(LoginTest, UploadsNeedTheTokenOfALiveSession) {
    // Set before the restart, which is what brings the web server up. Clients are connected after
    // it, because a restart ends the sessions of the old server.
    m_options.http = true;
    restartWith({});
    // Without a real port the uploads below would have no address to go to, so the test stops
    // here.
    ASSERT_GT(server().httpPort(), 0);
    EXPECT_TRUE(server().webBase().contains(QString::number(server().httpPort())));

    TestChatClient* c = guest("Uploader");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    image.save(&buffer, "PNG");

    // The form helper returns the body together with its content type, and the two must be sent as
    // a pair because the type names the boundary that divides the body. A reply that is not JSON
    // turns into an empty map, whose status is not "ok".
    auto upload = [&](const QString& token) {
        const auto [body, type] = HttpExchange::formWithFile("Filedata", "me.png", "image/png", png);
        HttpExchange::Headers headers{{"Content-Type", type}};
        if (!token.isEmpty())
            headers.append({"X-Access-Token", token.toLatin1()});
        HttpExchange reply("POST", QUrl(server().webBase() + "/upload_image.php"), body, headers);
        reply.wait();
        return QJsonDocument::fromJson(reply.body()).toVariant().toMap();
    };
    EXPECT_EQ(upload(c->token()).value("status"), "ok");
    // Has the length of a real token but was never issued, so the server must look it up and not
    // just check its shape.
    EXPECT_NE(upload(QString(32, 'f')).value("status"), "ok");
    ASSERT_TRUE(c->call(C::LOGOUT, {c->tokenValue()}).ok);
    EXPECT_NE(upload(c->token()).value("status"), "ok"); // a token dies with its session
}

} // namespace

namespace {

// A guest stored files without bound, and they stayed after his account was gone.
TEST_F(LoginTest, UploadsCountAgainstAQuotaAndGoWithTheGuestsAccount) {
    m_options.http = true;
    // The quota is set low so that a few small pictures fill it. Limits go in through the restart,
    // and clients connect after that.
    brivo::server::ServerLimits limits;
    limits.uploadQuotaBytes = 6000;
    restartWith(limits);

    QImage image(40, 40, QImage::Format_RGB32);
    // Varied colours keep the PNG from shrinking to almost nothing, in which case 20 uploads might
    // all fit. The factors keep each channel in range: 39 * 6 is 234, and the product is cut to
    // below 256.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 6, (x * y) % 256)); // little to compress
    QByteArray png;
    QBuffer buffer(&png);
    image.save(&buffer, "PNG");
    // Less than half the quota of 6000, leaving room for the first upload to be stored along with
    // its variants.
    ASSERT_LT(png.size(), 3000);

    auto upload = [&](const QString& token) {
        const auto [body, type] = HttpExchange::formWithFile("Filedata", "me.png", "image/png", png);
        HttpExchange::Headers headers{{"Content-Type", type}};
        if (!token.isEmpty())
            headers.append({"X-Access-Token", token.toLatin1()});
        HttpExchange reply("POST", QUrl(server().webBase() + "/upload_image.php"), body, headers);
        reply.wait();
        return QJsonDocument::fromJson(reply.body()).toVariant().toMap();
    };
    const QDir images(QDir(m_dir.path()).filePath("images"));
    // The folder may hold files already, so later checks count against this and not against zero.
    const QStringList before = images.entryList(QDir::Files);
    TestChatClient* g = guest("Hoarder");
    int stored = 0;
    QVariantMap last;
    // Ends at the first refusal and leaves that reply in last, where its message is checked. The
    // bound of 20 ends the loop should the quota never take effect.
    for (int i = 0; i < 20 && (last = upload(g->token())).value("status") == "ok"; ++i)
        ++stored;
    EXPECT_GE(stored, 1);
    EXPECT_LT(stored, 20);
    EXPECT_EQ(last.value("message"), "Your uploads take all the space you have. Nothing more can be stored.");
    EXPECT_GT(images.entryList(QDir::Files).size(), before.size());
    // Another account has its own share.
    EXPECT_EQ(upload(guest("Other")->token()).value("status"), "ok");
    ASSERT_TRUE(g->call(C::LOGOUT, {g->tokenValue()}).ok);
    // The hoarder's files go with his account at logout. The three that remain are from the other
    // guest's single upload, who is still logged in.
    EXPECT_EQ(images.entryList(QDir::Files).size(), before.size() + 3); // the other's file and variants
}

TEST_F(LoginTest, PasswordChangeNeedsTheOldPassword) {
    TestChatClient* c = member("alice");
    const auto change = [&](const QString& old, const QString& fresh) {
        return c->call(D::CHANGE_PASSWORD, {c->tokenValue(), c->idValue(), digestOf(old), digestOf(fresh)})
            .ok;
    };
    // The refused change comes first, so the next line also shows that a failed try leaves the old
    // password working.
    EXPECT_FALSE(change("not-it", "new-pass-2"));
    EXPECT_TRUE(change(kPassword, "new-pass-2"));
    // Both logins use fresh connections, so they test the stored password and not alice's open
    // session.
    EXPECT_FALSE(connectClient()->loginMember("alice", kPassword));
    EXPECT_TRUE(connectClient()->loginMember("alice", "new-pass-2"));
    TestChatClient* g = guest("NoAccount");
    // A guest must not be able to give himself a password, even by offering an empty one as the
    // old.
    EXPECT_FALSE(
        g->call(D::CHANGE_PASSWORD, {g->tokenValue(), g->idValue(), digestOf(""), digestOf("x")}).ok);
}

TEST_F(LoginTest, ListsNeedALoggedInConnection) {
    // A moderator: the user search belongs to user management.
    TestChatClient* c = member("mod");
    // Connected but never logged in. It makes the same calls as the moderator, so the login is
    // what separates the two results.
    TestChatClient* anonymous = connectClient();
    struct Case {
        const char* method;
        brivo::amf::ValueList values;
    };
    const Case cases[] = {
        {D::GET_MOST_VISITED_ALL_TIME, {Value::number(5)}},
        {D::GET_MOST_VISITED_TODAY, {Value::number(5)}},
        {D::GET_LATEST_REGISTERED_USERS, {Value::number(5)}},
        {D::SEARCH_CLIENTS, {Value::string("o")}},
    };
    for (const Case& k : cases) {
        const CallOutcome r = c->call(k.method, k.values);
        ASSERT_TRUE(r.ok) << k.method;
        const QVariantList list = r.value.toList();
        // The lists need records in them, or the loop over addresses below would pass without
        // looking at one.
        EXPECT_FALSE(list.isEmpty()) << k.method;
        for (const QVariant& rec : list)
            EXPECT_TRUE(rec.toMap().value("address").toString().isEmpty()) << k.method; // no addresses
        // Here the refusal is a failed call and not a map with an error status, as it is for the
        // logins.
        EXPECT_FALSE(anonymous->call(k.method, k.values).ok) << k.method;
    }
}

} // namespace

namespace {

TEST_F(LoginTest, VerificationRequiredUntilTheAddressIsConfirmed) {
    server().store().options().set("registration", "1");
    server().store().options().set("email_verification", "1");
    TestChatClient* c = connectClient();
    const CallOutcome reg =
        c->call(C::REGISTER, {Value::string("careful"), digestOf("pw-1"), Value::string("c@example.org")});
    EXPECT_EQ(reg.map().value("verification"), "1");
    // Used unchanged for both attempts, so the account's verified flag is the one thing that
    // differs between refusal and success.
    const brivo::amf::ValueList login{Value::string("careful"), digestOf("pw-1"), Value::number(0),
                                      Value::string("false")};
    EXPECT_EQ(c->call(C::LOGIN_BRIVO, login).map().value("status"), "error");
    // Sets the flag in the store, in place of confirming by mail. Taking the id relies on
    // registration having created the account already, though it cannot log in yet.
    server().store().users().setVerified(*server().store().users().idByLogin("careful"), true);
    EXPECT_NE(c->call(C::LOGIN_BRIVO, login).map().value("status"), "error");
    // Registration off: refused with a message.
    server().store().options().set("registration", "0");
    // A new name and address, so the closed registration is the reason left for the refusal.
    const CallOutcome closed =
        c->call(C::REGISTER, {Value::string("late"), digestOf("pw-2"), Value::string("l@example.org")});
    EXPECT_EQ(closed.map().value("status"), "error");
}

} // namespace
