/*
 * Follows verification and recovery mails from the web request through delivery to the use of
 * their link. Without a relay the mail is read back from the spool folder; with one, a scripted
 * SMTP server in the test's own event loop takes or refuses it. The tests cut the link out of the
 * mail, request it over HTTP and check the outcome in the user store. Failed deliveries and a
 * database that cannot write are covered as well.
 */
#include "WebTestFixture.h"

#include "TestSupport.h"

#include "server/storage/PasswordHash.h"

#include <QDir>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

using namespace brivo::test;
using brivo::server::PasswordHash;

namespace {

// One string for each message, in file name order. A missing folder gives an empty list, so the
// count also works before the first mail is sent.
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
    // \S+ ends the link at the first white space. mid() drops as many characters as base has
    // without comparing them, so the result is a usable path only when the link starts with base.
    const auto m = QRegularExpression("(http://\\S+)").match(mail);
    return m.hasMatch() ? m.captured(1).mid(base.size()) : QString();
}

} // namespace

TEST_F(WebFixture, VerificationMailCarriesASingleUseLinkThatVerifies) {
    // The request spells the address in capitals while the To line below must be in lower case, so
    // the lookup ignores case and the mail does not repeat what was typed.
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
    // Sending the mail must not verify the address; only opening the link may.
    EXPECT_FALSE(m_store.users().byId(m_alice)->value("verified").toBool());

    EXPECT_EQ(get(link).status, 200);
    EXPECT_TRUE(m_store.users().byId(m_alice)->value("verified").toBool());
    // The first use spends the token. A second use gets the same 400 as a token that was never
    // issued or an empty one.
    EXPECT_EQ(get(link).status, 400);
    EXPECT_EQ(get("/email_verification.php?token=" + QString(32, 'a')).status, 400);
    EXPECT_EQ(get("/email_verification.php?token=").status, 400);
    // A verified address gets no further mail.
    EXPECT_EQ(get(query).status, 200);
    EXPECT_EQ(spool(dataDir()).size(), 1);
}

TEST_F(WebFixture, MailRequestsAnswerTheSameForUnknownAddressesAndSendNothing) {
    // This reply is the yardstick: every other request must match its status and body, or the
    // difference would tell which addresses have an account. It also sends the one mail that the
    // count at the end allows.
    const HttpReply known = get("/send_recovery_mail.php?email=alice%40example.org");
    ASSERT_EQ(spool(dataDir()).size(), 1);
    // The %0d%0a decodes to a line break followed by a Bcc line, which would become a header of
    // its own if it were copied into a mail.
    const char* others[] = {"/send_recovery_mail.php?email=nobody%40example.org",
                            "/send_recovery_mail.php?email=", "/send_recovery_mail.php",
                            "/email_verification.php?email=nobody%40example.org",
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

    // Showing the form does not spend the token, since the posts below still use it.
    const HttpReply page = get(link);
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("name=\"password\""));
    EXPECT_TRUE(page.body.contains(token.toUtf8()));

    const QByteArray form = "application/x-www-form-urlencoded";
    // Differing passwords, empty passwords and a wrong token are each refused. None of them may
    // change the password or spend the real token, as the check of the old password and the later
    // success show.
    EXPECT_EQ(post("/reset_password.php", "token=" + token.toUtf8() + "&password=a&confirm=b", form).status,
              400);
    EXPECT_EQ(post("/reset_password.php", "token=" + token.toUtf8() + "&password=&confirm=", form).status,
              400);
    EXPECT_EQ(post("/reset_password.php", "token=wrong&password=x&confirm=x", form).status, 400);
    EXPECT_TRUE(m_store.users().checkPassword("alice", PasswordHash::clientDigest("old")));

    // In form encoding a plus is a space and %21 an exclamation mark, so the password to check is
    // "new pass!". The store compares digests made on the client's side, hence clientDigest().
    const HttpReply done = post(
        "/reset_password.php", "token=" + token.toUtf8() + "&password=new+pass%21&confirm=new+pass%21", form);
    EXPECT_EQ(done.status, 200);
    EXPECT_TRUE(m_store.users().checkPassword("alice", PasswordHash::clientDigest("new pass!")));
    EXPECT_FALSE(m_store.users().checkPassword("alice", PasswordHash::clientDigest("old")));
    // Once the password is changed, the token is dead for the form as well as for the page.
    EXPECT_EQ(post("/reset_password.php", "token=" + token.toUtf8() + "&password=x&confirm=x", form).status,
              400);
    EXPECT_EQ(get(link).status, 400);
}

