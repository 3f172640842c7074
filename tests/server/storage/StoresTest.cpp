/*
 * Tests the stores behind ChatStore one area at a time: users, groups, rooms, options, bans,
 * messages, mail tokens, contacts and content. The fixture opens a new database and creates three
 * groups, whose ids the tests use when they add users. Time is passed in as an argument from one
 * fixed moment, so expiry and daily counters are tested at exact seconds without waiting. Many
 * checks read a value back through another method, or straight from the database, to show what was
 * really stored. Refused input is expected to give an empty or false result.
 */
#include "server/storage/ChatStore.h"
#include "server/storage/PasswordHash.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brivo::server;

namespace {

// Holds a new database with an administrators, a members and a guests group for each test. Their
// ids are kept from create, so tests need not assume particular numbers.
class Stores : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_store.open(m_dir.path()));
        m_admins = *m_store.groups().create("Administrators", "cc0000", "a.png", 0x1FFFF, 0x3FFF, 1);
        m_members = *m_store.groups().create("Members", "339933", "", AllowSendMessage, 1, 3);
        m_guests = *m_store.groups().create("Guests", "888888", "", 0, 0, 4);
    }
    Id member(const QString& login, const QString& password = "pw") {
        return *m_store.users().create(login, PasswordHash::clientDigest(password), login + "@example.org",
                                       m_members);
    }

    // Must stay ahead of the store: members are destroyed in reverse order, so the database closes
    // before its directory goes.
    QTemporaryDir m_dir;
    ChatStore m_store;
    Id m_admins, m_members, m_guests;
    // Noon leaves room on both sides of the day: adding 3600 seconds gives 13:00 on the same date,
    // which the visit counter test needs.
    const QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
};

} // namespace

TEST_F(Stores, HostileTextIsStoredAndFoundAsGiven) {
    const QStringList hostile = {
        "'; DROP TABLE users; --",  "Robert\"); DELETE FROM groups;", "a%b_c\\d", "名前", "x' OR '1'='1",
        "<script>alert(1)</script>"};
    // Each text serves as login, password and profile, so several statements get it as a value,
    // and it must come back unchanged from each.
    for (const QString& login : hostile) {
        const auto id = m_store.users().create(login, PasswordHash::clientDigest(login), "", m_members);
        ASSERT_TRUE(id) << login.toStdString();
        const auto row = m_store.users().byLogin(login);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value("login").toString(), login);
        EXPECT_TRUE(m_store.users().checkPassword(login, PasswordHash::clientDigest(login)));
        ASSERT_TRUE(m_store.users().setProfile(*id, login));
        EXPECT_EQ(m_store.users().profile(*id), login);
    }
    // The row counts show that none of the embedded statements ran: the users are all there, and
    // so are the fixture's three groups.
    EXPECT_EQ(m_store.users().count(), hostile.size());
    EXPECT_EQ(m_store.groups().all().size(), 3);
    // LIKE wildcards in a search are literal.
    const QVariantList found = m_store.users().search("%b_");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().toMap().value("login").toString(), "a%b_c\\d");
    EXPECT_TRUE(m_store.users().search("' OR 1=1 --").isEmpty());
}

