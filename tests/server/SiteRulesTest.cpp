// The site options the server acts on while it relays: bad words, countries, the per-user message
// limit, and the two group rights it checks (using the chat, changing one's settings).
#include "ChatServerFixture.h"
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "server/BadWords.h"
#include "server/ChatCore.h"
#include "server/CountryLookup.h"
#include "server/storage/DemoSeeder.h"
#include "server/storage/GroupStore.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>

using namespace brivo::test;
using namespace brivo::server;
using brivo::amf::Value;
namespace C = brivo::protocol::ChatClientService;
namespace R = brivo::protocol::ChatRoomService;
namespace D = brivo::protocol::DataService;
namespace P = brivo::protocol::ProfileService;
namespace Ev = brivo::protocol::ServerEventTypes;

namespace {

// Each listed word gives one star per character, so "Écrou" becomes five. Letters, digits and the
// underscore extend a word, which is why "drat_1" and "dratted" stay, while an emoji or
// punctuation ends it. The dot in "a.b" stands for itself; read as a pattern it would also star
// "axb".
TEST(BadWordsTest, ReplacesWholeListedWordsInAnyCase) {
    const BadWords words({"drat", "дурак", "Écrou", "font", "a.b"});
    const struct {
        // UTF-8 bytes, hence the fromUtf8 below: read as Latin-1, the Cyrillic and emoji cases
        // would turn into other characters.
        const char* in;
        const char* out;
    } cases[] = {
        {"drat", "****"},
        {"Oh DRAT, drat!", "Oh ****, ****!"},
        {"dratted and undrat stay", "dratted and undrat stay"},
        {"ты Дурак", "ты *****"},
        {"un écrou", "un *****"},
        {"a.b but not axb", "*** but not axb"},
        {"drat_1 stays, drat1 too", "drat_1 stays, drat1 too"},
        {"🙂drat🙂", "🙂****🙂"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(words.censorText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // In markup the tags and references stay whatever the list holds.
    EXPECT_EQ(words.censorMarkup("<HTML><FONT COLOR=\"#000000\">font &amp; DRAT</FONT></HTML>"),
              "<HTML><FONT COLOR=\"#000000\">**** &amp; ****</FONT></HTML>");
    // Text that is no JSON gives an empty list, which changes nothing, so a broken option value
    // does not stop messages.
    EXPECT_EQ(BadWords::fromJson("not json").censorText("drat"), "drat");
    // Entries that are empty, blank or not strings leave nothing to match.
    EXPECT_EQ(BadWords::fromJson("[\"\", 5, \"  \"]").censorText("drat"), "drat");
}

TEST(CountryLookupTest, LocalAddressesAreUnknownAndPublicOnesNamed) {
    const CountryLookup lookup;
    // Loopback, private, link-local and unique local addresses, then two strings that are no
    // address. They stand before the skip below because their answer must be the same with or
    // without a database.
    for (const char* local : {"127.0.0.1", "::1", "::ffff:127.0.0.1", "10.1.2.3", "172.20.0.9", "192.168.1.1",
                              "169.254.3.3", "fe80::1", "fd00::5", "", "not an address"})
        EXPECT_EQ(lookup.countryOf(QString::fromLatin1(local)), "unknown") << local;
    if (!QFileInfo::exists(QLatin1String(CountryLookup::kDefaultV4)))
        GTEST_SKIP() << "no country database (scripts/deps.sh installs geoip-database)";
    ASSERT_TRUE(lookup.isOpen());
    // A documented public resolver address of a well-known range: looked up in the file, no network.
    EXPECT_EQ(lookup.countryOf("8.8.8.8"), "United States");
    // An IPv4 address mapped into IPv6, the form a dual-stack socket reports, must be found as the
    // IPv4 address it carries.
    EXPECT_EQ(lookup.countryOf("::ffff:8.8.8.8"), "United States");
    // With no database file to read, even a public address is answered with "unknown" rather than
    // an error.
    EXPECT_EQ(CountryLookup("/nonexistent", "").countryOf("8.8.8.8"), "unknown");
}

class SiteRulesTest : public ChatServerFixture {
protected:
    // Returns void because ASSERT_TRUE leaves the function with a plain return. A failure here
    // ends this helper, not the test that called it.
    void setOptions(TestChatClient* admin, const Value& values) {
        ASSERT_TRUE(admin->call(D::SET_MULTIPLE_OPTION_VALUES, {values}).ok);
    }
    // Hands back the outcome instead of asserting on it, since the limit test expects some
    // messages to be refused.
    CallOutcome say(TestChatClient* from, const QString& text) {
        return from->call(R::SEND_MESSAGE, {from->tokenValue(), Value::number(lobby()), Value::string(text)});
    }
    CallOutcome whisper(TestChatClient* from, TestChatClient* to, const QString& text) {
        return from->call(R::SEND_PRIVATE_MESSAGE,
                          {from->tokenValue(), from->idValue(), Value::string(text), to->idValue()});
    }
};

TEST_F(SiteRulesTest, BadWordsAreReplacedInEverythingRelayed) {
    TestChatClient* admin = memberIn("admin", lobby());
    TestChatClient* alice = memberIn("alice", lobby());
    // Without a list nothing changes.
    ASSERT_TRUE(say(alice, "drat").ok);
    ASSERT_TRUE(admin->waitEvent(Ev::MESSAGE_ROOM));
    EXPECT_EQ(admin->eventsOf(Ev::MESSAGE_ROOM).last().toMap().value("body"), "drat");

    // The option holds the list as a string of JSON, not as an array value, and it applies from
    // the next message on.
    setOptions(admin, Value::object({{"bad_words", Value::string("[\"drat\"]")}}));
    // Without this the uncensored "drat" event from above would satisfy the next wait at once, and
    // the check could read the old body.
    admin->clearEvents();
    ASSERT_TRUE(say(alice, "<HTML><B>Drat</B> it</HTML>").ok);
    ASSERT_TRUE(admin->waitEvent(Ev::MESSAGE_ROOM));
    EXPECT_EQ(admin->eventsOf(Ev::MESSAGE_ROOM).last().toMap().value("body"), "<HTML><B>****</B> it</HTML>");
    // What newcomers replay was stored censored.
    TestChatClient* bob = member("bob");
    // Bob was not in the room when the message was sent, so this text comes from the reply to
    // entering and not from a relayed event.
    const QVariantList last = bob->enter(lobby()).toMap().value("lastMessages").toList();
    ASSERT_FALSE(last.isEmpty());
    EXPECT_EQ(last.last().toMap().value("body"), "<HTML><B>****</B> it</HTML>");

    ASSERT_TRUE(whisper(alice, bob, "drat you").ok);
    ASSERT_TRUE(bob->waitEvent(Ev::MESSAGE_PRIVATE));
    EXPECT_EQ(bob->eventsOf(Ev::MESSAGE_PRIVATE).last().toMap().value("body"), "**** you");

    ASSERT_TRUE(alice
                    ->call(C::SET_STATUS, {alice->tokenValue(), Value::number(lobby()), alice->idValue(),
                                           Value::string("Drat mood")})
                    .ok);
    ASSERT_TRUE(bob->waitEvent(Ev::NOTIFICATION_USER_STATUS_CHANGED));
    EXPECT_EQ(bob->eventsOf(Ev::NOTIFICATION_USER_STATUS_CHANGED).last().toMap().value("body"), "**** mood");

    // A nickname made of a listed word is shown starred to the others.
    TestChatClient* drat = guestIn("drat", lobby());
    // Waits for the entry of this one guest, because entries of other users carry the same event
    // type.
    ASSERT_TRUE(bob->waitEvent(Ev::NOTIFICATION_USER_ENTER_ROOM, [&](const QVariantMap& e) {
        return e.value("sender").toInt() == drat->id();
    }));
    // The wait tells whether the event came, not what it held, so the record is picked out of the
    // list again by its sender.
    QVariantMap entered;
    for (const QVariant& e : bob->eventsOf(Ev::NOTIFICATION_USER_ENTER_ROOM)) {
        if (e.toMap().value("sender").toInt() == drat->id())
            entered = e.toMap();
    }
    EXPECT_EQ(entered.value("body").toMap().value("loginCensored").toString(), "****")
        << QJsonDocument::fromVariant(entered).toJson().toStdString();
}

TEST_F(SiteRulesTest, UserMessageLimitRefusesPastItAndOffDoesNot) {
    TestChatClient* admin = memberIn("admin", lobby());
    TestChatClient* alice = memberIn("alice", lobby());
    TestChatClient* bob = memberIn("bob", lobby());
    // Off (the default): four messages in a row pass.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(say(alice, QStringLiteral("m%1").arg(i)).ok) << i;

    // The limit takes two options, a switch and a number, both sent as strings. From here three
    // messages a minute pass.
    setOptions(admin, Value::object({{"user_message_limit_enabled", Value::string("1")},
                                     {"user_message_limit", Value::string("3")}}));
    ASSERT_TRUE(say(bob, "one").ok);
    // Private and room messages share one count: "one", "two" and "three" use it up across both
    // kinds, so "four" in the room and "five" in private are both refused.
    ASSERT_TRUE(whisper(bob, alice, "two").ok);
    ASSERT_TRUE(say(bob, "three").ok);
    const CallOutcome fourth = say(bob, "four");
    EXPECT_FALSE(fourth.ok);
    EXPECT_EQ(fourth.error, "You may send at most 3 messages a minute. Wait a moment.");
    EXPECT_FALSE(whisper(bob, alice, "five").ok);
    // Each user has his own count; a minute later bob may write again.
    ASSERT_TRUE(say(admin, "admin").ok);
    // Moves the server's clock one millisecond past the minute, so the test need not wait for
    // real.
    server().advanceClock(60'001);
    EXPECT_TRUE(say(bob, "later").ok);

    // The number stays at 3 and the switch alone goes off. With "later" bob then has five messages
    // in the same minute, which would be refused if the number still counted.
    setOptions(admin, Value::object({{"user_message_limit_enabled", Value::string("0")}}));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(say(bob, QStringLiteral("free%1").arg(i)).ok) << i;
}

TEST_F(SiteRulesTest, CountryFromAddressOnlyWhileTheOptionIsOn) {
    TestChatClient* admin = memberIn("admin", lobby());
    // Lets the client enter the lobby and returns the country that the admin's event shows for it.
    // "(none)" marks an event that never came, which keeps it apart from an event with an empty
    // country. EXPECT_TRUE is used because the ASSERT macros cannot return from a lambda that
    // yields a value.
    auto countryShown = [&](TestChatClient* entering) {
        entering->enter(lobby());
        const auto fromHim = [&](const QVariantMap& e) {
            return e.value("sender").toInt() == entering->id();
        };
        EXPECT_TRUE(admin->waitEvent(Ev::NOTIFICATION_USER_ENTER_ROOM, fromHim));
        for (const QVariant& e : admin->eventsOf(Ev::NOTIFICATION_USER_ENTER_ROOM))
            if (fromHim(e.toMap()))
                return e.toMap().value("body").toMap().value("country_name").toString();
        return QStringLiteral("(none)");
    };
    // A missing country_name also reads as an empty string here, so this passes whether the server
    // omits the field or leaves it blank.
    EXPECT_EQ(countryShown(member("alice")), "");
    setOptions(admin, Value::object({{"country_from_ip", Value::string("1")}}));
    // Loopback can be placed in no country.
    EXPECT_EQ(countryShown(member("bob")), "unknown");
}

TEST_F(SiteRulesTest, GroupRightsToUseTheChatAndChangeSettings) {
    TestChatClient* alice = member("alice");
    // Shows that saving works with the right in place, so the refusal further down comes from the
    // cleared bit alone.
    ASSERT_TRUE(alice->call(P::SAVE_SETTINGS, {alice->idValue(), Value::string("{}")}).ok);
    auto& groups = server().store().groups();
    // The mask as it was before either change. Both changes below start from it, so the second one
    // gives AllowChangeSettings back while it clears AllowUseChat, and the two rights are tested
    // apart.
    const qint32 members = server().core().rights().groupPermissions(DemoSeeder::kMembers);
    // Written straight to the store, past the service calls, while alice is online. Her next call
    // must already see the new mask.
    ASSERT_TRUE(groups.setPermissions(DemoSeeder::kMembers, members & ~AllowChangeSettings));
    const CallOutcome refused = alice->call(P::SAVE_SETTINGS, {alice->idValue(), Value::string("{}")});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Your group may not change its settings.");

    ASSERT_TRUE(groups.setPermissions(DemoSeeder::kMembers, members & ~AllowUseChat));
    // Logs in by hand, since the test needs to read the reply to a refused login. The password
    // goes out as the lowercase hex of its SHA-256.
    TestChatClient* bob = connectClient();
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(kPassword), QCryptographicHash::Sha256).toHex());
    const CallOutcome login = bob->call(C::LOGIN_BRIVO, {Value::string("bob"), Value::string(digest),
                                                         Value::number(0), Value::boolean(false)});
    // A refused login is told in the reply's status and message fields, not by the error text that
    // a refused call such as SAVE_SETTINGS gives.
    EXPECT_EQ(login.map().value("status"), "error");
    EXPECT_EQ(login.map().value("message"), "Your group may not use the chat.");

    // Guests online when their group loses the right are logged out.
    TestChatClient* online = guestIn("Online", lobby());
    TestChatClient* admin = member("admin");
    const qint32 guests = server().core().rights().groupPermissions(DemoSeeder::kGuests);
    // This change goes through the admin's service call and not the store, as the test expects it
    // to act on guests who are already online.
    ASSERT_TRUE(admin
                    ->call(brivo::protocol::GroupsService::SET_GROUP_PERMISSIONS,
                           {Value::number(DemoSeeder::kGuests), Value::number(guests & ~AllowUseChat)})
                    .ok);
    // The guest who loses the right is himself told of the logout, with his own id as the sender.
    ASSERT_TRUE(online->waitEvent(Ev::NOTIFICATION_USER_LOGGED_OUT, [&](const QVariantMap& e) {
        return e.value("sender").toInt() == online->id();
    }));
    // After the logout his old token and id no longer let him act, although he still holds both.
    EXPECT_FALSE(online
                     ->call(C::SET_STATUS, {online->tokenValue(), Value::number(lobby()), online->idValue(),
                                            Value::string("still here?")})
                     .ok);
    // A new guest is turned away at login with the same words a member gets, so the right is
    // checked on both ways in.
    TestChatClient* visitor = connectClient();
    const CallOutcome guestLogin =
        visitor->call(C::LOGIN_GUEST, {Value::string("Visitor"), Value::number(0), Value::boolean(false)});
    EXPECT_EQ(guestLogin.map().value("message"), "Your group may not use the chat.");
}

} // namespace
