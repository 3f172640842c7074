/*
 * Tests the login screen: the registration checks, the moves between forms, password recovery, the
 * remembered name and a login cut off by a lost connection. A Login is filled through its setters
 * and submitted through its button methods, and the result is read from its state, messages and
 * signals. Recovery talks over HTTP to a port on the local host, the interrupted login to a fake
 * command connection. Server address, stored preferences and client core are process-wide, so
 * tests that depend on them prepare them before creating the Login.
 */
#include "views/Login.h"
#include "ClientTestSupport.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"

#include "TestSupport.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using brivo::Login;

TEST(Login, RegistrationChecksSayWhatIsWrong) {
    // The lengths lie on both sides of each limit: 2 is refused and 3 accepted, 20 accepted and 21
    // refused. Blanks around the name do not count, so "  abc  " has 3 characters. The reserved
    // name is compared as a whole and without regard to case, which is why Admin2 passes.
    const struct {
        const char* name;
        QString user, pass, confirm;
        bool agree;
        const char* said; ///< nullptr: sent
    } cases[] = {
        {"ordinary", "newbie", "password", "password", true, nullptr},
        {"admin in any case, with blanks", "  aDmIn ", "password", "password", true,
         "This user name is taken."},
        {"a name that only begins with admin", "Admin2", "password", "password", true, nullptr},
        {"terms not agreed", "newbie", "password", "password", false,
         "Tick the box to agree with the terms of use."},
        {"3 characters", "abc", "password", "password", true, nullptr},
        {"2 characters", "ab", "password", "password", true, "The user name needs 3 to 20 characters."},
        {"20 characters", QString(20, 'x'), "password", "password", true, nullptr},
        {"21 characters", QString(21, 'x'), "password", "password", true,
         "The user name needs 3 to 20 characters."},
        {"3 after trimming", "  abc  ", "password", "password", true, nullptr},
        {"empty password", "newbie", "", "", true, "Type a password."},
        {"confirmation differs", "newbie", "password", "passworD", true, "The two passwords are different."},
        {"3-character password", "newbie", "pwd", "pwd", true, "The password needs at least 8 characters."},
        {"7-character password", "newbie", "passwor", "passwor", true,
         "The password needs at least 8 characters."},
    };
    for (const auto& c : cases) {
        // A new object for each case, so no message or state is carried over from the one before.
        Login login;
        QSignalSpy sent(&login, &Login::registrationSent);
        login.registerButton();
        login.setRegistrationForm(c.user, c.pass, c.confirm, "a@b.c", c.agree);
        login.registerSubmit();
        // The said value steers both checks: with nullptr the form is sent and the message stays
        // empty, otherwise nothing is sent and the exact text is shown.
        EXPECT_EQ(sent.count(), c.said ? 0 : 1) << c.name;
        EXPECT_EQ(login.registerMessage(), c.said ? c.said : "") << c.name;
        EXPECT_EQ(login.currentState(), "register") << c.name << ": the form stays until the reply";
        EXPECT_EQ(login.registrationUser(), c.user.trimmed()) << c.name << ": the trimmed name goes back";
    }
}

TEST(Login, StatesOfTheForms) {
    Login login;
    EXPECT_EQ(login.currentState(), "home");
    login.setGuest(true);
    EXPECT_EQ(login.currentState(), "guest");
    login.registerButton();
    EXPECT_EQ(login.currentState(), "register");
    login.registerCancel();
    EXPECT_EQ(login.currentState(), "home") << "cancel always leads home";
    login.setGuest(true);
    // Recovery remembers the form it was opened from, here guest, while cancelling a registration
    // does not.
    login.forgotPassword();
    login.recoveryCancel();
    EXPECT_EQ(login.currentState(), "guest") << "back to where the link was tapped";
    // A failed login records no state; back leads to the login form.
    login.setCurrentState("error");
    login.errorBack();
    EXPECT_EQ(login.currentState(), "guest");
}

