// Site administration from a client: the change reaches others, survives a restart, and a user
// without the screen's tab is refused even when he calls the method himself.
#include "ChatServerFixture.h"
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "server/storage/DemoSeeder.h"
#include "server/storage/GroupStore.h"

#include <QCryptographicHash>

using namespace brivo::test;
using brivo::amf::Value;
using brivo::amf::ValueList;
using brivo::server::DemoSeeder;
namespace C = brivo::protocol::ChatClientService;
namespace R = brivo::protocol::ChatRoomService;
namespace Rooms = brivo::protocol::ChatRoomsService;
namespace D = brivo::protocol::DataService;
namespace G = brivo::protocol::GroupsService;
namespace Ev = brivo::protocol::ServerEventTypes;

namespace {

// Builds the form in which CHANGE_PASSWORD takes passwords here: the SHA-256 hash as 64 lower-case
// hex digits. The loginMember helper is given the plain text instead, so the two must not be mixed
// up.
Value digest(const char* password) {
    return Value::string(QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Sha256).toHex()));
}

class AdministrationTest : public ChatServerFixture {
protected:
    // Asks for several options in one call. Keys the user may not see are missing from the answer,
    // which lets a test compare the whole map.
    QVariantMap options(TestChatClient* c, const QStringList& keys) {
        ValueList list;
        for (const QString& k : keys)
            list.append(Value::string(k));
        return c->call(D::GET_MULTIPLE_OPTION_VALUES, {Value::array(list)}).map();
    }
    // Fetches the group list as the given client sees it and searches it by id. An unknown id
    // gives an empty map, whose permissions read as 0 through toInt().
    QVariantMap groupRecord(TestChatClient* c, qint64 id) {
        for (const QVariant& g : c->call(G::GET_GROUPS).value.toList())
            if (g.toMap().value("id").toLongLong() == id)
                return g.toMap();
        return {};
    }
};

// One save mixes public and private options. The test then follows them along three ways out: the
// announcement to a guest, the answer to an administrator, and the answer to a moderator.
TEST_F(AdministrationTest, OptionsReachEveryoneAndPrivateOnesOnlyTheirScreensTab) {
    TestChatClient* admin = member("admin");
    TestChatClient* mod = member("mod");
    TestChatClient* watcher = guest("Watcher");
    ASSERT_TRUE(admin
                    ->call(D::SET_MULTIPLE_OPTION_VALUES,
                           {Value::object({{"globalChatMessagesLimit", Value::string("50")},
                                           {"video_codec", Value::string("h264")},
                                           {"bad_words", Value::string("[\"darn\"]")},
                                           {"twitter_secret", Value::string("s3cret")},
                                           {"last_messages_per_room", Value::string("7")}})})
                    .ok);
    // The announcement is waited for first, because first() on the next line needs at least one
    // event in the list.
    ASSERT_TRUE(watcher->waitEvent(Ev::NOTIFICATION_OPTIONS_CHANGED));
    const QVariantMap body =
        watcher->eventsOf(Ev::NOTIFICATION_OPTIONS_CHANGED).first().toMap().value("body").toMap();
    EXPECT_EQ(body.value("globalChatMessagesLimit"), "50");
    EXPECT_EQ(body.value("video_codec"), "h264") << "the webcam codec is a site option";
    EXPECT_EQ(body.value("bad_words"), "[\"darn\"]");
    // Private options are left out of the announcement altogether. Sending them masked would still
    // fail here, since the check is for the key itself.
    EXPECT_FALSE(body.contains("twitter_secret"));
    EXPECT_FALSE(body.contains("last_messages_per_room"));

    const QStringList keys{"globalChatMessagesLimit", "twitter_secret", "twitter_key",
                           "last_messages_per_room"};
    // The secret is never read back, only masked; a user without the tabs sees public options only.
    const QVariantMap asAdmin = options(admin, keys);
    EXPECT_EQ(asAdmin.value("twitter_secret"), "********");
    EXPECT_EQ(asAdmin.value("twitter_key"), "");
    EXPECT_EQ(asAdmin.value("last_messages_per_room"), "7");
    // Comparing the whole map means that a private key present with an empty value would fail too:
    // the moderator's answer must hold the one public option and nothing else.
    EXPECT_EQ(options(mod, keys), (QVariantMap{{"globalChatMessagesLimit", "50"}}));

    // Saving the social form with the masked secret keeps it.
    ASSERT_TRUE(admin
                    ->call(D::SET_MULTIPLE_OPTION_VALUES,
                           {Value::object({{"twitter_secret", Value::string("********")},
                                           {"twitter_key", Value::string("k1")}})})
                    .ok);
    // Read from the store, because a client gets the mask whether or not the secret survived. The
    // eight asterisks stand for "unchanged", while twitter_key in the same call is really written.
    EXPECT_EQ(server().store().options().text("twitter_secret"), "s3cret");
    EXPECT_EQ(server().store().options().text("twitter_key"), "k1");
}