TEST_F(Stores, LoginsAreUniqueWithoutRegardToCaseAndPasswordsCheckOut) {
    const Id alice = member("Alice", "secret");
    // These four are refused in turn: the same login in another case, the same login with blanks
    // around it, an empty login, and a password that is not a client digest. The last one catches
    // a caller that forgot to hash.
    EXPECT_FALSE(m_store.users().create("alice", PasswordHash::clientDigest("x"), "", m_members));
    EXPECT_FALSE(m_store.users().create("  ALICE ", PasswordHash::clientDigest("x"), "", m_members));
    EXPECT_FALSE(m_store.users().create("", PasswordHash::clientDigest("x"), "", m_members));
    EXPECT_FALSE(m_store.users().create("nodigest", "secret", "", m_members));
    EXPECT_EQ(m_store.users().idByLogin("aLiCe"), alice);

    // A successful check returns the user's id, so comparing with alice also proves that the right
    // account was matched.
    EXPECT_EQ(m_store.users().checkPassword("alice", PasswordHash::clientDigest("secret")), alice);
    // The digest is hexadecimal text and may arrive in either case. The password's own case still
    // counts, since "Secret" hashes to a different digest.
    EXPECT_EQ(m_store.users().checkPassword("alice", PasswordHash::clientDigest("secret").toUpper()), alice);
    EXPECT_FALSE(m_store.users().checkPassword("alice", PasswordHash::clientDigest("Secret")));
    EXPECT_FALSE(m_store.users().checkPassword("nobody", PasswordHash::clientDigest("secret")));

    // A guest has no password at all. Neither an empty string nor the digest of an empty password
    // may log in, and a password cannot be set later.
    const auto guest = m_store.users().create("visitor", "", "", m_guests, true);
    ASSERT_TRUE(guest);
    EXPECT_FALSE(m_store.users().checkPassword("visitor", ""));
    EXPECT_FALSE(m_store.users().checkPassword("visitor", PasswordHash::clientDigest("")));
    EXPECT_FALSE(m_store.users().setPassword(*guest, PasswordHash::clientDigest("x")));

    ASSERT_TRUE(m_store.users().setPassword(alice, PasswordHash::clientDigest("new")));
    EXPECT_FALSE(m_store.users().checkPassword("alice", PasswordHash::clientDigest("secret")));
    EXPECT_EQ(m_store.users().checkPassword("alice", PasswordHash::clientDigest("new")), alice);
    // Only the salted hash is on disk.
    auto q = m_store.database().exec("SELECT password_hash FROM users WHERE id = ?", {alice});
    ASSERT_TRUE(q && q->next());
    EXPECT_FALSE(q->value(0).toString().contains(PasswordHash::clientDigest("new")));
    // Returns how many accounts were deleted: the visitor is the only guest, and alice is not
    // counted.
    EXPECT_EQ(m_store.users().removeGuests(), 1);
    EXPECT_FALSE(m_store.users().byId(*guest));
}

TEST_F(Stores, UserRowHasTheClientRecordFieldsButNoPassword) {
    const Id id = member("carol");
    ASSERT_TRUE(m_store.users().setStatus(id, "Away"));
    ASSERT_TRUE(m_store.users().setVisible(id, false));
    ASSERT_TRUE(m_store.users().setSettings(id, "{\"whoCanViewWebcam\":-1}"));
    const auto row = m_store.users().byId(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("login").toString(), "carol");
    EXPECT_EQ(row->value("loginCensored").toString(), "carol");
    EXPECT_EQ(row->value("group_name").toString(), "Members");
    EXPECT_EQ(row->value("group_id").toLongLong(), m_members);
    EXPECT_EQ(row->value("status").toString(), "Away");
    EXPECT_EQ(row->value("visible").toInt(), 0);
    EXPECT_EQ(row->value("settings").toString(), "{\"whoCanViewWebcam\":-1}");
    EXPECT_EQ(row->value("email").toString(), "carol@example.org");
    EXPECT_FALSE(row->value("guest").toBool());
    // Goes through all the keys instead of naming one, so a password column added to the row under
    // a longer name, such as password_hash, also fails the test.
    for (const QString& key : row->keys())
        EXPECT_FALSE(key.contains("password")) << key.toStdString();
}

TEST_F(Stores, EmailAddressesThatCouldBreakAMailHeaderAreRefused) {
    // A line break could start a new mail header and a comma could add a second recipient. The
    // others are malformed: two at signs, none, or a blank inside.
    const QStringList bad = {"a@b\r\nBcc: victim@example.org", "two@@example.org", "no-at-sign",
                             "sp ace@x.org", "a@b,c@d"};
    // The login is made from a hash of the address so that the attempts differ. A refusal is then
    // due to the address and not to a login already in use.
    for (const QString& email : bad)
        EXPECT_FALSE(m_store.users().create("u" + QString::number(qHash(email)),
                                            PasswordHash::clientDigest("x"), email, m_members))
            << email.toStdString();
    const Id id = member("dave");
    // Changing an address follows the same rule as creating a user. The lookup that follows shows
    // that the old address survived the refusal.
    EXPECT_FALSE(m_store.users().setEmail(id, "x@y\nz"));
    EXPECT_EQ(m_store.users().idByEmail("DAVE@example.org"), id);
    // Users may be created with an empty address, so an empty search must not be taken as a match
    // for one of them.
    EXPECT_FALSE(m_store.users().idByEmail(""));
}

