/*
 * Checks the server's SQLite storage on real files in temporary folders, and the password hashing
 * that its accounts rely on. The database tests open a folder, sometimes at an older schema
 * version, and look at the result through raw SQL or through ChatStore, which wraps the same
 * database. Migration tests write old rows, close the file and reopen it at the current version.
 * Other tests cover refused folders, transactions and their log lines. The hashing tests need no
 * database: they compare with known results and feed in malformed hashes.
 */
#include "server/storage/Database.h"
#include "server/storage/ChatStore.h"
#include "server/storage/PasswordHash.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brivo::server;

namespace {

// Lists the table names in alphabetical order. A failed query gives an empty list, so a check that
// some table is absent should stand beside one that the database opened.
QStringList tables(const Database& db) {
    QStringList names;
    auto q = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (q && q->next())
        names << q->value(0).toString();
    return names;
}

} // namespace

TEST(Database, CreatesTheCurrentSchemaInAnEmptyFolder) {
    QTemporaryDir dir;
    Database db;
    QString error;
    // The "data" folder does not exist yet, so open has to create it along with the file.
    ASSERT_TRUE(db.open(dir.path() + "/data", &error)) << error.toStdString();
    EXPECT_EQ(db.schemaVersion(), Database::kSchemaVersion);
    EXPECT_TRUE(QFile::exists(dir.path() + "/data/brivo.sqlite"));
    const QStringList names = tables(db);
    for (const char* t :
         {"users", "groups", "group_rules", "rooms", "options", "templates", "smilies", "contacts", "bans",
          "room_messages", "mail_tokens", "moderation_log", "schema_version"})
        EXPECT_TRUE(names.contains(QLatin1String(t))) << t;
    // SQLite leaves foreign keys off unless a connection turns them on, so this must be asked on
    // the connection that open made. Without it the cascades the stores rely on would not run.
    auto fk = db.exec(QStringLiteral("PRAGMA foreign_keys"));
    ASSERT_TRUE(fk && fk->next());
    EXPECT_EQ(fk->value(0).toInt(), 1);
    auto wal = db.exec(QStringLiteral("PRAGMA journal_mode"));
    ASSERT_TRUE(wal && wal->next());
    EXPECT_EQ(wal->value(0).toString(), QStringLiteral("wal"));
}

TEST(Database, MigratesAVersionOneDatabaseAndKeepsItsRows) {
    QTemporaryDir dir;
    {
        Database old;
        // The third argument stops the schema at version 1, which gives a file like one left
        // behind by an old server. The enclosing block closes it before the store opens the same
        // folder.
        ASSERT_TRUE(old.open(dir.path(), nullptr, 1));
        ASSERT_EQ(old.schemaVersion(), 1);
        EXPECT_FALSE(tables(old).contains(QStringLiteral("mail_tokens")));
        ASSERT_TRUE(old.exec(QStringLiteral("INSERT INTO groups (id, name) VALUES (3, 'Members')")));
        // Plain SQL on the columns of version 1, because the stores are written for the current
        // schema. Ten iterations keep the hash quick to make; the count is part of the stored
        // text, so checking still works.
        ASSERT_TRUE(
            old.exec(QStringLiteral("INSERT INTO users (login, login_key, login_censored, password_hash, "
                                    "group_id, registered_at) VALUES ('carol', 'carol', 'carol', ?, 3, ?)"),
                     {PasswordHash::make(PasswordHash::clientDigest("pw"), 10),
                      Database::toDbTime(QDateTime::currentDateTimeUtc())}));
    }
    ChatStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.database().schemaVersion(), Database::kSchemaVersion);
    const auto carol = store.users().byLogin("carol");
    ASSERT_TRUE(carol);
    // Accounts from before verification existed count as verified, and still log in.
    EXPECT_TRUE(carol->value("verified").toBool());
    EXPECT_TRUE(store.users().checkPassword("carol", PasswordHash::clientDigest("pw")));
    // Issuing a token writes to mail_tokens, the table that was missing at version 1. A string
    // that is not empty shows that the migration created it in usable form.
    EXPECT_FALSE(store.mailTokens()
                     .issue(carol->value("id").toLongLong(), MailTokenStore::Purpose::Verification,
                            QDateTime::currentDateTimeUtc().addDays(1), QDateTime::currentDateTimeUtc())
                     .isEmpty());
}

