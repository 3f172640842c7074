#include "views/Login.h"

#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/service/red5/BaseRed5Service.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "util/VariantUtil.h"
#include "views/ViewsLog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace brivo {

Login::Login(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this)) {
    const QString remembered =
        VariantUtil::toString(LocalPreferenceStore::getStore(LocalPreferenceStore::LOGIN)->value("username"));
    if (!remembered.isEmpty()) {
        m_username = remembered;
        m_remember = true;
    }
}

void Login::setSessionNotice(const QString& notice) {
    if (notice == m_sessionNotice)
        return;
    m_sessionNotice = notice;
    emit sessionNoticeChanged();
}

void Login::clearForNextLogin() {
    setPassword({});
    if (!m_remember)
        setUsername({});
}

void Login::setCurrentState(const QString& state) {
    if (state == m_state)
        return;
    m_state = state;
    emit currentStateChanged();
}

void Login::setUsername(const QString& username) {
    if (username == m_username)
        return;
    m_username = username;
    emit usernameChanged();
}

void Login::setPassword(const QString& password) {
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

void Login::setGuest(bool guest) {
    if (guest != m_guest) {
        m_guest = guest;
        emit guestChanged();
    }
    setCurrentState(guest ? QStringLiteral("guest") : QStringLiteral("home"));
}

void Login::setRemember(bool remember) {
    if (remember == m_remember)
        return;
    m_remember = remember;
    emit rememberChanged();
}

void Login::setErrorMessage(const QString& message) {
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void Login::setImageBannerSource(const QString& source) {
    if (source == m_banner)
        return;
    m_banner = source;
    emit imageBannerSourceChanged();
}

void Login::setNumUsersOnline(int count) {
    if (count == m_numUsersOnline)
        return;
    m_numUsersOnline = count;
    emit numUsersOnlineChanged();
}

void Login::loginButton() {
    if (m_state == QLatin1String("stateLoggingIn") || LoginManager::getInstance()->isLogged())
        return;
    setCurrentState(QStringLiteral("stateLoggingIn"));
    setSessionNotice({});
    Options::getInstance()->setLocalNickname(m_username);
    // "Remember me" keeps the name only; unticked, a name kept before is forgotten.
    auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::LOGIN);
    store->setValue(QStringLiteral("username"), m_remember ? QVariant(m_username) : QVariant());
    if (!store->flush())
        qCWarning(lcLogin) << "the remembered user name could not be stored";
    if (m_guest)
        LoginManager::getInstance()->loginGuest(m_username);
    else
        LoginManager::getInstance()->loginBrivo(m_username, m_password);
}

void Login::registerButton() {
    m_previousState = m_state;
    setCurrentState(QStringLiteral("register"));
}

void Login::forgotPassword() {
    m_previousState = m_state;
    setCurrentState(QStringLiteral("recover"));
}

void Login::returnToPrevious() {
    // With no recorded state (a failed login records none) the login form is the way back.
    if (m_previousState.isEmpty() || m_previousState == QLatin1String("error") ||
        m_previousState == QLatin1String("stateLoggingIn"))
        setCurrentState(m_guest ? QStringLiteral("guest") : QStringLiteral("home"));
    else
        setCurrentState(m_previousState);
}

bool Login::registrationAcceptable(const QString& name, const QString& pass, const QString& confirm,
                                   bool agree) {
    const QString trimmed = name.trimmed();
    if (trimmed.toUpper() == QLatin1String("ADMIN") || !agree)
        return false;
    if (trimmed.size() < 3 || trimmed.size() > 20)
        return false;
    return !pass.isEmpty() && pass == confirm;
}

QString Login::mailRequestUrl(const QString& path, const QString& email) {
    return Options::getInstance()->serverAddress() + path +
           QString::fromLatin1(QUrl::toPercentEncoding(email));
}

void Login::setRegistrationForm(const QString& user, const QString& pass, const QString& confirm,
                                const QString& email, bool agree) {
    m_registerUser = user;
    m_registerPass = pass;
    m_registerConfirm = confirm;
    m_email = email;
    m_agree = agree;
    emit registerFormChanged();
}

void Login::setRecoveryEmail(const QString& email) {
    m_emailRecover = email;
    emit recoverFormChanged();
}

void Login::registerSubmit() {
    const QString trimmed = m_registerUser.trimmed();
    if (trimmed != m_registerUser) {
        m_registerUser = trimmed;
        emit registerFormChanged();
    }
    if (!registrationAcceptable(trimmed, m_registerPass, m_registerConfirm, m_agree))
        return;
    ChatClientRed5Service(this, [this](const QVariant& reply) {
        registrationReply(reply);
    }).registerAccount(trimmed, BaseRed5Service::passwordHash(m_registerPass), m_email);
    emit registrationSent();
}

void Login::registrationReply(const QVariant& reply) {
    const QVariantMap map = VariantUtil::toMap(reply);
    if (VariantUtil::toString(map.value("status")) == QLatin1String("error"))
        return;
    returnToPrevious();
    if (!VariantUtil::isOne(map.value("verification")))
        return;
    QNetworkReply* get =
        m_network->get(QNetworkRequest(QUrl(mailRequestUrl("/email_verification.php?email=", m_email))));
    connect(get, &QNetworkReply::finished, this, [this, get] {
        get->deleteLater();
        setCurrentState(QStringLiteral("home"));
    });
}

void Login::registerCancel() {
    setCurrentState(QStringLiteral("home"));
}

void Login::recoverySend() {
    QNetworkReply* get = m_network->get(
        QNetworkRequest(QUrl(mailRequestUrl("/send_recovery_mail.php?email=", m_emailRecover))));
    connect(get, &QNetworkReply::finished, this, [this, get] {
        get->deleteLater();
        // Only a transfer failure counts; a server's HTTP error page still completes the request.
        if (get->error() != QNetworkReply::NoError && get->error() < QNetworkReply::ContentAccessDenied) {
            m_errorText = get->errorString();
            emit errorTextChanged();
            qCInfo(lcLogin) << "recovery request failed:" << m_errorText;
            return;
        }
        if (!m_errorText.isEmpty()) {
            m_errorText.clear();
            emit errorTextChanged();
        }
        returnToPrevious();
    });
}

void Login::recoveryCancel() {
    returnToPrevious();
}

void Login::errorBack() {
    returnToPrevious();
}

} // namespace brivo