TEST_F(Stores, VisitCountersRestartEachDay) {
    const Id id = member("erin");
    ASSERT_TRUE(m_store.users().recordVisit(id, m_now));
    // 13:00 is still the same day, so both counters reach 2. The visit a day later brings the
    // total to 3 and restarts the daily count at 1.
    ASSERT_TRUE(m_store.users().recordVisit(id, m_now.addSecs(3600)));
    auto row = m_store.users().byId(id);
    EXPECT_EQ(row->value("counter_all").toInt(), 2);
    EXPECT_EQ(row->value("counter_daily").toInt(), 2);
    ASSERT_TRUE(m_store.users().recordVisit(id, m_now.addDays(1)));
    row = m_store.users().byId(id);
    EXPECT_EQ(row->value("counter_all").toInt(), 3);
    EXPECT_EQ(row->value("counter_daily").toInt(), 1);
    EXPECT_EQ(m_store.users().mostVisitedToday(10, m_now.addDays(1)).size(), 1);
    // Nobody has called on the third day. The stored daily count is still 1, so the listing has to
    // compare the date of the visit and not just the number.
    EXPECT_TRUE(m_store.users().mostVisitedToday(10, m_now.addDays(2)).isEmpty());
    EXPECT_FALSE(m_store.users().recordVisit(9999, m_now));
}

TEST_F(Stores, RulingGivesOnlyTheRulingBitsOverRuledGroups) {
    // There is no group 777. Unknown ids are dropped while the rest of the set is still saved.
    ASSERT_TRUE(m_store.groups().setRuledGroupIds(m_admins, {m_members, m_guests, 777}));
    EXPECT_EQ(m_store.groups().ruledGroupIds(m_admins), (QList<Id>{m_members, m_guests}));
    // The administrators were created with 0x1FFFF, yet over a ruled group they get exactly the
    // ruling mask. A group does not rule itself, and Members, given no ruled set, rules nobody.
    EXPECT_EQ(m_store.groups().permissionsOver(m_admins, m_members), kRulingPermissionMask);
    EXPECT_EQ(m_store.groups().permissionsOver(m_admins, m_admins), 0);
    EXPECT_EQ(m_store.groups().permissionsOver(m_members, m_guests), 0);

    // There is one entry for each of the three groups, including the asking group itself, which is
    // listed with 0 instead of being left out.
    const QVariantList active = m_store.groups().activePermissions(m_admins);
    ASSERT_EQ(active.size(), 3);
    for (const QVariant& v : active) {
        const QVariantMap e = v.toMap();
        const qint64 group = e.value("group").toLongLong();
        EXPECT_EQ(e.value("permission").toInt(), group == m_admins ? 0 : kRulingPermissionMask) << group;
    }
    // Deleting a group moves its users and drops it from the ruled sets.
    const Id u = member("frank");
    // The second argument is the group that takes over the users. Naming the group being deleted
    // is refused below, as its users would have nowhere to go.
    ASSERT_TRUE(m_store.groups().remove(m_members, m_guests));
    EXPECT_EQ(m_store.users().byId(u)->value("group_id").toLongLong(), m_guests);
    EXPECT_EQ(m_store.groups().ruledGroupIds(m_admins), (QList<Id>{m_guests}));
    EXPECT_FALSE(m_store.groups().remove(m_guests, m_guests));
    // A colour must be hexadecimal. A short one is accepted and kept as given: "ff" is not padded
    // to six digits.
    EXPECT_FALSE(m_store.groups().setColor(m_admins, "zz"));
    EXPECT_TRUE(m_store.groups().setColor(m_admins, "ff"));
    EXPECT_EQ(m_store.groups().byId(m_admins)->value("color").toString(), "ff");
}

