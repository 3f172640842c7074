#pragma once

#include "util/Singleton.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QVariantMap>

namespace brivo {

class BrivoAppStartup;
class ChatRoom;
class GlobalMessageView;
class Home;
class Login;
struct LoginEvent;
class ServerEvent;

/// The root screen: states "login", "home" and "adminMessage", the session start after a
/// login, forced exits, bans and global messages. Screens are created the first time their
/// state is entered and kept.
class BrivoApp : public QObject, public Singleton<BrivoApp> {
    Q_OBJECT
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    Q_PROPERTY(brivo::Login* login READ login CONSTANT)
    Q_PROPERTY(brivo::Home* home READ home NOTIFY homeChanged)
    Q_PROPERTY(
        brivo::GlobalMessageView* globalMessageView READ globalMessageView NOTIFY globalMessageViewChanged)
    Q_PROPERTY(brivo::BrivoAppStartup* startup READ startup CONSTANT)
    Q_MOC_INCLUDE("BrivoAppStartup.h")
    Q_MOC_INCLUDE("views/Home.h")
    Q_MOC_INCLUDE("views/Login.h")
    Q_MOC_INCLUDE("views/support/GlobalMessageView.h")
public:
    QString currentState() const { return m_state; }
    Login* login() const { return m_login; }
    Home* home() const { return m_home; }
    GlobalMessageView* globalMessageView() const { return m_globalMessageView; }
    BrivoAppStartup* startup() const { return m_startup; }

    /// The start sequence (once): connection, start-up settings, subscriptions.
    Q_INVOKABLE void start();

    /// The session start on a successful login, with the initial data.
    void sessionStart(const QVariantMap& initialData);
    /// The start-up room for the id S: S unless exactly full, else the first other room in
    /// list order that is not exactly full; 0 when there is none.
    static qint32 chooseStartupRoom(qint32 startupRoomId);
    /// The reply of the first room switch of a login: members, welcome, last messages.
    void firstRoomReply(const QVariant& reply);

signals:
    void currentStateChanged();
    void homeChanged();
    void globalMessageViewChanged();
    /// The first room of a login has been entered (its members, welcome and last messages shown).
    void firstRoomEntered();

private:
    friend class Singleton<BrivoApp>;
    BrivoApp();
    void setState(const QString& state);
    void ensureHome();
    void onLoginSuccess(const LoginEvent& event);
    void onLoginFailed(const QString& message);
    void onLogoutSuccess();
    /// The one end of a session, whatever ended it; nothing when none is under way.
    void endSession();
    void showLoginForm();
    void onSessionEvent(ServerEvent* event);
    void forcedExit(ServerEvent& event);
    void ban(ServerEvent& event);
    void globalMessage(ServerEvent& event);

    QString m_state = QStringLiteral("login");
    QString m_stateBeforeMessage;
    Login* m_login;
    Home* m_home = nullptr;
    GlobalMessageView* m_globalMessageView = nullptr;
    BrivoAppStartup* m_startup;
    bool m_started = false;
    bool m_backSubscribed = false;
    bool m_inSession = false; ///< a login was accepted and its session has not ended
};

} // namespace brivo
