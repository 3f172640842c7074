#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <optional>
#include <qqmlregistration.h>

class QJSEngine;
class QWindow;

namespace brivo {
class ServerEvent;
}

namespace brivo::app {

/// Tells the user, through the desktop's notification service (org.freedesktop.Notifications on
/// the session bus), of a private message, a call invitation or a mention of his nickname while
/// the window is not active. A click on a notification raises the window; a private message's
/// opens the conversation. Switched in the personal settings, kept on the device.
class DesktopNotifications : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    /// The application's one instance (a child of the application object).
    static DesktopNotifications* instance();
    static DesktopNotifications* create(QQmlEngine*, QJSEngine*);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);

    /// The window whose activity decides, and which a click raises; subscribes to the events.
    void setWindow(QWindow* window);
    /// The bus to reach the service on (the session bus unless set, which tests do).
    void setBus(const QDBusConnection& bus);

signals:
    void enabledChanged();

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    explicit DesktopNotifications(QObject* parent);
    QDBusConnection& bus();
    void onPrivateMessage(brivo::ServerEvent& e);
    void onCallInvitation(brivo::ServerEvent& e);
    void onRoomMessage(brivo::ServerEvent& e);
    /// Shows one notification unless the window is active or the switch is off. `openChatWith`
    /// is the client whose conversation a click opens (0: none).
    void notify(const QString& summary, const QString& body, const QString& category, qint32 openChatWith);

    bool m_enabled = true;
    QPointer<QWindow> m_window;
    std::optional<QDBusConnection> m_bus;
    QPointer<QObject> m_subscribedTo;
    // Notifications shown and not closed yet: the client whose conversation a click opens.
    QHash<uint, qint32> m_shown;
};

} // namespace brivo::app