TEST_F(AdministrationTest, GroupChangesAreAnnouncedAndRead) {
    TestChatClient* admin = member("admin");
    TestChatClient* watcher = guest("Watcher");
    // Kick, ban and room moves, and the chat itself (without it members could not log in).
    const int bits = 8195 | brivo::server::AllowUseChat;
    // The number 8195 is 8192 + 2 + 1, three separate bits, and the chat right is added with a
    // bitwise or. The guest who watches must then read back exactly this value.
    ASSERT_TRUE(
        admin->call(G::SET_GROUP_PERMISSIONS, {Value::number(DemoSeeder::kMembers), Value::number(bits)}).ok);
    ASSERT_TRUE(watcher->waitEvent(Ev::NOTIFICATION_GROUPS_CHANGED));
    EXPECT_EQ(groupRecord(watcher, DemoSeeder::kMembers).value("permissions").toInt(), bits);

    // Permission bits say what members may do; the ruled groups say to whom. Both are set before
    // alice's rights are checked, since her right to kick the watcher needs the two together.
    ASSERT_TRUE(admin
                    ->call(G::SET_RULED_GROUPS_IDS, {Value::number(DemoSeeder::kMembers),
                                                     Value::array({Value::number(DemoSeeder::kGuests)})})
                    .ok);
    // Numbers come back from the call as doubles, so the expected id is converted to match the
    // element type.
    EXPECT_EQ(admin->call(G::GET_RULED_GROUPS_IDS, {Value::number(DemoSeeder::kMembers)}).value.toList(),
              (QVariantList{double(DemoSeeder::kGuests)}));
    // Members now rule guests with the kick bit: alice may kick a guest.
    TestChatClient* alice = member("alice");
    // The last argument is the user the rights apply to: the answer tells what alice may do to
    // this guest, not what she may do in general.
    const QVariantMap rights =
        alice->call(C::GET_ACTIVE_PERMISSIONS, {alice->tokenValue(), alice->idValue(), watcher->idValue()})
            .map();
    EXPECT_EQ(rights.value("canKick"), true);
    EXPECT_EQ(rights.value("canBan"), true);
    // A group that does not exist is refused rather than confirmed.
    EXPECT_FALSE(admin->call(G::SET_GROUP_PERMISSIONS, {Value::number(999), Value::number(1)}).ok);
}

TEST_F(AdministrationTest, BanListedThenUnbannedLetsTheUserBackIn) {
    TestChatClient* admin = memberIn("admin", lobby());
    TestChatClient* bob = memberIn("bob", lobby());
    // Kept before the ban, so the unban further down does not depend on the state of the banned
    // client.
    const qint64 bobId = bob->id();
    ASSERT_TRUE(admin
                    ->call(R::BAN_CLIENT, {admin->tokenValue(), Value::number(lobby()), admin->idValue(),
                                           bob->idValue(), Value::number(30)})
                    .ok);
    // BANNED_IPS also lists bans of users: the entry found here comes from banning bob by his
    // account. The count of one is the baseline for the empty list after the unban.
    const QVariantList banned = admin->call(R::BANNED_IPS).value.toList();
    ASSERT_EQ(banned.size(), 1);
    // Login is tried on a new connection before and after the unban, so the two results differ by
    // the ban and not by what the old connection went through.
    EXPECT_FALSE(connectClient()->loginMember("bob", kPassword));

    ASSERT_TRUE(admin->call(R::UNBAN_CLIENT, {admin->idValue(), Value::number(bobId)}).ok);
    EXPECT_TRUE(admin->call(R::BANNED_IPS).value.toList().isEmpty());
    EXPECT_TRUE(connectClient()->loginMember("bob", kPassword));

    // The log pages newest first: the unban, then the ban.
    const QVariantList log = admin->call(D::GET_MODERATION_LOG, {Value::number(0)}).value.toList();
    // The log must have two entries before at(0) and at(1) are used; an index outside the list
    // would abort the whole run instead of failing this test.
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.at(0).toMap().value("action"), "unban");
    EXPECT_EQ(log.at(1).toMap().value("action"), "ban");
    // Page 0 already holds everything logged so far, so the next page is empty rather than
    // repeating entries or failing.
    EXPECT_TRUE(admin->call(D::GET_MODERATION_LOG, {Value::number(1)}).value.toList().isEmpty());
}

