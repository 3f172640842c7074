#include "AppLanguage.h"
#include "BrivoApp.h"
#include "views/Login.h"

#include "ScreensFixture.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

QString textOf(QQuickItem* item) {
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// The screens are retranslated on the language change event that installing a translation posts.
bool becomes(const std::function<QQuickItem*()>& item, const QString& text) {
    return waitFor([&] { return textOf(item()) == text; }, 5000);
}

} // namespace

// The screens in French and back, switched while they are shown: QML texts, plural forms and the
// behaviour classes' own messages all follow.
TEST_F(Screens, FrenchScreensAndBackToEnglishWhileShown) {
    auto* language = app::AppLanguage::instance();
    ASSERT_TRUE(app::AppLanguage::available().contains("fr"));
    ASSERT_TRUE(app::AppLanguage::available().contains("en"));
    Login* login = BrivoApp::getInstance()->login();
    login->setNumUsersOnline(1);

    language->setLanguage("fr");
    EXPECT_EQ(language->active(), "fr");
    EXPECT_TRUE(becomes([this] { return item("btnLogin"); }, "Se connecter"))
        << textOf(item("btnLogin")).toStdString();
    EXPECT_EQ(textOf(item("LAusersOnline")), "1 utilisateur en ligne");
    login->setNumUsersOnline(12);
    EXPECT_EQ(textOf(item("LAusersOnline")), "12 utilisateurs en ligne");
    login->registerButton();
    login->setRegistrationForm("newbie", "pw", "pW", "a@b.c", true);
    login->registerSubmit();
    EXPECT_EQ(textOf(item("LAregisterMessage")), "Les deux mots de passe sont différents.");
    EXPECT_EQ(textOf(item("btnRegisterCancel")), "Annuler");
    save("login-register-fr");
    login->registerCancel();
    save("login-home-fr");
    // The choice is kept on the device.
    EXPECT_EQ(LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT)->value("language").toString(),
              "fr");

    language->setLanguage("en");
    EXPECT_TRUE(becomes([this] { return item("btnLogin"); }, "Log in"))
        << textOf(item("btnLogin")).toStdString();
    login->setNumUsersOnline(1);
    EXPECT_EQ(textOf(item("LAusersOnline")), "1 user online");
    // An unknown code follows the system again.
    language->setLanguage("xx");
    EXPECT_EQ(language->language(), "");
    EXPECT_FALSE(LocalPreferenceStore::getStore(LocalPreferenceStore::TESK_CHAT)->contains("language"));
}