TEST_F(Stores, RoomPasswordsAreHashedAndMaskedInRecords) {
    const auto lobby =
        m_store.rooms().create({{"name", "Lobby"}, {"max_users", 10}, {"icon_image", "lobby.png"}});
    const auto secret = m_store.rooms().create({{"name", "Secret"}, {"password", "open sesame"}});
    ASSERT_TRUE(lobby && secret);
    // A name made only of blanks counts as no name.
    EXPECT_FALSE(m_store.rooms().create({{"name", "  "}}));

    const auto rec = m_store.rooms().byId(*secret, "http://h/server");
    ASSERT_TRUE(rec);
    // The mask tells a client that the room has a password without revealing it. A room without
    // one shows an empty string instead.
    EXPECT_EQ(rec->value("password").toString(), RoomStore::kPasswordMask);
    EXPECT_EQ(m_store.rooms().byId(*lobby, "http://h/server")->value("password").toString(), "");
    EXPECT_EQ(m_store.rooms().byId(*lobby, "http://h/server")->value("full_room_icon_image_path").toString(),
              "http://h/server/images/lobby.png");
    // Without an icon the whole path is empty, not a base address that ends in "/images/".
    EXPECT_EQ(rec->value("full_room_icon_image_path").toString(), "");
    // Clients send the digest; the password itself does not open the room.
    EXPECT_TRUE(m_store.rooms().checkPassword(*secret, PasswordHash::clientDigest("open sesame")));
    // The trailing blank changes the digest, so it counts as a different password.
    EXPECT_FALSE(m_store.rooms().checkPassword(*secret, PasswordHash::clientDigest("open sesame ")));
    EXPECT_FALSE(m_store.rooms().checkPassword(*secret, "open sesame"));
    // A room without a password lets anyone in, whatever text is sent.
    EXPECT_TRUE(m_store.rooms().checkPassword(*lobby, "anything"));

    // Saving the record back with its mask keeps the password; "" removes it.
    ASSERT_TRUE(m_store.rooms().update(*secret, *rec));
    EXPECT_TRUE(m_store.rooms().checkPassword(*secret, PasswordHash::clientDigest("open sesame")));
    // Only the keys present are changed. The index may come as text, as from a client, and is read
    // back as the number 7, which puts this room last in the listing.
    ASSERT_TRUE(m_store.rooms().update(*secret, {{"password", ""}, {"room_index", "7"}}));
    EXPECT_FALSE(m_store.rooms().hasPassword(*secret));
    const QVariantList all = m_store.rooms().all({});
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.last().toMap().value("room_index").toInt(), 7);
    // The first room became the default without being asked to, and stays so until another is
    // chosen.
    EXPECT_EQ(m_store.rooms().defaultRoomId(), lobby);
    ASSERT_TRUE(m_store.rooms().setDefaultRoom(*secret));
    EXPECT_EQ(m_store.rooms().defaultRoomId(), secret);
    EXPECT_FALSE(m_store.rooms().update(4242, {{"name", "x"}}));
}

TEST_F(Stores, OptionsKeepPrivateValuesOffTheClientTable) {
    const QVariantMap pub = m_store.options().publicOptions();
    EXPECT_EQ(pub.value("message_enter_room").toString(), "%username% has entered the room.");
    EXPECT_TRUE(pub.contains("message_timedout"));
    EXPECT_TRUE(pub.contains("videoAvatarMaxLen"));
    EXPECT_FALSE(pub.contains("upload_max_bytes"));
    EXPECT_FALSE(pub.contains("smtp_host"));
    // The limit is 5242880 bytes. Server code can read it by key although it is left out of the
    // public table.
    EXPECT_EQ(m_store.options().number(OptionKey::UploadMaxBytes), 5 * 1024 * 1024);

    // Private and unknown names are left out without an error, so a client cannot tell one from
    // the other.
    const QVariantMap some = m_store.options().publicValues({"videoAvatarFps", "upload_max_bytes", "nope"});
    EXPECT_EQ(some.keys(), QStringList{"videoAvatarFps"});

    // Clients may change known keys only; visibility stays.
    EXPECT_EQ(
        m_store.options().setKnown({{"videoAvatarFps", 25}, {"invented_key", "x"}, {"upload_max_bytes", 10}}),
        2);
    EXPECT_EQ(m_store.options().text("videoAvatarFps"), "25");
    EXPECT_FALSE(m_store.options().contains("invented_key"));
    EXPECT_FALSE(m_store.options().isPublic("upload_max_bytes"));
    // Values are kept as text, so false becomes "0", and flag reads that back as false.
    ASSERT_TRUE(m_store.options().set("voice", false));
    EXPECT_EQ(m_store.options().text("voice"), "0");
    EXPECT_FALSE(m_store.options().flag("voice"));
    // Text that is not a number gives the caller's fallback instead of 0.
    EXPECT_EQ(m_store.options().number("message_enter_room", -1), -1);
}

