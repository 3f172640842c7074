#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QTimer;

namespace brivo {

/// The login screen: member and guest login, registration with its checks, and the
/// verification and recovery mail requests. Six states: "home", "guest", "register",
/// "recover", "stateLoggingIn", "error".
class Login : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool CBguest READ guest WRITE setGuest NOTIFY guestChanged)
    Q_PROPERTY(bool CBremember READ remember WRITE setRemember NOTIFY rememberChanged)
    Q_PROPERTY(QString sessionNotice READ sessionNotice NOTIFY sessionNoticeChanged)
    Q_PROPERTY(QString LAerrorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString registerMessage READ registerMessage NOTIFY registerMessageChanged)
    Q_PROPERTY(QString infoMessage READ infoMessage NOTIFY infoMessageChanged)
    Q_PROPERTY(QString waitMessage READ waitMessage NOTIFY waitMessageChanged)
    Q_PROPERTY(QString imageBannerSource READ imageBannerSource WRITE setImageBannerSource NOTIFY
                   imageBannerSourceChanged)
    Q_PROPERTY(int numUsersOnline READ numUsersOnline WRITE setNumUsersOnline NOTIFY numUsersOnlineChanged)
    Q_PROPERTY(int minPasswordLength READ minPasswordLength CONSTANT)
    Q_PROPERTY(bool twitterEnabled MEMBER m_twitterEnabled CONSTANT)
    Q_PROPERTY(bool facebookEnabled MEMBER m_facebookEnabled CONSTANT)
    Q_PROPERTY(bool googleEnabled MEMBER m_googleEnabled CONSTANT)
    // The registration and recovery forms.
    Q_PROPERTY(QString TIRegisterUser MEMBER m_registerUser NOTIFY registerFormChanged)
    Q_PROPERTY(QString TIRegisterPass MEMBER m_registerPass NOTIFY registerFormChanged)
    Q_PROPERTY(QString TIRegisterConfirmPasswd MEMBER m_registerConfirm NOTIFY registerFormChanged)
    Q_PROPERTY(QString TIemail MEMBER m_email NOTIFY registerFormChanged)
    Q_PROPERTY(bool CBagreeWithTerms MEMBER m_agree NOTIFY registerFormChanged)
    Q_PROPERTY(QString TIemailRecover MEMBER m_emailRecover NOTIFY recoverFormChanged)
public:
    explicit Login(QObject* parent = nullptr);

    QString currentState() const { return m_state; }
    void setCurrentState(const QString& state);
    void setRegisterMessage(const QString& message);
    void setInfoMessage(const QString& message);
    QString username() const { return m_username; }
    void setUsername(const QString& username);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool guest() const { return m_guest; }
    /// The guest check box: "guest" when ticked, "home" when cleared.
    void setGuest(bool guest);
    bool remember() const { return m_remember; }
    void setRemember(bool remember);
    /// The session ended: the password is forgotten, and the user name too unless remembered.
    void clearForNextLogin();
    /// Why the last session ended when the user did not end it ("visitor kicked by admin").
    QString sessionNotice() const { return m_sessionNotice; }
    void setSessionNotice(const QString& notice);
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString& message);
    QString errorText() const { return m_errorText; }
    /// Why the registration form was not sent or was refused (the server's text when it gave one).
    QString registerMessage() const { return m_registerMessage; }
    /// What went well, shown on the login form: an account made, a recovery mail sent.
    QString infoMessage() const { return m_infoMessage; }
    QString imageBannerSource() const { return m_banner; }
    void setImageBannerSource(const QString& source);
    int numUsersOnline() const { return m_numUsersOnline; }
    void setNumUsersOnline(int count);
    QString previousState() const { return m_previousState; }
    /// The shortest password the registration form accepts (the server's rule too).
    static int minPasswordLength();
    /// While logging in: why it takes long ("The server does not answer…"), else empty.
    QString waitMessage() const { return m_waitMessage; }
    /// How long a login may go unanswered before the screen says so.
    void setAnswerTimeout(int ms);

    static inline const QString NO_ANSWER =
        QStringLiteral("The server does not answer. Check your connection.");
    static inline const QString LOST_WHILE_LOGGING_IN =
        QStringLiteral("The connection was lost while logging in. Try again.");

    Q_INVOKABLE void loginButton();
    /// Gives up the login under way: back to the form, the fields as typed.
    Q_INVOKABLE void cancelLogin();
    Q_INVOKABLE void registerButton();
    Q_INVOKABLE void forgotPassword();
    Q_INVOKABLE void registerSubmit();
    Q_INVOKABLE void registerCancel();
    Q_INVOKABLE void recoverySend();
    Q_INVOKABLE void recoveryCancel();
    Q_INVOKABLE void errorBack();

    void setRegistrationForm(const QString& user, const QString& pass, const QString& confirm,
                             const QString& email, bool agree);
    void setRecoveryEmail(const QString& email);
    QString registrationUser() const { return m_registerUser; }

    /// Whether a registration name and passwords pass the form's checks (names are trimmed first).
    static bool registrationAcceptable(const QString& name, const QString& pass, const QString& confirm,
                                       bool agree);
    /// The first check the form fails, in words; empty when it passes them all.
    static QString registrationProblem(const QString& name, const QString& pass, const QString& confirm,
                                       bool agree);
    /// The web server address of an e-mail request with the address percent-encoded as a query value.
    static QString mailRequestUrl(const QString& path, const QString& email);

signals:
    void currentStateChanged();
    void usernameChanged();
    void passwordChanged();
    void guestChanged();
    void rememberChanged();
    void sessionNoticeChanged();
    void errorMessageChanged();
    void errorTextChanged();
    void registerMessageChanged();
    void infoMessageChanged();
    void waitMessageChanged();
    void imageBannerSourceChanged();
    void numUsersOnlineChanged();
    void registerFormChanged();
    void recoverFormChanged();
    /// A registration went to the server (tests, busy look).
    void registrationSent();

private:
    void returnToPrevious();
    void returnToForm();
    void sendLogin();
    void loginAccepted();
    void setWaitMessage(const QString& message);
    void onConnectionLost();
    void onConnectionEstablished();
    void registrationReply(const QVariant& reply);

    QNetworkAccessManager* m_network;
    QTimer* m_answerTimer;
    QString m_waitMessage;
    bool m_sentOnLiveConnection = false; ///< the login went out on an established connection
    bool m_resendOnConnect = false;      ///< its connection failed: it goes again on the next
    QString m_state = QStringLiteral("home");
    QString m_previousState;
    QString m_username;
    QString m_password;
    bool m_guest = false;
    bool m_remember = false;
    QString m_sessionNotice;
    QString m_errorMessage;
    QString m_errorText;
    QString m_registerMessage;
    QString m_infoMessage;
    QString m_banner;
    int m_numUsersOnline = 0;
    bool m_twitterEnabled = false;
    bool m_facebookEnabled = false;
    bool m_googleEnabled = false;
    QString m_registerUser;
    QString m_registerPass;
    QString m_registerConfirm;
    QString m_email;
    bool m_agree = false;
    QString m_emailRecover;
};

} // namespace brivo
