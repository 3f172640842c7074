#include "BrivoApp.h"
#include "views/Login.h"

#include "ScreensFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

QPointF scenePos(QQuickItem* item) {
    return item ? item->mapToScene(QPointF(0, 0)) : QPointF(-1, -1);
}

} // namespace

// A refused login says why above the form, and the form takes the next try at once: the user
// corrects the password and logs in without a way back to find.
TEST_F(Screens, AFailedLoginLeavesTheFormUsableWithTheErrorAboveIt) {
    Login* login = BrivoApp::getInstance()->login();
    login->setUsername("alice");
    login->setPassword("wrong");
    login->setErrorMessage("Wrong user name or password.");
    login->setCurrentState("error");
    expectShown(
        {"loginForm", "LAerrorMessage", "TIusername", "TIpasswd", "CBguest", "btnLogin", "btnRegister"});
    EXPECT_EQ(item("LAerrorMessage")->property("text").toString(), "Wrong user name or password.");
    EXPECT_EQ(item("TIusername")->property("text").toString(), "alice");
    expectHidden({"btnErrorBack", "loggingInNotice"});
    save("login-error");

    // Typed into the field on screen, sent with the button on screen.
    tap("TIpasswd");
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    for (const char ch : std::string("right one"))
        QTest::keyClick(m_window, ch);
    EXPECT_EQ(login->password(), "right one");
    tap("btnLogin");
    EXPECT_EQ(login->currentState(), "stateLoggingIn");
    expectHidden({"LAerrorMessage", "loginForm"});
    login->cancelLogin();

    // A guest's refusal keeps the guest form: no password row, the guest's button.
    login->setGuest(true);
    login->setErrorMessage("This nickname is taken.");
    login->setCurrentState("error");
    expectShown({"LAerrorMessage", "TIusername", "btnLogin"});
    expectHidden({"TIpasswd"});
    EXPECT_EQ(item("btnLogin")->property("text").toString(), "Enter as guest");
    save("login-error-guest");
    // Leaving guest mode from the error gives the member's form, without the old error.
    tap("CBguest");
    EXPECT_EQ(login->currentState(), "home");
    expectShown({"TIpasswd"});
    expectHidden({"LAerrorMessage"});
}

// The count of users online comes after the form is drawn: its line is there from the start, so
// nothing under it moves when the number arrives.
TEST_F(Screens, TheUsersOnlineCountMovesNothingWhenItArrives) {
    Login* login = BrivoApp::getInstance()->login();
    login->setNumUsersOnline(0);
    QCoreApplication::processEvents();
    const QPointF field = scenePos(item("TIusername"));
    const QPointF button = scenePos(item("btnLogin"));
    EXPECT_EQ(item("LAusersOnline")->opacity(), 0.0);

    login->setNumUsersOnline(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(item("LAusersOnline")->opacity(), 1.0);
    EXPECT_EQ(item("LAusersOnline")->property("text").toString(), "5 users online");
    EXPECT_EQ(scenePos(item("TIusername")), field);
    EXPECT_EQ(scenePos(item("btnLogin")), button);
}

// On a phone the form takes the width; on a desktop window it is a column in the middle.
TEST_F(Screens, TheLoginFormIsACentredColumnOnADesktop) {
    for (const QSize size : {QSize(400, 800), QSize(1280, 800)}) {
        restartAt(size.width(), size.height());
        QQuickItem* form = item("loginForm");
        ASSERT_NE(form, nullptr);
        const qreal left = scenePos(form).x();
        const qreal right = size.width() - left - form->width();
        EXPECT_NEAR(left, right, 1.0) << size.width();
        if (size.width() < 600)
            EXPECT_GT(form->width(), size.width() * 0.8);
        else
            EXPECT_LE(form->width(), 480.0);
        // The banner and the button follow the column.
        EXPECT_LE(item("btnLogin")->width(), form->width());
        save(QStringLiteral("login-home-%1").arg(size.width()));
    }
}

// The eye in the password field shows and hides what was typed; the field keeps the focus.
TEST_F(Screens, TheEyeInThePasswordFieldShowsAndHidesThePassword) {
    Login* login = BrivoApp::getInstance()->login();
    login->setGuest(false);
    login->setPassword("s3cret");
    QQuickItem* field = item("TIpasswd");
    ASSERT_NE(field, nullptr);
    const int password = field->property("echoMode").toInt();
    tap("TIpasswd");
    ASSERT_TRUE(field->hasActiveFocus());
    tap("btnShowPassword");
    EXPECT_NE(field->property("echoMode").toInt(), password);
    EXPECT_TRUE(field->hasActiveFocus());
    save("login-password-shown");
    tap("btnShowPassword");
    EXPECT_EQ(field->property("echoMode").toInt(), password);
}

// A 3-character password is refused on the form, which said the minimum before anything was typed.
TEST_F(Screens, RegistrationRefusesAShortPasswordOnTheForm) {
    Login* login = BrivoApp::getInstance()->login();
    login->registerButton();
    EXPECT_EQ(item("TIRegisterPass")->property("placeholderText").toString(),
              "Password (at least 8 characters)");
    QSignalSpy sent(login, &Login::registrationSent);
    login->setRegistrationForm("newbie", "abc", "abc", "a@b.c", true);
    tap("btnRegisterSubmit");
    EXPECT_EQ(sent.count(), 0);
    expectShown({"registerForm", "LAregisterMessage"});
    EXPECT_EQ(item("LAregisterMessage")->property("text").toString(),
              "The password needs at least 8 characters.");
    save("login-register-short-password");
    login->registerCancel();
}
