#pragma once

#include "chat/client/events/LoginEvent.h"
#include "util/Singleton.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace brivo {

/// The login state of the session: the three logins, the initial data that follows an accepted
/// one, logout, and the silent repetition of the last login after a reconnection. The password
/// of the last member login is kept in memory only, for that repetition; it is never logged or
/// written.
class LoginManager : public QObject, public Singleton<LoginManager> {
    Q_OBJECT
    Q_PROPERTY(bool isLogged READ isLogged NOTIFY loggedChanged)
    Q_PROPERTY(QVariant initialData READ initialData)
public:
    enum LoginType { NONE = 0, BRIVO = 1, GUEST = 2, SOCIAL = 3 };
    static inline const QString FAILED_TO_GET_INITIAL_DATA = QStringLiteral("Failed to get initial data.");

    /// Member login: sets `user` of Globals to the name, sends "ChatClientService.loginBrivo".
    Q_INVOKABLE void loginBrivo(const QString& login, const QString& password);
    /// Guest login: sets `user` of Globals to the nickname.
    Q_INVOKABLE void loginGuest(const QString& nickname);
    /// Social login; Globals stays as it is. An absent image is sent as "".
    Q_INVOKABLE void loginSocial(const QString& socialId, const QString& login, const QString& image);
    /// Repeats the last login with the silent flag; nothing when there was none.
    void relogin();
    /// Not logged in at once; sends "ChatClientService.logout"; its reply raises logoutSuccess.
    Q_INVOKABLE void logout();

    bool isLogged() const { return m_logged; }
    /// Sets the login state directly (the session start and tests).
    void setLogged(bool logged);
    LoginType loginType() const { return m_type; }
    /// The initial data of the last successful login (as its LoginEvent carried it).
    QVariant initialData() const { return m_initialData; }

    /// On a loss of the connection and on a connection without a logged-in user; they show
    /// and hide nothing.
    void showReloginWindow() {}
    void hideReloginWindow() {}

signals:
    /// LOGIN_SUCCESS: the initial data, its "startupRoomId" replaced by the current room's id.
    void loginEventLoginSuccess(const brivo::LoginEvent& event);
    /// LOGIN_FAILED: the event's value is the text to show, carried as such.
    void loginEventLoginFailed(const QString& message);
    /// LOGOUT_SUCCESS.
    void logoutSuccess();
    void loggedChanged();

private:
    friend class Singleton<LoginManager>;
    LoginManager();
    /// A new connection: the logged-in session is repeated on it.
    void onConnectionEstablished();
    void send(bool silent);
    void onLoginReply(const QVariant& reply);
    void onInitialData(const QVariant& data);
    void fail(const QString& message);

    bool m_logged = false;
    LoginType m_type = NONE;
    QString m_login;
    QString m_password;
    QString m_resumeToken; ///< a guest's proof for his silent re-login; in memory only
    QString m_socialId;
    QString m_image;
    QVariant m_initialData;
};

} // namespace brivo