TEST_F(AdministrationTest, ChangedPasswordTemplateAndSmiliesSurviveARestart) {
    TestChatClient* alice = member("alice");
    // A wrong current password is tried first and must be refused. If it had been accepted, the
    // correct change that follows would fail, because kPassword would no longer be the current
    // one.
    EXPECT_FALSE(alice
                     ->call(D::CHANGE_PASSWORD, {alice->tokenValue(), alice->idValue(), digest("wrong"),
                                                 digest("new-password-2")})
                     .ok);
    ASSERT_TRUE(alice
                    ->call(D::CHANGE_PASSWORD, {alice->tokenValue(), alice->idValue(), digest(kPassword),
                                                digest("new-password-2")})
                    .ok);
    TestChatClient* admin = member("admin");
    ASSERT_TRUE(admin->call(D::SAVE_TEMPLATE, {Value::string("{\"webcamColor1\":255}")}).ok);
    // The template has to parse as JSON. This failed save must also leave the good one in place,
    // which the check after the restart confirms.
    EXPECT_FALSE(admin->call(D::SAVE_TEMPLATE, {Value::string("{not json")}).ok);
    ASSERT_TRUE(admin->call(D::ADD_SMILEY, {Value::string(":party:"), Value::string("party.gif")}).ok);
    // An image name that climbs out of its directory is refused, so a smiley cannot point at files
    // elsewhere.
    EXPECT_FALSE(admin->call(D::ADD_SMILEY, {Value::string(":up:"), Value::string("../up.gif")}).ok);
    // Renames the code from the first argument to the second. After the restart the new code must
    // be listed and the old one gone, so a rename that merely added an entry would be caught.
    ASSERT_TRUE(admin->call(D::CHANGE_SMILEY, {Value::string(":party:"), Value::string(":fiesta:")}).ok);

    // From here on new connections are used, so what they see comes from what the server stored
    // and not from the state of the earlier clients.
    restartWith({});
    EXPECT_FALSE(connectClient()->loginMember("alice", kPassword));
    TestChatClient* again = connectClient();
    ASSERT_TRUE(again->loginMember("alice", "new-password-2"));
    // The two results arrive by different routes: the template with the start-up settings, the
    // smilies with the data that follows a login.
    const QVariantMap startup = again->call(D::GET_STARTUP_SETTINGS, {Value::null()}).map();
    EXPECT_EQ(startup.value("template"), "{\"webcamColor1\":255}");
    QStringList codes;
    for (const QVariant& s : again->initialData().value("smilies").toList())
        codes << s.toMap().value("text").toString();
    EXPECT_TRUE(codes.contains(":fiesta:"));
    EXPECT_FALSE(codes.contains(":party:"));
}