namespace {

// A scripted SMTP server on 127.0.0.1: enough of the protocol to take or refuse one message.
class FakeSmtp : public QObject {
public:
    // rcptReply is the status sent for RCPT TO: 250 takes the recipient, 550 refuses it.
    explicit FakeSmtp(int rcptReply)
        : m_rcptReply(rcptReply) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = m_server.nextPendingConnection();
            s->setParent(this);
            s->write("220 fake ready\r\n");
            connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    // commands holds the lines received outside a message body, and data the last body. quit turns
    // true when QUIT is read, so a test that waits for it finds the other two complete.
    QStringList commands;
    QByteArray data;
    bool quit = false;

private:
    // One readyRead can bring half a line or several lines, so bytes gather in m_buffer and the
    // loop takes whole units until none is left. m_inData tells whether the next unit is a command
    // line or a message body.
    void onData(QTcpSocket* s) {
        m_buffer += s->readAll();
        for (;;) {
            if (m_inData) {
                // The body ends at a line with a single dot. For "Hi\r\n.\r\n", end is 2: data
                // keeps 4 bytes, "Hi" with its line break, and 7 bytes leave the buffer. Doubled
                // dots stay as they were sent.
                const qsizetype end = m_buffer.indexOf("\r\n.\r\n");
                if (end < 0)
                    return;
                data = m_buffer.left(end + 2);
                m_buffer.remove(0, end + 5);
                m_inData = false;
                s->write("250 queued\r\n");
                continue;
            }
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end < 0)
                return;
            const QString line = QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 2);
            commands << line;
            // The hyphen after the first 250 announces another line; the space after the second
            // marks the last one.
            if (line.startsWith("EHLO"))
                s->write("250-fake greets you\r\n250 8BITMIME\r\n");
            else if (line.startsWith("MAIL FROM"))
                s->write("250 ok\r\n");
            else if (line.startsWith("RCPT TO"))
                s->write(QByteArray::number(m_rcptReply) + " rcpt\r\n");
            else if (line == "DATA") {
                // From here the bytes are message text, so the mode must change before the loop
                // looks at the buffer again.
                s->write("354 go ahead\r\n");
                m_inData = true;
            } else if (line == "QUIT") {
                quit = true;
                s->write("221 bye\r\n");
                s->disconnectFromHost();
            } else
                s->write("500 what\r\n");
        }
    }

    QTcpServer m_server;
    QByteArray m_buffer;
    bool m_inData = false;
    int m_rcptReply;
};

} // namespace

TEST_F(WebFixture, MailGoesThroughTheRelayWhenOneIsConfigured) {
    FakeSmtp relay(250);
    ASSERT_TRUE(m_store.options().set("smtp_host", "127.0.0.1"));
    ASSERT_TRUE(m_store.options().set("smtp_port", relay.port()));
    ASSERT_TRUE(m_store.options().set("mail_from", "Chat <chat@example.org>"));
    // SMTP doubles a dot at the start of a line so that it cannot be taken for the end of the
    // message. The fake server does not undo this, so two dots are expected below.
    ASSERT_TRUE(m_store.options().set("recovery_text", ".a line that starts with a dot"));
    ASSERT_EQ(get("/send_recovery_mail.php?email=alice%40example.org").status, 200);
    // QUIT closes the dialogue, so commands and data no longer change once this holds.
    ASSERT_TRUE(waitFor([&] { return relay.quit; }));
    // The envelope carries the bare address, while the From header keeps the display name from
    // mail_from.
    EXPECT_EQ(relay.commands.mid(0, 4), (QStringList{"EHLO brivo", "MAIL FROM:<chat@example.org>",
                                                     "RCPT TO:<alice@example.org>", "DATA"}));
    EXPECT_TRUE(relay.data.startsWith("From: Chat <chat@example.org>\r\n"));
    EXPECT_TRUE(relay.data.contains("\r\n..a line that starts with a dot\r\n"));
    EXPECT_TRUE(relay.data.contains("/reset_password.php?token="));
    EXPECT_TRUE(spool(dataDir()).isEmpty());
}