// Ids of removed accounts must not come back: the newest account's id is not handed out again,
// and rows that point at accounts survive the rebuild of the users table.
TEST(Database, MigratedAccountIdsAreNeverReused) {
    QTemporaryDir dir;
    {
        Database old;
        // Version 2 is the starting point here, so that the rebuild of the users table runs over
        // existing rows.
        ASSERT_TRUE(old.open(dir.path(), nullptr, 2));
        ASSERT_TRUE(old.exec(QStringLiteral("INSERT INTO groups (id, name) VALUES (3, 'Members')")));
        // In a new table ann gets id 1 and ben id 2, the ids that the contact row and the checks
        // below use.
        for (const char* name : {"ann", "ben"})
            ASSERT_TRUE(
                old.exec(QStringLiteral("INSERT INTO users (login, login_key, login_censored, group_id, "
                                        "registered_at, verified) VALUES (?, ?, ?, 3, ?, 1)"),
                         {name, name, name, Database::toDbTime(QDateTime::currentDateTimeUtc())}));
        // Ann blocks ben: kind 1 is what the store later reads as Blocked.
        ASSERT_TRUE(
            old.exec(QStringLiteral("INSERT INTO contacts (owner_id, other_id, kind) VALUES (1, 2, 1)")));
    }
    ChatStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.database().schemaVersion(), Database::kSchemaVersion);
    EXPECT_TRUE(store.contacts().has(ContactStore::Kind::Blocked, 1, 2));
    const auto ben = store.users().byLogin("ben");
    ASSERT_TRUE(ben);
    EXPECT_EQ(ben->value("id").toLongLong(), 2);
    // Ben holds the highest id. A plain SQLite integer key takes the highest existing id plus one,
    // so with ben gone the next account would get 2 again; the expected 3 shows that used ids are
    // remembered.
    ASSERT_TRUE(store.users().remove(2));
    EXPECT_FALSE(store.contacts().has(ContactStore::Kind::Blocked, 1, 2)); // references still cascade
    const auto next =
        store.users().create("cid", QString(), QString(), 3, true, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, 3);
    // Asked again after the migration, as rebuilding a table that others refer to is commonly done
    // with foreign keys off, and they have to be on again afterwards.
    auto fk = store.database().exec(QStringLiteral("PRAGMA foreign_keys"));
    ASSERT_TRUE(fk && fk->next());
    EXPECT_EQ(fk->value(0).toInt(), 1);
}

TEST(Database, RefusesADatabaseFromANewerServer) {
    QTemporaryDir dir;
    {
        Database db;
        ASSERT_TRUE(db.open(dir.path()));
        // Raises the stored version by one, which is how a file written by a later server would
        // look.
        ASSERT_TRUE(
            db.exec(QStringLiteral("UPDATE schema_version SET version = ?"), {Database::kSchemaVersion + 1}));
    }
    Database again;
    QString error;
    EXPECT_FALSE(again.open(dir.path(), &error));
    EXPECT_TRUE(error.contains("newer"));
    // A refused open must not leave a usable connection behind, or callers could go on writing to
    // a schema they do not know.
    EXPECT_FALSE(again.isOpen());
}

// Qt keeps SQL connections in a table by name, and adding a name twice replaces the first
// connection. A group created in the first store must therefore show up there and not in the
// second.
TEST(Database, TwoDatabasesAtOnceUseTheirOwnConnections) {
    QTemporaryDir a, b;
    ChatStore first, second;
    ASSERT_TRUE(first.open(a.path()));
    ASSERT_TRUE(second.open(b.path()));
    ASSERT_TRUE(first.groups().create("Only in first"));
    EXPECT_EQ(first.groups().all().size(), 1);
    EXPECT_TRUE(second.groups().all().isEmpty());
}