// Alice is an ordinary member and bob is mostly her target. She calls each method directly, as a
// changed client could, so the refusals must come from the server and not from a hidden screen.
TEST_F(AdministrationTest, MemberIsRefusedEveryAdministrationMethod) {
    TestChatClient* alice = memberIn("alice", lobby());
    TestChatClient* bob = memberIn("bob", lobby());
    const Value tok = alice->tokenValue(), me = alice->idValue(), room = Value::number(lobby());
    const Value members = Value::number(DemoSeeder::kMembers), target = bob->idValue();
    // Each row is a method and its arguments. Options appear three times with different keys, so
    // that more than one kind of option is tried. A new administration method needs a row here to
    // be covered.
    const struct {
        const char* method;
        ValueList values;
    } cases[] = {
        {D::SET_MULTIPLE_OPTION_VALUES, {Value::object({{"voice", Value::string("0")}})}},
        {D::SET_MULTIPLE_OPTION_VALUES, {Value::object({{"default_font_size", Value::string("20")}})}},
        {D::SET_MULTIPLE_OPTION_VALUES, {Value::object({{"adverts_enabled", Value::string("1")}})}},
        {D::SAVE_TEMPLATE, {Value::string("{}")}},
        {D::SEARCH_CLIENTS, {Value::string("bo")}},
        {D::DELETE_CHAT_CLIENT, {tok, me, target, me}},
        {D::SET_CHAT_CLIENT_GROUP,
         {target, Value::number(DemoSeeder::kAdministrators), Value::string("Administrators"),
          Value::string("bob"), Value::string("Members"), Value::string("alice"), Value::string("Members")}},
        {D::GET_MODERATION_LOG, {Value::number(0)}},
        {D::ADD_SMILEY, {Value::string(":x:"), Value::string("x.gif")}},
        {D::CHANGE_SMILEY, {Value::string(":)"), Value::string(":x:")}},
        {D::REMOVE_SMILEY, {Value::string(":)")}},
        {G::CREATE_GROUP, {Value::string("Mine")}},
        {G::DELETE_GROUP, {Value::number(DemoSeeder::kGuests)}},
        {G::SET_GROUP_PERMISSIONS, {members, Value::number(0x1FFFF)}},
        {G::SET_GROUP_COLOR, {members, Value::string("ff")}},
        {G::SET_GROUP_IMAGE, {members, Value::string("x.png")}},
        {G::GET_RULED_GROUPS_IDS, {members}},
        {G::SET_RULED_GROUPS_IDS, {members, Value::array({members})}},
        {G::SELECT_MANAGE_USERS_GROUP, {Value::string("Members")}},
        {Rooms::CREATE_ROOM, {tok, me, Value::string("Mine"), Value::string("5")}},
        {Rooms::DELETE_ROOM, {tok, me, room}},
        {Rooms::SET_DEFAULT_ROOM, {tok, me, room}},
        {Rooms::CHANGE_ROOM,
         {tok, me, room, Value::string("Mine"), Value::number(3), Value::null(), Value::string("hi"),
          Value::number(1), Value::string(""), Value::string(""), Value::number(0)}},
        {R::BANNED_IPS, {}},
        {R::UNBAN_IP, {Value::string("127.0.0.1")}},
        {R::UNBAN_CLIENT, {me, target}},
        {R::IS_BANNED, {target}},
        {R::SELECT_MANAGE_USERS, {Value::string("bo")}},
    };
    for (const auto& k : cases) {
        const CallOutcome r = alice->call(k.method, k.values);
        // An answer is required as well as a failure: a call that timed out would not be ok
        // either, and would otherwise pass for a refusal. Failures name the method and the loop
        // goes on, so one run shows all the gaps.
        EXPECT_TRUE(r.answered) << k.method;
        EXPECT_FALSE(r.ok) << k.method;
    }
    // Nothing changed.
    EXPECT_EQ(server().store().options().text("voice"), "1");
    EXPECT_EQ(groupRecord(alice, DemoSeeder::kMembers).value("permissions"),
              groupRecord(bob, DemoSeeder::kMembers).value("permissions"));
    // Guards against a call that reports failure but still does its work: the guests group, which
    // DELETE_GROUP was aimed at, must be there.
    EXPECT_TRUE(server().store().groups().byId(DemoSeeder::kGuests).has_value());
    // Bob must still be in the members group after the attempt to make him an administrator.
    // Reading his record also relies on the attempt to delete him having had no effect.
    EXPECT_EQ(server().store().users().byId(bob->id())->value("group_id").toLongLong(), DemoSeeder::kMembers);
}

} // namespace
