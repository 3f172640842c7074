/*
 * Runs the seeding of an empty store and the admin commands against a real database in a temporary
 * directory. The fixture opens a new store beside a tiny asset tree, so the seeder can copy its
 * files into the store's data directory. Seeding tests read the generated passwords back out of
 * the printed text and log in with them, while command tests pass passwords through an in-memory
 * input stream and look at the exit code. The last test seeds from the real asset tree and checks
 * that the files named by the seeded rows arrived.
 */
#include "TestSupport.h"
#include "server/storage/AdminCommands.h"
#include "server/storage/ChatStore.h"
#include "server/storage/DemoSeeder.h"
#include "server/storage/PasswordHash.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace brivo::server;

namespace {

// GoogleTest builds a new fixture object for each test, so rows seeded by one test are not seen by
// the next.
class Seeding : public ::testing::Test {
protected:
    void SetUp() override {
        // The seeder prefers a password from this variable and then does not print it. A value
        // inherited from the shell would break the tests that parse printed passwords.
        qunsetenv("BRIVO_DEMO_PASSWORD");
        // The store gets its own subdirectory beside assets, so a file found under the data
        // directory must have been copied there.
        ASSERT_TRUE(m_store.open(m_dir.path() + "/data"));
        // A small asset tree standing in for the committed one.
        QDir(m_dir.path()).mkpath("assets/images-avatar");
        // Only the file's existence is checked later, so the content need not be a real image. The
        // file is closed when it goes out of scope, before a test body seeds from it.
        QFile f(m_dir.path() + "/assets/images-avatar/avatar-cat.png");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("png");
    }
    QString assets() const { return m_dir.path() + "/assets"; }
    // A table name cannot be bound as a query parameter, so it is spliced in; pass literals only.
    // A failed query gives -1, which keeps it apart from an empty table's 0.
    int rows(const char* table) {
        auto q = m_store.database().exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        return q && q->next() ? q->value(0).toInt() : -1;
    }
    // Runs one command with input in place of the console and returns its exit code. Normal and
    // error text are joined in output, so a check on it covers both streams.
    int admin(const QStringList& args, const QString& input, QString* output = nullptr) {
        QString in = input, out, err;
        QTextStream inStream(&in), outStream(&out), errStream(&err);
        const int code = AdminCommands::run(m_store, args, inStream, outStream, errStream);
        if (output)
            *output = out + err;
        return code;
    }

    // Declared before the store so that it is destroyed after it: the database is closed before
    // its directory is deleted.
    QTemporaryDir m_dir;
    ChatStore m_store;
};

} // namespace

