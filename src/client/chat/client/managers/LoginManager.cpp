/*
 * Sends a login, judges its reply, fetches the initial data and only then announces success; when
 * a connection is established while the user is logged in, the last login is repeated silently.
 * Each request captures m_session, and its reply counts only while that number is current, so a
 * new login, a logout or a cancel disowns the replies still on their way. m_pending spans the
 * whole chain, from send() to the initial data or a failure.
 */
#include "chat/client/managers/LoginManager.h"

#include "chat/client/Globals.h"
#include "chat/client/Options.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "util/VariantUtil.h"

#include <memory>

namespace brivo {

LoginManager::LoginManager() {
    auto* connections = Red5CommandNetConnectionManager::getInstance();
    connect(connections, &Red5CommandNetConnectionManager::established, this,
            &LoginManager::onConnectionEstablished);
    connect(connections, &Red5CommandNetConnectionManager::disconnected, this,
            &LoginManager::showReloginWindow);
}

// Losing the connection leaves m_logged as it was, so true here means a session that ran on an
// earlier connection and has to be logged in again on this one.
void LoginManager::onConnectionEstablished() {
    if (isLogged())
        relogin();
    else
        hideReloginWindow();
}

void LoginManager::setLogged(bool logged) {
    if (m_logged == logged)
        return;
    m_logged = logged;
    emit loggedChanged();
}

void LoginManager::loginBrivo(const QString& login, const QString& password) {
    m_type = BRIVO;
    m_login = login;
    m_password = password;
    Globals::getInstance()->setUser(login);
    send(false);
}

void LoginManager::loginGuest(const QString& nickname) {
    m_type = GUEST;
    m_login = nickname;
    m_password.clear();
    // A token of an earlier guest session must not go out with the new nickname. Only relogin()
    // sends one, after onLoginReply() has stored it.
    m_resumeToken.clear();
    Globals::getInstance()->setUser(nickname);
    send(false);
}

void LoginManager::loginSocial(const QString& socialId, const QString& login, const QString& image) {
    m_type = SOCIAL;
    m_socialId = socialId;
    m_login = login;
    m_image = image.isNull() ? QString(QLatin1String("")) : image;
    m_password.clear();
    send(false);
}

void LoginManager::relogin() {
    send(true);
}

void LoginManager::logout() {
    setLogged(false);
    m_pending = false;
    m_resumeToken.clear(); // the session it resumes is over
    // If m_session was 4, this logout is 5; a login begun before the answer makes it 6, so
    // isCurrent(5) is false and logoutSuccess stays silent.
    const quint64 ended = ++m_session;
    ChatClientRed5Service(this, [this, ended](const QVariant&) {
        // A late answer must not reset the login form of a login begun since.
        if (isCurrent(ended))
            emit logoutSuccess();
    }).logout();
}

void LoginManager::cancelLogin() {
    if (!m_pending)
        return;
    m_pending = false;
    // Makes the outstanding reply stale, which sends onLoginReply() down the branch that closes
    // the session the server opened.
    ++m_session;
}

void LoginManager::send(bool silent) {
    // A login typed by the user starts a new session; the silent one goes on with the current.
    if (!silent)
        ++m_session;
    m_pending = true;
    const quint64 session = m_session;
    ChatClientRed5Service service(this,
                                  [this, session](const QVariant& reply) { onLoginReply(session, reply); });
    switch (m_type) {
    case BRIVO:
        service.loginBrivo(m_login, m_password, silent);
        break;
    case GUEST:
        service.loginGuest(m_login, silent, m_resumeToken);
        break;
    case SOCIAL:
        service.loginSocial(m_socialId, m_login, m_image, silent);
        break;
    case NONE:
        break;
    }
}

// The state is settled before the failure signal, so its slots find the user logged out and
// nothing pending.
void LoginManager::fail(const QString& message) {
    setLogged(false);
    m_pending = false;
    emit loginEventLoginFailed(message);
}

void LoginManager::onLoginReply(quint64 session, const QVariant& reply) {
    const QVariantMap r = VariantUtil::toMap(reply);
    const bool refused = VariantUtil::toString(r.value(QStringLiteral("status"))) == QLatin1String("error");
    const QString token = VariantUtil::toString(r.value(QStringLiteral("accessToken")));
    if (!isCurrent(session)) {
        // Given up meanwhile: a session the server opened for it is closed again.
        if (!refused && !token.isEmpty()) {
            // Options holds the late session's token just while its logout is issued, then gets
            // the current one back, so the session in use goes on with its own.
            auto* options = Options::getInstance();
            const QString current = options->accessToken();
            options->setAccessToken(token);
            ChatClientRed5Service().logout();
            options->setAccessToken(current);
        }
        return;
    }
    if (refused) {
        fail(VariantUtil::toString(r.value(QStringLiteral("message"))));
        return;
    }
    // loggedChanged goes out here, before the token is stored and the initial data are requested;
    // loginEventLoginSuccess is the signal that comes after both.
    setLogged(true);
    Options::getInstance()->setAccessToken(token);
    m_resumeToken = VariantUtil::toString(r.value(QStringLiteral("resumeToken")));
    // From here on the room events of the session have their subscriber.
    RoomsManager::getInstance();
    ChatClientRed5Service(this, [this, session](const QVariant& data) {
        onInitialData(session, data);
    }).getInitialData();
}

void LoginManager::onInitialData(quint64 session, const QVariant& data) {
    if (!isCurrent(session))
        return;
    m_pending = false;
    // Anything but an object turns an accepted login into a failed one: fail() takes back the
    // logged state that onLoginReply() set.
    if (data.typeId() != QMetaType::QVariantMap) {
        fail(FAILED_TO_GET_INITIAL_DATA);
        return;
    }
    QVariantMap record = data.toMap();
    // A repeated login, and a new one after a logout, returns to the room the user was in.
    if (const qint32 current = RoomsManager::getInstance()->currentRoomId(); current != 0)
        record.insert(QStringLiteral("startupRoomId"), current);
    // Stored before the signal, so slots that read initialData() get the same record as the event
    // carries.
    m_initialData = record;
    emit loginEventLoginSuccess(LoginEvent{record});
}

} // namespace brivo
