/*
 * Runs the login form as a state machine whose current state is a string. A login goes from
 * loginButton through sendLogin to LoginManager, and signals from the connection and login
 * managers, together with one timer, decide whether the form waits, sends again or comes back.
 * Registration is checked locally before it goes to the service, and mail requests go over HTTP
 * with their replies handled later. The state is shared by these paths: late signals are tested
 * against it, and setCurrentState drops the waiting data when a login is left. returnToPrevious
 * depends on the state noted by registerButton or forgotPassword before they switch.
 */
#include "views/Login.h"

#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/service/red5/BaseRed5Service.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "util/VariantUtil.h"
#include "views/ViewsLog.h"

#include "protocol/AccountRules.h"

#include "chat/client/managers/Red5CommandNetConnectionManager.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace brivo {

namespace {
// Default wait in milliseconds, 10 seconds, before the user is told that no answer came;
// setAnswerTimeout replaces it.
constexpr int kAnswerTimeoutMs = 10000;
} // namespace

Login::Login(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_answerTimer(new QTimer(this)) {
    m_answerTimer->setSingleShot(true);
    m_answerTimer->setInterval(kAnswerTimeoutMs);
    // Running out of time only shows a message. The login stays under way, so a late answer still
    // counts and the user decides whether to cancel.
    connect(m_answerTimer, &QTimer::timeout, this, [this] {
        if (m_state == QLatin1String("stateLoggingIn"))
            setWaitMessage(NO_ANSWER);
    });

    const QString remembered =
        VariantUtil::toString(LocalPreferenceStore::getStore(LocalPreferenceStore::LOGIN)->value("username"));
    // A stored name implies that the box was ticked, so both are restored together. The members
    // are set directly, without signals, because nothing can be connected to an object still under
    // construction.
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

void Login::setRegisterMessage(const QString& message) {
    if (message == m_registerMessage)
        return;
    m_registerMessage = message;
    emit registerMessageChanged();
}

void Login::setInfoMessage(const QString& message) {
    if (message == m_infoMessage)
        return;
    m_infoMessage = message;
    emit infoMessageChanged();
}

void Login::clearForNextLogin() {
    setPassword({});
    if (!m_remember)
        setUsername({});
}

// Changes the state and tidies up when a login is left. Every way out of "stateLoggingIn" passes
// through here, so no caller has to stop the timer or drop a pending resend itself. Setting the
// same state again does nothing.
void Login::setCurrentState(const QString& state) {
    if (state == m_state)
        return;
    if (m_state == QLatin1String("stateLoggingIn")) {
        m_answerTimer->stop();
        m_resendOnConnect = false;
        setWaitMessage({});
    }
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

// The state is set even when the flag did not change: setGuest(false) while "register" is shown
// still leads to "home".
void Login::setGuest(bool guest) {
    if (guest != m_guest) {
        m_guest = guest;
        emit guestChanged();
    }
    setCurrentState(guest ? QStringLiteral("guest") : QStringLiteral("home"));
}

// Ticking the box writes nothing yet; loginButton stores the name, so only a name actually used
// for a login is kept.
void Login::setRemember(bool remember) {
    if (remember == m_remember)
        return;
    m_remember = remember;
    if (!remember) {
        // Switched off: the name kept on the device goes now, not at the next login.
        auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::LOGIN);
        store->remove(QStringLiteral("username"));
        if (!store->flush())
            qCWarning(lcLogin) << "the remembered user name could not be removed";
    }
    emit rememberChanged();
}

void Login::setWaitMessage(const QString& message) {
    if (message == m_waitMessage)
        return;
    m_waitMessage = message;
    emit waitMessageChanged();
}

// On a running timer QTimer starts the count again with the new interval, so a login under way is
// affected too.
void Login::setAnswerTimeout(int ms) {
    m_answerTimer->setInterval(ms);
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
    // A second press during a login, or one while already logged in, is ignored, so two logins are
    // not sent side by side.
    if (m_state == QLatin1String("stateLoggingIn") || LoginManager::getInstance()->isLogged())
        return;
    // The state must change before sendLogin, because the timer and the connection handlers act
    // only in "stateLoggingIn".
    setCurrentState(QStringLiteral("stateLoggingIn"));
    setSessionNotice({});
    setInfoMessage({});
    Options::getInstance()->setLocalNickname(m_username);
    // "Remember me" keeps the name only; unticked, a name kept before is forgotten.
    auto* store = LocalPreferenceStore::getStore(LocalPreferenceStore::LOGIN);
    if (m_remember)
        store->setValue(QStringLiteral("username"), m_username);
    else
        store->remove(QStringLiteral("username"));
    // Failing to store the name is only logged; the login goes ahead regardless.
    if (!store->flush())
        qCWarning(lcLogin) << "the remembered user name could not be stored";
    sendLogin();
}

// Sends the login with the current fields, both for the first attempt and for a resend. As it can
// run many times on one object, each connect uses Qt::UniqueConnection; without it every further
// login would add another call of the same handler per signal.
void Login::sendLogin() {
    auto* connections = Red5CommandNetConnectionManager::getInstance();
    // Followed from the first login on: the screen alone makes no connection.
    connect(connections, &Red5CommandNetConnectionManager::disconnected, this, &Login::onConnectionLost,
            Qt::UniqueConnection);
    connect(connections, &Red5CommandNetConnectionManager::established, this, &Login::onConnectionEstablished,
            Qt::UniqueConnection);
    // Accepted: the form stays as it is under the home screen, with nothing left to wait for.
    connect(LoginManager::getInstance(), &LoginManager::loginEventLoginSuccess, this, &Login::loginAccepted,
            Qt::UniqueConnection);
    // Noted before the request goes out, since onConnectionLost needs to know whether this attempt
    // started on a live connection or had to wait for one.
    m_sentOnLiveConnection = !connections->isDisconnected();
    // Starting a timer that already runs restarts it, so a resend gets the full waiting time.
    m_answerTimer->start();
    if (m_guest)
        LoginManager::getInstance()->loginGuest(m_username);
    else
        LoginManager::getInstance()->loginBrivo(m_username, m_password);
}

// The state stays "stateLoggingIn" here, so the cleanup in setCurrentState does not run and the
// timer, the resend flag and the message are cleared by hand.
void Login::loginAccepted() {
    m_answerTimer->stop();
    m_resendOnConnect = false;
    setWaitMessage({});
}

void Login::cancelLogin() {
    if (m_state != QLatin1String("stateLoggingIn"))
        return;
    // The manager gives up its request before the form returns.
    LoginManager::getInstance()->cancelLogin();
    returnToForm();
}

void Login::returnToForm() {
    setCurrentState(m_guest ? QStringLiteral("guest") : QStringLiteral("home"));
}

// Tells two kinds of loss apart through m_sentOnLiveConnection. A login sent on a live connection
// is abandoned and the form returns with a notice; one that never had a connection stays pending
// and is marked for resending. Losses outside a pending login are ignored.
void Login::onConnectionLost() {
    if (m_state != QLatin1String("stateLoggingIn") || !LoginManager::getInstance()->isLoginPending())
        return;
    if (m_sentOnLiveConnection) {
        // The answer went with the connection: the user tries again when he wishes.
        LoginManager::getInstance()->cancelLogin();
        // Leaving the login state also stops the timer and clears the wait message, so only the
        // session notice remains to explain what happened.
        returnToForm();
        setSessionNotice(LOST_WHILE_LOGGING_IN);
        return;
    }
    // Never reached the server: said now, and sent again once a connection is made.
    setWaitMessage(NO_ANSWER);
    m_resendOnConnect = true;
}

// Acts only after onConnectionLost has asked for a resend; the connection made for a first attempt
// passes through without effect.
void Login::onConnectionEstablished() {
    if (m_state != QLatin1String("stateLoggingIn") || !m_resendOnConnect)
        return;
    // The flag is cleared first so that one failed attempt leads to one resend. The old request is
    // then cancelled before sendLogin issues a new one and notes the connection state afresh.
    m_resendOnConnect = false;
    LoginManager::getInstance()->cancelLogin();
    sendLogin();
}

void Login::registerButton() {
    // Must be read before setCurrentState below overwrites it; returnToPrevious uses it to go back
    // to "guest" or "home".
    m_previousState = m_state;
    setRegisterMessage({});
    setInfoMessage({});
    setCurrentState(QStringLiteral("register"));
}

void Login::forgotPassword() {
    m_previousState = m_state;
    setInfoMessage({});
    setCurrentState(QStringLiteral("recover"));
}

// The recorded state is used only when it is a screen worth returning to. Opened from "guest", the
// recovery form leads back to "guest"; after "error" or "stateLoggingIn" the guest flag picks the
// form.
void Login::returnToPrevious() {
    // With no recorded state (a failed login records none) the login form is the way back.
    if (m_previousState.isEmpty() || m_previousState == QLatin1String("error") ||
        m_previousState == QLatin1String("stateLoggingIn"))
        setCurrentState(m_guest ? QStringLiteral("guest") : QStringLiteral("home"));
    else
        setCurrentState(m_previousState);
}

int Login::minPasswordLength() {
    return protocol::kMinPasswordLength;
}

bool Login::registrationAcceptable(const QString& name, const QString& pass, const QString& confirm,
                                   bool agree) {
    return registrationProblem(name, pass, confirm, agree).isEmpty();
}

// Checks run in a fixed order and the first failure wins, so the user sees one problem at a time.
// " Bob " passes the length check with 3 characters after trimming, and "Admin" is refused in any
// letter case. Passwords are compared untrimmed, and two short but different ones are reported as
// different, not as too short.
QString Login::registrationProblem(const QString& name, const QString& pass, const QString& confirm,
                                   bool agree) {
    const QString trimmed = name.trimmed();
    if (trimmed.size() < 3 || trimmed.size() > 20)
        return tr("The user name needs 3 to 20 characters.");
    if (trimmed.toUpper() == QLatin1String("ADMIN"))
        return tr("This user name is taken.");
    if (pass.isEmpty())
        return tr("Type a password.");
    if (pass != confirm)
        return tr("The two passwords are different.");
    if (pass.size() < protocol::kMinPasswordLength)
        return tr("The password needs at least %1 characters.").arg(protocol::kMinPasswordLength);
    if (!agree)
        return tr("Tick the box to agree with the terms of use.");
    return {};
}

// The path has to end with the query key and "=", as the encoded value is simply appended.
// Encoding keeps special characters intact: "a+b" becomes "a%2Bb", where a bare plus could be read
// as a space.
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
    // One signal covers the whole form, sent after all five fields are set, so listeners do not
    // see a half-filled form.
    emit registerFormChanged();
}

void Login::setRecoveryEmail(const QString& email) {
    m_emailRecover = email;
    emit recoverFormChanged();
}

void Login::registerSubmit() {
    const QString trimmed = m_registerUser.trimmed();
    // The trimmed name is written back, so the form shows, and registrationReply later uses, the
    // same name that was sent.
    if (trimmed != m_registerUser) {
        m_registerUser = trimmed;
        emit registerFormChanged();
    }
    const QString problem = registrationProblem(trimmed, m_registerPass, m_registerConfirm, m_agree);
    // Set even when there is no problem: the empty text removes a message left by an earlier try.
    setRegisterMessage(problem);
    if (!problem.isEmpty())
        return;
    ChatClientRed5Service(this, [this](const QVariant& reply) {
        registrationReply(reply);
    }).registerAccount(trimmed, BaseRed5Service::passwordHash(m_registerPass), m_email);
    emit registrationSent();
}

// A refusal keeps the registration form open with its fields, so the user can correct and resend.
// Otherwise the login form returns with the new name filled in, and the verification mail is
// requested only if the reply asks for it.
void Login::registrationReply(const QVariant& reply) {
    const QVariantMap map = VariantUtil::toMap(reply);
    if (VariantUtil::toString(map.value("status")) == QLatin1String("error")) {
        const QString why = VariantUtil::toString(map.value("message"));
        setRegisterMessage(why.isEmpty() ? tr("The registration was refused.") : why);
        return;
    }
    setRegisterMessage({});
    returnToPrevious();
    setUsername(m_registerUser);
    if (!VariantUtil::isOne(map.value("verification"))) {
        setInfoMessage(tr("Your account %1 is made: log in with it.").arg(m_registerUser));
        return;
    }
    setInfoMessage(tr("Your account %1 is made. A mail to %2 asks you to confirm the address.")
                       .arg(m_registerUser, m_email));
    QNetworkReply* get =
        m_network->get(QNetworkRequest(QUrl(mailRequestUrl("/email_verification.php?email=", m_email))));
    connect(get, &QNetworkReply::finished, this, [this, get] {
        // The receiver of finished owns the reply and must free it; deleteLater is needed because
        // the reply is still emitting the signal.
        get->deleteLater();
        setCurrentState(QStringLiteral("home"));
    });
}

void Login::registerCancel() {
    setRegisterMessage({});
    setCurrentState(QStringLiteral("home"));
}

// Requests the recovery mail and sorts the outcome when it arrives. A failure leaves the recovery
// form open with an error text; success clears that text, goes back and names the address.
void Login::recoverySend() {
    QNetworkReply* get = m_network->get(
        QNetworkRequest(QUrl(mailRequestUrl("/send_recovery_mail.php?email=", m_emailRecover))));
    connect(get, &QNetworkReply::finished, this, [this, get] {
        get->deleteLater();
        // Without an HTTP answer the attribute is missing and converts to 0, so a network failure
        // falls through to the error() test below.
        const int status = get->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A refusal is said in the server's words when they are short plain text.
        const QByteArray type = get->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        // At most 512 bytes are read, and a text over 300 characters is dropped. A 404 with a
        // 400-character body therefore shows the code and reason phrase instead.
        QString words =
            type.startsWith("text/plain") ? QString::fromUtf8(get->read(512)).trimmed() : QString();
        if (words.size() > 300)
            words.clear();
        QString failure;
        // The status is tested before error(), because Qt also reports an error for 4xx and 5xx
        // answers and its generic text would hide the server's words.
        if (status >= 400)
            failure = words.isEmpty()
                          ? tr("The server refused the request (%1 %2).")
                                .arg(status)
                                .arg(get->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                          : tr("The server refused the request: %1").arg(words);
        else if (get->error() != QNetworkReply::NoError)
            failure = get->errorString();
        if (!failure.isEmpty()) {
            m_errorText = failure.trimmed();
            emit errorTextChanged();
            qCInfo(lcLogin) << "recovery request failed:" << m_errorText;
            return;
        }
        if (!m_errorText.isEmpty()) {
            m_errorText.clear();
            emit errorTextChanged();
        }
        returnToPrevious();
        setInfoMessage(tr("A recovery mail was sent to %1.").arg(m_emailRecover));
    });
}

void Login::recoveryCancel() {
    returnToPrevious();
}

void Login::errorBack() {
    returnToPrevious();
}

} // namespace brivo