TEST_F(Seeding, DemoSiteHasTheGroupsRoomsContentAndAccounts) {
    QString printed;
    QTextStream out(&printed);
    QString error;
    ASSERT_TRUE(DemoSeeder::seedIfEmpty(m_store, out, assets(), &error)) << error.toStdString();

    const QVariantList groups = m_store.groups().all();
    ASSERT_EQ(groups.size(), 4);
    // Guests is expected both under id 4 and at the end of the listing, so a change to the ids or
    // to the sort order shows up here.
    EXPECT_EQ(m_store.groups().byId(4)->value("name").toString(), "Guests");
    EXPECT_EQ(groups.last().toMap().value("id").toLongLong(), 4);
    // Power runs downwards only: administrators over moderators and moderators over guests, but
    // not moderators over administrators. Members have none over guests.
    EXPECT_NE(m_store.groups().permissionsOver(DemoSeeder::kAdministrators, DemoSeeder::kModerators), 0);
    EXPECT_NE(m_store.groups().permissionsOver(DemoSeeder::kModerators, DemoSeeder::kGuests), 0);
    EXPECT_EQ(m_store.groups().permissionsOver(DemoSeeder::kModerators, DemoSeeder::kAdministrators), 0);
    EXPECT_EQ(m_store.groups().permissionsOver(DemoSeeder::kMembers, DemoSeeder::kGuests), 0);

    const QVariantList rooms = m_store.rooms().all("http://h/server");
    ASSERT_EQ(rooms.size(), 4);
    int withPassword = 0, small = 0;
    for (const QVariant& r : rooms) {
        const QVariantMap m = r.toMap();
        EXPECT_FALSE(m.value("welcome_message").toString().isEmpty());
        EXPECT_TRUE(m.value("full_room_icon_image_path").toString().startsWith("http://h/server/images/"));
        // Any non-empty password field marks a protected room. The field is not the password
        // itself, which is taken from the printed text further down.
        withPassword += m.value("password").toString().isEmpty() ? 0 : 1;
        small += m.value("max_users").toInt() == 2 ? 1 : 0;
    }
    EXPECT_EQ(withPassword, 1);
    EXPECT_EQ(small, 1);
    EXPECT_EQ(m_store.rooms().defaultRoomId(), rooms.first().toMap().value("id").toLongLong());
    EXPECT_GE(m_store.content().smilies().size(), 4);
    EXPECT_EQ(m_store.options().text("message_enter_room"), "%username% has entered the room.");

    const QJsonDocument tpl = QJsonDocument::fromJson(m_store.content().activeTemplate().toUtf8());
    ASSERT_TRUE(tpl.isObject());
    // Pins the number of template keys, so adding or dropping one in the seeded template means
    // changing this figure too.
    EXPECT_EQ(tpl.object().size(), 72);
    // Colours are plain JSON numbers, here 9680347. A string such as "#93B5DB" would make toInt
    // give 0.
    EXPECT_EQ(tpl.object().value("tabPanelColor1").toInt(), 0x93B5DB);
    EXPECT_EQ(tpl.object().value("userInfoTransparancy").toDouble(), 0.7);

    // Each printed password logs its account in, and none is the same.
    QStringList passwords;
    for (const char* login : {"admin", "mod", "alice", "bob"}) {
        // The capture stops at the first blank, so generated passwords must not contain
        // whitespace.
        const QRegularExpression re(QStringLiteral("account %1: (\\S+)").arg(QLatin1String(login)));
        const auto match = re.match(printed);
        ASSERT_TRUE(match.hasMatch()) << login;
        passwords << match.captured(1);
        // Stores check the digest a client would send, not the typed password, so the printed text
        // is hashed first.
        EXPECT_TRUE(m_store.users().checkPassword(login, PasswordHash::clientDigest(match.captured(1))))
            << login;
    }
    // Four captured passwords stay four only if no two accounts share one.
    passwords.removeDuplicates();
    EXPECT_EQ(passwords.size(), 4);
    EXPECT_EQ(m_store.users().byLogin("admin")->value("group_id").toLongLong(), DemoSeeder::kAdministrators);
    const auto lounge = QRegularExpression("room \"Private lounge\": (\\S+)").match(printed);
    ASSERT_TRUE(lounge.hasMatch());
    // Exactly one room was counted as protected above, so this loop tests the printed lounge
    // password against that room alone.
    for (const QVariant& r : rooms) {
        if (!r.toMap().value("password").toString().isEmpty()) {
            EXPECT_TRUE(m_store.rooms().checkPassword(r.toMap().value("id").toLongLong(),
                                                      PasswordHash::clientDigest(lounge.captured(1))));
        }
    }
    EXPECT_TRUE(QFile::exists(m_store.dataDir() + "/images-avatar/avatar-cat.png"));
}