namespace {

// Answers every recovery request with ok and records it in two forms: the query as it was encoded
// for the wire, and the address a server reads from it after decoding.
class MailServer {
public:
    MailServer() {
        m_server.route("/server/send_recovery_mail.php", [this](const QHttpServerRequest& r) {
            queries << r.url().query(QUrl::FullyEncoded);
            emails << r.query().queryItemValue("email", QUrl::FullyDecoded);
            return QHttpServerResponse("text/plain", "ok");
        });
        // Port 0 lets the system choose a free port; the number is kept for the address given to
        // the client.
        port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    QStringList queries, emails;
    int port = 0;

private:
    // Declared after the lists, so it is destroyed before them and its handler cannot outlive what
    // it writes to.
    QHttpServer m_server;
};

} // namespace

TEST(Login, RecoveryAddressReachesTheServerIntact) {
    MailServer server;
    brivo::Options::getInstance()->setServerAddress(
        QStringLiteral("http://127.0.0.1:%1/server").arg(server.port));
    Login login;
    login.forgotPassword();
    // These characters have a meaning of their own in a query: an unescaped & would end the value,
    // and a + is often read as a blank. They have to travel as %2B, %26, %3D and %40.
    login.setRecoveryEmail("a+b&c=d@example.org");
    login.recoverySend();
    // Client and server share this thread, so the request is answered only while the wait runs the
    // event loop.
    ASSERT_TRUE(brivo::test::waitFor([&] { return login.currentState() == "home"; }));
    EXPECT_EQ(login.infoMessage(), "A recovery mail was sent to a+b&c=d@example.org.");
    ASSERT_EQ(server.emails, QStringList{"a+b&c=d@example.org"});
    EXPECT_EQ(server.queries.value(0), "email=a%2Bb%26c%3Dd%40example.org");
}

TEST(Login, RecoveryRefusedByTheServerSaysWhyAndKeepsTheForm) {
    QHttpServer server;
    server.route("/server/send_recovery_mail.php", [] {
        return QHttpServerResponse("text/plain", "Too many requests: wait a minute.\n",
                                   QHttpServerResponse::StatusCode::TooManyRequests);
    });
    const int port = server.listen(QHostAddress::LocalHost, 0);
    brivo::Options::getInstance()->setServerAddress(QStringLiteral("http://127.0.0.1:%1/server").arg(port));
    Login login;
    login.forgotPassword();
    login.setRecoveryEmail("x@y.z");
    // Set up before sending, so the signal cannot be missed.
    QSignalSpy error(&login, &Login::errorTextChanged);
    login.recoverySend();
    ASSERT_TRUE(error.wait(5000));
    // The server's own words are shown after a fixed beginning, without the newline that ends the
    // reply.
    EXPECT_EQ(login.errorText(), "The server refused the request: Too many requests: wait a minute.");
    EXPECT_EQ(login.currentState(), "recover");
    EXPECT_TRUE(login.infoMessage().isEmpty()) << "never said sent";
}

TEST(Login, FailedRecoveryKeepsItsErrorAndTheForm) {
    // Takes a port from the system and releases it again, which gives a number where a connection
    // should be refused at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const int port = closed.serverPort();
    closed.close(); // nothing listens there now
    brivo::Options::getInstance()->setServerAddress(QStringLiteral("http://127.0.0.1:%1/server").arg(port));
    Login login;
    login.forgotPassword();
    login.setRecoveryEmail("x@y.z");
    QSignalSpy error(&login, &Login::errorTextChanged);
    login.recoverySend();
    ASSERT_TRUE(error.wait(5000));
    // The wording of a network error is not fixed, so the test only asks for some text.
    EXPECT_FALSE(login.errorText().isEmpty());
    EXPECT_EQ(login.currentState(), "recover");
}

TEST(Login, RememberMeKeepsTheNameOnlyAndTheSessionEndClearsThePassword) {
    QTemporaryDir dir;
    brivo::LocalPreferenceStore::resetAll();
    // The stores are dropped and then pointed at a temporary directory before the first Login is
    // made, so the test starts without a remembered name.
    brivo::LocalPreferenceStore::setStorageDirectory(dir.path());
    {
        Login login;
        EXPECT_FALSE(login.remember());
        login.setUsername("alice");
        login.setPassword("secret");
        login.setRemember(true);
        login.loginButton();
        login.clearForNextLogin();
        EXPECT_EQ(login.username(), "alice");
        EXPECT_TRUE(login.password().isEmpty());
    }
    // The stores are dropped while the file stays, as the next lines show. The second Login
    // therefore has to take the name from the file, as after a restart.
    brivo::LocalPreferenceStore::resetAll();
    QFile stored(dir.path() + "/login.json");
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    EXPECT_TRUE(bytes.contains("alice"));
    EXPECT_FALSE(bytes.contains("secret")) << "never the password";
    {
        Login next; // the next start
        EXPECT_EQ(next.username(), "alice");
        EXPECT_TRUE(next.remember());
        next.setRemember(false);
        // The same call kept the name while remember was on; with it off, the name is cleared as
        // well.
        next.clearForNextLogin();
        EXPECT_TRUE(next.username().isEmpty());
    }
    brivo::LocalPreferenceStore::resetAll();
    {
        Login after; // switched off, the name is gone from the device at once
        EXPECT_TRUE(after.username().isEmpty());
        EXPECT_FALSE(after.remember());
    }
    brivo::LocalPreferenceStore::resetAll();
}

// The connection goes while the login waits for its answer: back to the form with the reason,
// the fields as typed; should the lost login's answer still come, it is dropped and its
// session closed.
TEST(Login, ALoginLostWithItsConnectionReturnsToTheFormWithTheReason) {
    using namespace brivo;
    test::resetClientCore();
    test::FakeCommandConnection::install();
    Red5CommandNetConnectionManager::getInstance()->initialize();
    // value(0) gives a null pointer when no connection was made, so the test stops at the
    // assertion instead of reading past the end.
    auto* nc = test::FakeCommandConnection::made().value(0).data();
    ASSERT_TRUE(nc);
    nc->succeed();
    {
        // Lives in an inner block so that it is destroyed before the client core is reset at the
        // end.
        Login login;
        login.setUsername("alice");
        login.setPassword("secret");
        login.loginButton();
        ASSERT_EQ(login.currentState(), "stateLoggingIn");
        // Kept because its onResult is called further down, after the connection has gone.
        const auto sent = nc->sent("ChatClientService.loginBrivo");
        ASSERT_EQ(sent.size(), 1);
        nc->drop();
        EXPECT_EQ(login.currentState(), "home");
        EXPECT_EQ(login.sessionNotice(), Login::LOST_WHILE_LOGGING_IN);
        EXPECT_EQ(login.username(), "alice");
        EXPECT_EQ(login.password(), "secret");
        EXPECT_FALSE(LoginManager::getInstance()->isLoginPending());

        // Plays the late answer by hand. It reports success, but isLogged() has to stay false; the
        // token serves only for the logout, which goes out once the next connection has succeeded.
        sent.first().onResult(QVariantMap{{"status", "ok"}, {"accessToken", "late-token"}});
        EXPECT_FALSE(LoginManager::getInstance()->isLogged());
        auto* next = test::FakeCommandConnection::made().last().data(); // the reconnection
        // Has to be another object than the dropped connection, or the checks below would look at
        // the old one's calls.
        ASSERT_TRUE(next && next != nc);
        next->succeed();
        EXPECT_EQ(login.currentState(), "home") << "nothing is sent again on its own";
        const auto logouts = next->sent("ChatClientService.logout");
        ASSERT_EQ(logouts.size(), 1) << "the session the server opened anyway is closed";
        EXPECT_EQ(logouts.first().args.value(0).toList().value(0).toString(), "late-token");
        EXPECT_TRUE(next->sent("ChatClientService.getInitialData").isEmpty());
        EXPECT_TRUE(next->sent("ChatClientService.loginBrivo").isEmpty());
    }
    test::resetClientCore();
}