TEST(Database, NestedTransactionFailureRollsBackTheOuterOne) {
    QTemporaryDir dir;
    ChatStore store;
    ASSERT_TRUE(store.open(dir.path()));
    // The inner false becomes the result of the outer function as well. The group was created
    // before the inner call, so its absence below shows that the outer work was undone too.
    const bool ok = store.database().transaction([&] {
        store.groups().create("Kept?");
        return store.database().transaction([] { return false; });
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(store.groups().byName("Kept?"));
}

TEST(Database, AFolderThatCannotBeWrittenIsRefusedWithTheReason) {
    QTemporaryDir dir;
    // A full disk: the start-up probe's write goes to /dev/full.
    const QString full = dir.filePath("full");
    ASSERT_TRUE(QDir().mkpath(full));
    // The link bears the name of the probe file, so the probe opens normally and then fails on
    // writing, since /dev/full answers each write with "no space left".
    ASSERT_TRUE(QFile::link("/dev/full", full + "/.write-test"));
    // A folder that cannot exist: a file stands where it would be.
    QFile blocker(dir.filePath("file"));
    // With a plain file named "file" in place, no folder can be made at "file/data", whatever
    // rights the test runs with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const struct {
        QString folder;
        const char* why;
    } cases[] = {
        {full, "No space left on device"},
        {dir.filePath("file/data"), "cannot create data folder"},
    };
    for (const auto& c : cases) {
        Database db;
        QString error;
        EXPECT_FALSE(db.open(c.folder, &error));
        EXPECT_TRUE(error.contains(c.why)) << error.toStdString();
    }
}

TEST(Database, FailedTransactionsAreLoggedWithTheSqliteError) {
    QTemporaryDir dir;
    ChatStore store;
    ASSERT_TRUE(store.open(dir.path()));
    // From here SQLite refuses writes on this connection but still answers reads, so the failure
    // comes from the insert and not from opening.
    ASSERT_TRUE(store.database().exec("PRAGMA query_only = 1")); // as a full disk would
    // Created after the setup, so that the counts below take in the failing transaction alone.
    brivo::test::LogCapture log;
    EXPECT_FALSE(store.database().transaction([&] { return store.groups().create("Lost").has_value(); }));
    // Exactly one line with SQLite's own reason and one for the rollback: the cause must be
    // logged, and not repeated at each level.
    EXPECT_EQ(log.matching("attempt to write a readonly database").size(), 1)
        << log.lines().join("\n").toStdString();
    EXPECT_EQ(log.matching("transaction rolled back").size(), 1);
}

TEST(PasswordHash, Pbkdf2MatchesPublishedVectors) {
    struct Case {
        const char* password;
        const char* salt;
        int iterations;
        // In bytes, so the hex text is twice as long. SHA-256 yields 32 bytes a block: 40 needs a
        // second block cut to 8, and 70 needs a third cut to 6.
        int length;
        const char* hex;
    };
    const Case cases[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        // A key longer than the hash block and a result spanning three blocks.
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "x",
         "salt", 3, 70,
         "59bfa49750dd5462ce38370a1e7abe0736ff334cf1c2f0d84f23a03435d660d1537367bcfb776a103c5ccee2fb714fb7ed7"
         "f2563b3e"
         "b88c72457fbae9f0191e5ec4f19e16620"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PasswordHash::pbkdf2Sha256(c.password, c.salt, c.iterations, c.length).toHex(),
                  QByteArray(c.hex))
            << c.password << " " << c.iterations;
    }
}

TEST(PasswordHash, VerifiesOnlyTheRightSecretAndRefusesMalformedHashes) {
    const QString digest = PasswordHash::clientDigest("correct horse");
    const QString stored = PasswordHash::make(digest, 1000);
    // The stored text has four fields parted by "$": scheme, iterations, salt and hash. Keeping
    // the count there lets old hashes be checked after the default changes.
    EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$1000$"));
    EXPECT_FALSE(stored.contains(digest));
    EXPECT_TRUE(PasswordHash::verify(stored, digest));
    EXPECT_FALSE(PasswordHash::verify(stored, PasswordHash::clientDigest("correct horsf")));
    // The secret is the digest's text, not the bytes it encodes, so the same digest in capitals is
    // a different secret.
    EXPECT_FALSE(PasswordHash::verify(stored, digest.toUpper()));
    // The same secret gets a new salt every time.
    EXPECT_NE(PasswordHash::make(digest, 1000), stored);

    // In order: nothing at all, no fields, a missing field, a foreign scheme, counts of zero,
    // below zero and too large for 32 bits, a salt that is not base64, and an empty hash. The last
    // matters because an empty expected value could otherwise match any secret cut to the same
    // length.
    const QStringList malformed = {"",
                                   "plain",
                                   "pbkdf2-sha256$1000$AAAA",
                                   "md5$1000$AAAA$AAAA",
                                   "pbkdf2-sha256$0$AAAA$AAAA",
                                   "pbkdf2-sha256$-5$AAAA$AAAA",
                                   "pbkdf2-sha256$99999999999$AAAA$AAAA",
                                   "pbkdf2-sha256$10$!!!$AAAA",
                                   "pbkdf2-sha256$10$AAAA$"};
    for (const QString& m : malformed)
        EXPECT_FALSE(PasswordHash::verify(m, digest)) << m.toStdString();
}

TEST(PasswordHash, ComparesAndRecognisesDigests) {
    EXPECT_TRUE(PasswordHash::constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(PasswordHash::constantTimeEquals("abc", "abd"));
    // A matching beginning is not enough; strings of different length are unequal, also when one
    // is empty.
    EXPECT_FALSE(PasswordHash::constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(PasswordHash::constantTimeEquals("", "a"));
    // The client digest is plain SHA-256 in lowercase hex with no salt, so each client computes
    // the same text for a password.
    EXPECT_EQ(PasswordHash::clientDigest("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(PasswordHash::isClientDigest(PasswordHash::clientDigest("x")));
    // Capitals are refused here as well, in line with verify, which would not match them.
    EXPECT_FALSE(PasswordHash::isClientDigest(PasswordHash::clientDigest("x").toUpper()));
    EXPECT_FALSE(PasswordHash::isClientDigest("secret"));
    // The argument counts random bytes, and each byte gives two hex digits: 16 bytes make 32
    // characters.
    EXPECT_EQ(PasswordHash::randomHex(16).size(), 32);
    EXPECT_NE(PasswordHash::randomHex(16), PasswordHash::randomHex(16));
}
