#include "WebTestFixture.h"

#include "server/storage/PasswordHash.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

using namespace brivo::test;
using brivo::server::PasswordHash;

namespace {

QStringList spool(const QString& dataDir) {
    QStringList texts;
    const QDir dir(dataDir + "/mail");
    for (const QString& name : dir.entryList({"*.eml"}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        texts << QString::fromUtf8(f.readAll());
    }
    return texts;
}

// The link of a spooled message, as a path below the base address.
QString linkIn(const QString& mail, const QString& base) {
    const auto m = QRegularExpression("(http://\\S+)").match(mail);
    return m.hasMatch() ? m.captured(1).mid(base.size()) : QString();
}

} // namespace

TEST_F(WebFixture, VerificationMailCarriesASingleUseLinkThatVerifies) {
    const QString query = "/email_verification.php?email=" + QUrl::toPercentEncoding("ALICE@example.org");
    const HttpReply asked = get(query);
    ASSERT_EQ(asked.status, 200);
    const QStringList mails = spool(dataDir());
    ASSERT_EQ(mails.size(), 1);
    const QString mail = mails.first();
    EXPECT_TRUE(mail.contains("\r\nTo: alice@example.org\r\n"));
    EXPECT_TRUE(mail.startsWith("From: chat@localhost\r\n"));
    EXPECT_TRUE(mail.contains("\r\nSubject: "));
    EXPECT_TRUE(mail.contains("\r\nDate: "));
    EXPECT_TRUE(mail.contains("\r\n\r\nHello alice,"));
    const QString link = linkIn(mail, m_web->baseUrl());
    ASSERT_TRUE(link.startsWith("/email_verification.php?token=")) << link.toStdString();
    EXPECT_FALSE(m_store.users().byId(m_alice)->value("verified").toBool());

    EXPECT_EQ(get(link).status, 200);
    EXPECT_TRUE(m_store.users().byId(m_alice)->value("verified").toBool());
    EXPECT_EQ(get(link).status, 400);
    EXPECT_EQ(get("/email_verification.php?token=" + QString(32, 'a')).status, 400);
    EXPECT_EQ(get("/email_verification.php?token=").status, 400);
    // A verified address gets no further mail.
    EXPECT_EQ(get(query).status, 200);
    EXPECT_EQ(spool(dataDir()).size(), 1);
}

TEST_F(WebFixture, MailRequestsAnswerTheSameForUnknownAddressesAndSendNothing) {
    const HttpReply known = get("/send_recovery_mail.php?email=alice%40example.org");
    ASSERT_EQ(spool(dataDir()).size(), 1);
    const char* others[] = {"/send_recovery_mail.php?email=nobody%40example.org", "/send_recovery_mail.php?email=",
                            "/send_recovery_mail.php", "/email_verification.php?email=nobody%40example.org",
                            "/email_verification.php?email=%0d%0aBcc:%20x%40y",
                            // A second request for the same address within a minute sends nothing more.
                            "/send_recovery_mail.php?email=alice%40example.org"};
    for (const char* path : others) {
        const HttpReply r = get(path);
        EXPECT_EQ(r.status, known.status) << path;
        EXPECT_EQ(r.body, known.body) << path;
    }
    EXPECT_EQ(spool(dataDir()).size(), 1);
}

TEST_F(WebFixture, RecoveryLinkSetsANewPasswordOnce) {
    ASSERT_EQ(get("/send_recovery_mail.php?email=alice%40example.org").status, 200);
    const QStringList mails = spool(dataDir());
    ASSERT_EQ(mails.size(), 1);
    const QString link = linkIn(mails.first(), m_web->baseUrl());
    ASSERT_TRUE(link.startsWith("/reset_password.php?token="));
    const QString token = link.mid(QString("/reset_password.php?token=").size());

    const HttpReply page = get(link);
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("name=\"password\""));
    EXPECT_TRUE(page.body.contains(token.toUtf8()));

    const QByteArray form = "application/x-www-form-urlencoded";
    EXPECT_EQ(post("/reset_password.php", "token=" + token.toUtf8() + "&password=a&confirm=b", form).status, 400);
    EXPECT_EQ(post("/reset_password.php", "token=" + token.toUtf8() + "&password=&confirm=", form).status, 400);
    EXPECT_EQ(post("/reset_password.php", "token=wrong&password=x&confirm=x", form).status, 400);
    EXPECT_TRUE(m_store.users().checkPassword("alice", PasswordHash::clientDigest("old")));

    const HttpReply done =
        post("/reset_password.php", "token=" + token.toUtf8() + "&password=new+pass%21&confirm=new+pass%21", form);
    EXPECT_EQ(done.status, 200);
    EXPECT_TRUE(m_store.users().checkPassword("alice", PasswordHash::clientDigest("new pass!")));
    EXPECT_FALSE(m_store.users().checkPassword("alice", PasswordHash::clientDigest("old")));
    EXPECT_EQ(post("/reset_password.php", "token=" + token.toUtf8() + "&password=x&confirm=x", form).status, 400);
    EXPECT_EQ(get(link).status, 400);
}