TEST_F(Stores, BansMatchTheirTokenUserAndAddressUntilTheyEnd) {
    const Id bob = member("bob");
    // One ban can cover a user and an address at once. The record that comes back holds the plain
    // token, and the login is filled in from the user's id.
    const auto ban = m_store.bans().add(BanKind::Login, bob, "10.0.0.7", m_now.addSecs(600), 1, m_now);
    ASSERT_TRUE(ban);
    EXPECT_EQ(ban->token.size(), 32);
    EXPECT_EQ(ban->login, "bob");

    // The end time is exclusive: at 599 seconds the ban still holds, at 600 it is over.
    EXPECT_TRUE(m_store.bans().activeForToken(ban->token, m_now.addSecs(599)));
    EXPECT_FALSE(m_store.bans().activeForToken(ban->token, m_now.addSecs(600)));
    EXPECT_FALSE(m_store.bans().activeForToken("", m_now));
    // Token case matters, unlike that of a password digest.
    EXPECT_FALSE(m_store.bans().activeForToken(ban->token.toUpper(), m_now));
    EXPECT_FALSE(m_store.bans().activeForToken(PasswordHash::randomHex(16), m_now));
    EXPECT_TRUE(m_store.bans().activeForUser(bob, BanKind::Login, m_now));
    // The lookups by user and by address only find bans of the kind asked for, so a login ban does
    // not also silence text.
    EXPECT_FALSE(m_store.bans().activeForUser(bob, BanKind::Text, m_now));
    EXPECT_TRUE(m_store.bans().activeForAddress("10.0.0.7", BanKind::Login, m_now));
    // Bans can be stored without an address, like the one below, so an empty address must not
    // match them.
    EXPECT_FALSE(m_store.bans().activeForAddress("", BanKind::Login, m_now));

    // A microphone ban's token never unlocks the start-up check, and the token is not kept in the clear.
    const auto mic = m_store.bans().add(BanKind::Audio, bob, {}, m_now.addSecs(60), 1, m_now);
    ASSERT_TRUE(mic);
    EXPECT_FALSE(m_store.bans().activeForToken(mic->token, m_now));
    // Searches the hash column for the plain tokens. A count of 0 means that neither was written
    // there as issued.
    auto q = m_store.database().exec("SELECT COUNT(*) FROM bans WHERE token_hash = ? OR token_hash = ?",
                                     {ban->token, mic->token});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 0);
    // The ban object still has its token, but the record made from it leaves the token out.
    EXPECT_FALSE(BanStore::toRecord(*ban).contains("token"));
    EXPECT_EQ(BanStore::toRecord(*mic).value("kind").toString(), "audio");

    EXPECT_EQ(m_store.bans().active(m_now).size(), 2);
    EXPECT_EQ(m_store.bans().active(m_now, BanKind::Audio).size(), 1);
    // After 61 seconds only the 60-second audio ban has ended, so one row goes and the 600-second
    // login ban stays.
    EXPECT_EQ(m_store.bans().purgeExpired(m_now.addSecs(61)), 1);
    EXPECT_EQ(m_store.bans().liftForUser(bob, BanKind::Login), 1);
    EXPECT_FALSE(m_store.bans().activeForToken(ban->token, m_now));
    // A ban needs a target: with neither user nor address there is nothing to match. An id that
    // belongs to no user is refused as well.
    EXPECT_FALSE(m_store.bans().add(BanKind::Login, std::nullopt, "", m_now.addSecs(60), 1, m_now));
    EXPECT_FALSE(m_store.bans().add(BanKind::Login, 4242, "", m_now.addSecs(60), 1, m_now));
}

