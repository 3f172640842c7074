#pragma once

// Still to come: the login reply's failure event, the initial data fetch and its handling, the
// rooms manager's creation on the first reply, LoginEvent and LogoutEvent. What is here is the
// login state, the three logins and their silent repetition that the connection owner needs;
// extend this class, keep its API.

#include <QObject>
#include <QString>
#include <QVariant>

namespace brivo {

/// The login state of the session and the last login, repeated silently after a reconnection.
/// The password is kept in memory only, for that repetition; it is never logged or written.
class LoginManager : public QObject {
    Q_OBJECT
public:
    enum LoginType { NONE = 0, BRIVO = 1, GUEST = 2, SOCIAL = 3 };

    static LoginManager* getInstance();
    static void resetInstance();

    void loginBrivo(const QString& login, const QString& password);
    void loginGuest(const QString& nickname);
    void loginSocial(const QString& socialId, const QString& login, const QString& image);
    /// Repeats the last login with the silent flag; nothing when there was none.
    void relogin();
    /// Not logged in at once; sends "ChatClientService.logout".
    void logout();

    bool isLogged() const { return m_logged; }
    /// Sets the login state directly (the session start and tests).
    void setLogged(bool logged) { m_logged = logged; }
    LoginType loginType() const { return m_type; }

    /// Called by the connection owner on a loss and on a connection without a logged-in user;
    /// they show and hide nothing.
    void showReloginWindow() {}
    void hideReloginWindow() {}

signals:
    void loginEventLoginSuccess();
    void loginEventLoginFailed(const QString& message);
    void logoutSuccess();

private:
    LoginManager() = default;
    void send(bool silent);
    void onLoginReply(const QVariant& reply);

    bool m_logged = false;
    LoginType m_type = NONE;
    QString m_login;
    QString m_password;
    QString m_socialId;
    QString m_image;
};

} // namespace brivo