TEST_F(WebFixture, MailTheRelayDoesNotTakeLandsInTheSpool) {
    FakeSmtp refusing(550);
    // Listening once and closing again yields a port number that nobody listens on, so a
    // connection to it fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    const quint16 ports[] = {refusing.port(), closedPort};
    // Two kinds of mail are used because a second recovery request for the same address within a
    // minute would send nothing.
    const char* addresses[] = {"/send_recovery_mail.php?email=alice%40example.org",
                               "/email_verification.php?email=alice%40example.org"};
    ASSERT_TRUE(m_store.options().set("smtp_host", "127.0.0.1"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_store.options().set("smtp_port", ports[i]));
        ASSERT_EQ(get(addresses[i]).status, 200);
        // The spool must grow by one mail each round: to 1 after the refused recipient, to 2 after
        // the dead port.
        EXPECT_TRUE(waitFor([&] { return spool(dataDir()).size() == i + 1; })) << i;
    }
    EXPECT_TRUE(refusing.commands.contains("RCPT TO:<alice@example.org>"));
    // A refused recipient ends the dialogue before the message text is offered.
    EXPECT_FALSE(refusing.commands.contains("DATA"));
    EXPECT_TRUE(spool(dataDir()).first().contains("\r\nTo: alice@example.org\r\n"));
}

TEST_F(WebFixture, MailLinksTheStoreCannotSaveStayValidForAnotherTry) {
    ASSERT_EQ(get("/email_verification.php?email=alice%40example.org").status, 200);
    ASSERT_EQ(get("/send_recovery_mail.php?email=alice%40example.org").status, 200);
    const QStringList mails = spool(dataDir());
    ASSERT_EQ(mails.size(), 2);
    const QString base = m_web->baseUrl();
    // filter() picks each mail by the page its link names, so the order of the files does not
    // matter. value(0) gives an empty string when there is no match.
    const QString verify = linkIn(mails.filter("email_verification").value(0), base);
    const QString reset = linkIn(mails.filter("reset_password").value(0), base);
    const QByteArray resetForm = "token=" + reset.mid(QString("/reset_password.php?token=").size()).toUtf8() +
                                 "&password=new&confirm=new";
    const QByteArray formType = "application/x-www-form-urlencoded";

    // SQLite now refuses writes on this connection but still reads, so the tokens are found and
    // only saving fails. Both replies are fetched before writing is allowed again, and checked
    // after that.
    ASSERT_TRUE(m_store.database().exec("PRAGMA query_only = 1")); // as a full disk would
    const HttpReply verifyFailed = get(verify);
    const HttpReply resetFailed = post("/reset_password.php", resetForm, formType);
    ASSERT_TRUE(m_store.database().exec("PRAGMA query_only = 0"));
    for (const HttpReply& r : {verifyFailed, resetFailed}) {
        EXPECT_EQ(r.status, 503);
        EXPECT_TRUE(r.body.contains("could not save this right now")) << r.body.toStdString();
    }
    EXPECT_FALSE(m_store.users().byId(m_alice)->value("verified").toBool());
    EXPECT_TRUE(m_store.users().checkPassword("alice", PasswordHash::clientDigest("old")));

    // The failed tries must not have spent the tokens: the very same link and form now succeed.
    EXPECT_EQ(get(verify).status, 200);
    EXPECT_EQ(post("/reset_password.php", resetForm, formType).status, 200);
    EXPECT_TRUE(m_store.users().byId(m_alice)->value("verified").toBool());
    EXPECT_TRUE(m_store.users().checkPassword("alice", PasswordHash::clientDigest("new")));
}