TEST_F(Stores, LastMessagesAreBoundedPerRoomAndOldestFirst) {
    const Id a = *m_store.rooms().create({{"name", "A"}});
    const Id b = *m_store.rooms().create({{"name", "B"}});
    // Adds more messages than a room keeps, with the text equal to its number, so the surviving
    // range can be read off the bodies.
    for (int i = 1; i <= 25; ++i)
        ASSERT_TRUE(m_store.messages().append(a, 1, "u", QString::number(i), m_now.addSecs(i)));
    ASSERT_TRUE(m_store.messages().append(b, 2, "v", "only", m_now));
    const QVariantList last = m_store.messages().last(a);
    // With 25 messages added and bodies 6 to 25 left, the default is to keep 20.
    ASSERT_EQ(last.size(), MessageStore::kDefaultKeep);
    EXPECT_EQ(last.first().toMap().value("body").toString(), "6");
    EXPECT_EQ(last.last().toMap().value("body").toString(), "25");
    EXPECT_EQ(last.last().toMap().value("login").toString(), "u");
    // A smaller limit still takes the newest messages, oldest first: 23, 24 and 25.
    EXPECT_EQ(m_store.messages().last(a, 3).first().toMap().value("body").toString(), "23");
    EXPECT_EQ(m_store.messages().last(b).size(), 1);
    // Counts the rows themselves, to show that old messages are deleted when new ones are added
    // and not merely hidden by last.
    auto q = m_store.database().exec("SELECT COUNT(*) FROM room_messages WHERE room_id = ?", {a});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), MessageStore::kDefaultKeep);
    // The final argument sets how many messages to keep for this call. The room is cut to five, so
    // last returns five although its default limit is higher.
    ASSERT_TRUE(m_store.messages().append(a, 1, "u", "26", m_now, 5));
    EXPECT_EQ(m_store.messages().last(a).size(), 5);
    // A body of 70000 characters is over the limit and is refused, not shortened.
    EXPECT_FALSE(m_store.messages().append(a, 1, "u", QString(70000, 'x'), m_now));
    // Deleting the room takes its history.
    ASSERT_TRUE(m_store.rooms().remove(a));
    EXPECT_TRUE(m_store.messages().last(a).isEmpty());
}

TEST_F(Stores, MailTokensAreSingleUseAndExpire) {
    const Id id = member("gina");
    auto& tokens = m_store.mailTokens();
    const QString t = tokens.issue(id, MailTokenStore::Purpose::Verification, m_now.addSecs(3600), m_now);
    ASSERT_EQ(t.size(), 32);
    // A token only works for the purpose it was issued for, so a verification mail cannot be used
    // to reset a password.
    EXPECT_FALSE(tokens.peek(t, MailTokenStore::Purpose::Recovery, m_now));
    // Looking does not use the token up, which is why consume still succeeds on the next line and
    // fails only the second time.
    EXPECT_EQ(tokens.peek(t, MailTokenStore::Purpose::Verification, m_now), id);
    EXPECT_EQ(tokens.consume(t, MailTokenStore::Purpose::Verification, m_now), id);
    EXPECT_FALSE(tokens.consume(t, MailTokenStore::Purpose::Verification, m_now));

    const QString late = tokens.issue(id, MailTokenStore::Purpose::Recovery, m_now.addSecs(10), m_now);
    // As with bans, the end is exclusive: a token that runs for 10 seconds is dead at exactly 10.
    EXPECT_FALSE(tokens.consume(late, MailTokenStore::Purpose::Recovery, m_now.addSecs(10)));
    // A newer token withdraws the older one of the same purpose.
    const QString first = tokens.issue(id, MailTokenStore::Purpose::Recovery, m_now.addSecs(100), m_now);
    const QString second = tokens.issue(id, MailTokenStore::Purpose::Recovery, m_now.addSecs(100), m_now);
    EXPECT_FALSE(tokens.peek(first, MailTokenStore::Purpose::Recovery, m_now));
    EXPECT_TRUE(tokens.peek(second, MailTokenStore::Purpose::Recovery, m_now));
    EXPECT_FALSE(tokens.consume("", MailTokenStore::Purpose::Recovery, m_now));
}