TEST_F(Seeding, SeedingTwiceChangesNothing) {
    QString printed;
    QTextStream out(&printed);
    ASSERT_TRUE(DemoSeeder::seedIfEmpty(m_store, out, assets()));
    const int counts[] = {rows("users"), rows("groups"), rows("rooms"), rows("smilies"), rows("templates")};
    printed.clear();
    // False here means that nothing was seeded. Since no error is asked for, the unchanged counts
    // and the empty output are what show that the call did nothing.
    EXPECT_FALSE(DemoSeeder::seedIfEmpty(m_store, out, assets()));
    EXPECT_TRUE(printed.isEmpty());
    const int again[] = {rows("users"), rows("groups"), rows("rooms"), rows("smilies"), rows("templates")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(counts[i], again[i]) << i;
    // A store that has data of its own is never seeded.
    ChatStore other;
    QTemporaryDir dir;
    ASSERT_TRUE(other.open(dir.path()));
    // One group, without users or rooms, is already enough for the store to count as not empty.
    ASSERT_TRUE(other.groups().create("Staff"));
    EXPECT_FALSE(DemoSeeder::seedIfEmpty(other, out, assets()));
    EXPECT_TRUE(other.rooms().all({}).isEmpty());
}

// The base site has the same number of groups as the demo but a single room and no accounts, so no
// passwords need printing.
TEST_F(Seeding, BaseSiteLetsGuestsInAndIsMadeOnlyOnce) {
    ASSERT_TRUE(DemoSeeder::seedBaseIfEmpty(m_store));
    EXPECT_EQ(rows("groups"), 4);
    EXPECT_EQ(m_store.groups().byId(DemoSeeder::kGuests)->value("name").toString(), "Guests");
    EXPECT_NE(m_store.groups().permissionsOver(DemoSeeder::kModerators, DemoSeeder::kGuests), 0);
    ASSERT_TRUE(m_store.rooms().defaultRoomId());
    EXPECT_EQ(rows("rooms"), 1);
    EXPECT_EQ(rows("users"), 0);

    // Unlike seedIfEmpty, a repeated call reports success although it adds nothing, so callers can
    // run it on each start.
    EXPECT_TRUE(DemoSeeder::seedBaseIfEmpty(m_store));
    EXPECT_EQ(rows("groups"), 4);
    EXPECT_EQ(rows("rooms"), 1);
}

TEST_F(Seeding, DemoPasswordFromTheEnvironmentIsUsedAndNotPrinted) {
    qputenv("BRIVO_DEMO_PASSWORD", "from-env-1");
    QString printed;
    QTextStream out(&printed);
    ASSERT_TRUE(DemoSeeder::seedIfEmpty(m_store, out, assets()));
    // The environment belongs to the whole process, so the variable is removed as soon as seeding
    // is done.
    qunsetenv("BRIVO_DEMO_PASSWORD");
    EXPECT_FALSE(printed.contains("from-env-1"));
    EXPECT_TRUE(m_store.users().checkPassword("bob", PasswordHash::clientDigest("from-env-1")));
}

TEST_F(Seeding, AdminAddsUsersAndSetsPasswordsFromInput) {
    ASSERT_TRUE(m_store.groups().create("Members", "339933", {}, 0, 0, 3));
    ASSERT_TRUE(m_store.groups().create("Moderators", "0066cc", {}, 0, 0, 2));
    QString output;
    // The password has a blank in it, which shows that the whole input line is taken and not just
    // its first word.
    EXPECT_EQ(admin({"add-user", "zoe", "--group", "Moderators"}, "s3cret pass\n", &output), 0)
        << output.toStdString();
    EXPECT_FALSE(output.contains("s3cret"));
    const auto zoe = m_store.users().byLogin("zoe");
    ASSERT_TRUE(zoe);
    EXPECT_EQ(zoe->value("group_name").toString(), "Moderators");
    EXPECT_TRUE(m_store.users().checkPassword("zoe", PasswordHash::clientDigest("s3cret pass")));

    // Both characters of a Windows line ending are stripped. Without --group the user lands in
    // Members. "password" has eight characters, the shortest length accepted, as the seven of
    // "seven77" are refused below.
    EXPECT_EQ(admin({"add-user", "yann"}, "password\r\n"), 0);
    EXPECT_EQ(m_store.users().byLogin("yann")->value("group_name").toString(), "Members");
    EXPECT_TRUE(m_store.users().checkPassword("yann", PasswordHash::clientDigest("password")));
    // No group is called "2", so the option has to accept an id as well as a name.
    EXPECT_EQ(admin({"add-user", "xena", "--group", "2"}, "password\n"), 0);

    // The login is matched without regard to case, so "ZOE" changes zoe's password.
    EXPECT_EQ(admin({"set-password", "ZOE"}, "changed!\n"), 0);
    EXPECT_TRUE(m_store.users().checkPassword("zoe", PasswordHash::clientDigest("changed!")));
    EXPECT_FALSE(m_store.users().checkPassword("zoe", PasswordHash::clientDigest("s3cret pass")));

    // Code 1 is for a well-formed command that could not be carried out, code 2 for a command line
    // that is itself wrong.
    struct Refused {
        QStringList args;
        QString input;
        int code;
    };
    const Refused refused[] = {
        {{"add-user", "zoe"}, "long enough\n", 1},                        // exists
        {{"add-user", "new1", "--group", "Nope"}, "long enough\n", 1},    // unknown group
        {{"add-user", "new2"}, "\n", 1},                                  // empty password
        {{"add-user", "new3"}, "", 1},                                    // no input at all
        {{"add-user", "waytoolongname_over20chars"}, "long enough\n", 1}, // name too long
        {{"set-password", "nobody"}, "long enough\n", 1},                 // unknown user
        {{"set-password", "zoe"}, "\n", 1},                               // empty password
        {{"add-user", "new4"}, "seven77\n", 1},                           // one character short
        {{"set-password", "zoe"}, "seven77\n", 1},
        {{}, "", 2},
        {{"add-user"}, "", 2},
        {{"add-user", "n", "--bogus"}, "long enough\n", 2},
        {{"frobnicate", "x"}, "", 2},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(admin(r.args, r.input), r.code) << r.args.join(' ').toStdString();
    // A refusal must also leave no half-made account behind, which the exit code alone would not
    // show.
    EXPECT_FALSE(m_store.users().byLogin("new1") || m_store.users().byLogin("new2") ||
                 m_store.users().byLogin("new3") || m_store.users().byLogin("new4"));
    EXPECT_TRUE(m_store.users().checkPassword("zoe", PasswordHash::clientDigest("changed!")));
    EXPECT_EQ(admin({"list-users"}, "", &output), 0);
    EXPECT_TRUE(output.contains("zoe\tModerators"));
}

TEST_F(Seeding, EveryFileTheDemoNamesIsInTheCommittedAssets) {
    // Uses the source tree's assets instead of the fixture's small tree, which holds a single
    // avatar.
    const QString assetsDir = brivo::test::sourceDir() + "/assets";
    QString printed;
    QTextStream out(&printed);
    ASSERT_TRUE(DemoSeeder::seedIfEmpty(m_store, out, assetsDir));
    const QString data = m_store.dataDir();
    QStringList missing;
    // Collects the missing names instead of stopping at the first, so one run reports them all. It
    // looks in the data directory, so a file that exists in assets but was not copied counts as
    // missing.
    auto need = [&](const QString& relative) {
        if (!QFile::exists(data + "/" + relative))
            missing << relative;
    };
    for (const QVariant& g : m_store.groups().all()) {
        const QString image = g.toMap().value("image").toString();
        need("images/" + image);
        // Each group image needs a small variant next to it: "x.png" also requires "x-small.png".
        // Cutting at the last dot keeps earlier dots in the name.
        need("images/" + image.left(image.lastIndexOf('.')) + "-small.png");
    }
    for (const QVariant& s : m_store.content().smilies())
        need("swf/" + s.toMap().value("image").toString());
    for (const QVariant& r : m_store.rooms().all({})) {
        // With an empty base address the path starts with "/images/", and cutting those eight
        // characters leaves the bare icon name.
        const QString icon =
            r.toMap().value("full_room_icon_image_path").toString().mid(QString("/images/").size());
        need("images/" + icon);
    }
    for (const QVariant& u : m_store.users().search({})) {
        // The avatar is not a column of its own but a field inside the profile's JSON text.
        const auto profile = QJsonDocument::fromJson(u.toMap().value("profile").toString().toUtf8()).object();
        need("images-avatar/" + profile.value("avatarUrl").toString());
    }
    const auto tpl = QJsonDocument::fromJson(m_store.content().activeTemplate().toUtf8()).object();
    need("images/" + tpl.value("banner").toString());
    for (const char* key : {"mic_open_icon", "mic_close_icon", "mic_speak_icon"})
        need("images/" + m_store.options().text(key));
    // This image and the sounds below are listed by hand, as they are not looked up in the seeded
    // rows. A new sound has to be added here to be covered.
    need("images-common/noimage.jpg");
    for (const char* sound : {"invitereceived", "userenterroom", "userleaveroom", "welcomemessage", "pm",
                              "publicmsg", "kick", "ban", "privatecalling"})
        need(QStringLiteral("sounds/%1.mp3").arg(QLatin1String(sound)));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}
