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
    /// Not logged in at once; sends "ChatClientService.logout"; its reply raises logoutSuccess
    /// unless another login has begun meanwhile.
    Q_INVOKABLE void logout();
    /// The login waiting for its reply is given up: its reply, if one comes, is dropped (and a
    /// session the server opened for it anyway is logged out).
    void cancelLogin();
    /// Whether a login was sent and its outcome has not come yet.
    bool isLoginPending() const { return m_pending; }

    /// Which session replies belong to: changes with every new login, logout or cancel, so
    /// that what was asked in an ended session finds out when its reply lands.
    quint64 session() const { return m_session; }
    bool isCurrent(quint64 session) const { return session == m_session; }
    /// The session ended without a logout of this manager (the shell's own end of session).
    void endSession() {
        ++m_session;
        m_resumeToken.clear();
    }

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
    void onLoginReply(quint64 session, const QVariant& reply);
    void onInitialData(quint64 session, const QVariant& data);
    void fail(const QString& message);

    bool m_logged = false;
    LoginType m_type = NONE;
    QString m_login;
    QString m_password;
    QString m_resumeToken; ///< a guest's proof for his silent re-login; in memory only
    QString m_socialId;
    QString m_image;
    QVariant m_initialData;
    quint64 m_session = 0;
    bool m_pending = false;
};

} // namespace brivo