TEST_F(Stores, ContactsAndContentKeepTheirOrder) {
    const Id a = member("ann"), b = member("ben"), c = member("cid");
    auto& contacts = m_store.contacts();
    // cid goes in before ben although ben's account was created first. The expected order below
    // can then only come from the order of adding.
    EXPECT_TRUE(contacts.add(ContactStore::Kind::Buddy, a, c));
    EXPECT_TRUE(contacts.add(ContactStore::Kind::Buddy, a, b));
    // Refused in turn: a contact already on the list, the user's own id, and an id that belongs to
    // nobody.
    EXPECT_FALSE(contacts.add(ContactStore::Kind::Buddy, a, b));
    EXPECT_FALSE(contacts.add(ContactStore::Kind::Buddy, a, a));
    EXPECT_FALSE(contacts.add(ContactStore::Kind::Buddy, a, 4242));
    // The two lists are separate, so the same person can be a buddy and blocked at once.
    EXPECT_TRUE(contacts.add(ContactStore::Kind::Blocked, a, b));
    EXPECT_EQ(contacts.ids(ContactStore::Kind::Buddy, a), (QList<Id>{c, b}));
    EXPECT_TRUE(contacts.has(ContactStore::Kind::Buddy, a, b));
    // Contacts run one way: ann listing ben does not put ann on ben's list.
    EXPECT_FALSE(contacts.has(ContactStore::Kind::Buddy, b, a));
    // Deleting a user also takes them off other people's lists, of both kinds.
    ASSERT_TRUE(m_store.users().remove(b));
    EXPECT_EQ(contacts.ids(ContactStore::Kind::Buddy, a), (QList<Id>{c}));
    EXPECT_TRUE(contacts.ids(ContactStore::Kind::Blocked, a).isEmpty());

    auto& content = m_store.content();
    EXPECT_TRUE(content.addSmiley(":)", "smile.gif"));
    // A smiley may have no image, but its code must be unique: the second ":)" is refused and the
    // first keeps its image.
    EXPECT_TRUE(content.addSmiley(":(", ""));
    EXPECT_FALSE(content.addSmiley(":)", "other.gif"));
    ASSERT_EQ(content.smilies().size(), 2);
    EXPECT_EQ(content.smilies().first().toMap().value("image").toString(), "smile.gif");
    // Before a template is saved the text is empty, so callers have to be ready for text that is
    // not JSON.
    EXPECT_EQ(content.activeTemplate(), "");
    EXPECT_FALSE(content.saveTemplate("not json"));
    // Valid JSON is not enough, as a template has to be an object. After a successful save the
    // newest template is the active one, returned exactly as it was written.
    EXPECT_FALSE(content.saveTemplate("[1,2]"));
    EXPECT_TRUE(content.saveTemplate("{\"banner\":\"a.png\"}"));
    EXPECT_TRUE(content.saveTemplate("{\"banner\":\"b.png\"}"));
    EXPECT_EQ(content.activeTemplate(), "{\"banner\":\"b.png\"}");

    ModerationLog::Entry e;
    e.actorId = a;
    e.action = "kick";
    e.targetId = c;
    e.minutes = 5;
    ASSERT_TRUE(m_store.moderationLog().add(e));
    // The entry is reused with only the action changed, which gives two log rows. The log is read
    // newest first, so "ban" leads.
    e.action = "ban";
    ASSERT_TRUE(m_store.moderationLog().add(e));
    const QVariantList log = m_store.moderationLog().recent();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.first().toMap().value("action").toString(), "ban");
}
