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
    ChatClientRed5Service(this, [this](const QVariant&) { emit logoutSuccess(); }).logout();
}

void LoginManager::send(bool silent) {
    ChatClientRed5Service service(this, [this](const QVariant& reply) { onLoginReply(reply); });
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

void LoginManager::fail(const QString& message) {
    setLogged(false);
    emit loginEventLoginFailed(message);
}

void LoginManager::onLoginReply(const QVariant& reply) {
    const QVariantMap r = VariantUtil::toMap(reply);
    if (VariantUtil::toString(r.value(QStringLiteral("status"))) == QLatin1String("error")) {
        fail(VariantUtil::toString(r.value(QStringLiteral("message"))));
        return;
    }
    setLogged(true);
    Options::getInstance()->setAccessToken(VariantUtil::toString(r.value(QStringLiteral("accessToken"))));
    m_resumeToken = VariantUtil::toString(r.value(QStringLiteral("resumeToken")));
    // From here on the room events of the session have their subscriber.
    RoomsManager::getInstance();
    ChatClientRed5Service(this, [this](const QVariant& data) { onInitialData(data); }).getInitialData();
}

void LoginManager::onInitialData(const QVariant& data) {
    if (data.typeId() != QMetaType::QVariantMap) {
        fail(FAILED_TO_GET_INITIAL_DATA);
        return;
    }
    QVariantMap record = data.toMap();
    // A repeated login, and a new one after a logout, returns to the room the user was in.
    if (const qint32 current = RoomsManager::getInstance()->currentRoomId(); current != 0)
        record.insert(QStringLiteral("startupRoomId"), current);
    m_initialData = record;
    emit loginEventLoginSuccess(LoginEvent{record});
}

} // namespace brivo
