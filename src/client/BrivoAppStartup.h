#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace brivo {

class ServerEvent;
class Timer;

/// The root screen's start: the start sequence in its order and the handling of the start-up
/// reply. The shell keeps what it learns before login: the banned flag, the start-up list of
/// online users and the banner and background image addresses.
class BrivoAppStartup : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBanned READ isBanned NOTIFY isBannedChanged)
    Q_PROPERTY(QString bannedUntilText READ bannedUntilText NOTIFY isBannedChanged)
    Q_PROPERTY(QString imageBannerSource READ imageBannerSource NOTIFY imageBannerSourceChanged)
    Q_PROPERTY(QString backgroundImageSource READ backgroundImageSource NOTIFY backgroundImageSourceChanged)
public:
    /// Server event types the shell subscribes to at start (handled by the session shell).
    static QStringList sessionEventTypes();

    explicit BrivoAppStartup(QObject* parent = nullptr);

    /// Runs the start sequence once; `rootDisplayObject` becomes ROOT_DISPLAY_OBJECT of Options.
    /// `createStreamManager` runs where the media layer subscribes to the connection.
    void start(QObject* rootDisplayObject = nullptr, const std::function<void()>& createStreamManager = {});

    /// The start-up reply (also reachable directly for tests).
    void handleStartupReply(const QVariant& reply);
    /// Applies the appearance template; an absent, false or empty one does nothing.
    void processLoadedTemplate(const QVariant& templateText);
    /// Registers the notice templates from the options table.
    void loadInfoMessages();

    bool isBanned() const { return m_isBanned; }
    /// Sets the banned flag (also for a ban later in the session); with the ban's end when the
    /// server told it, the flag goes by itself at that time.
    void setBanned(bool banned, const QDateTime& until = {});
    QDateTime bannedUntil() const { return m_bannedUntil; }
    /// The ban's end in local words ("14:05", or with the day when not today); empty when unknown.
    QString bannedUntilText() const;
    QVariantList startupOnlineUsers() const { return m_startupOnlineUsers; }
    QString imageBannerSource() const { return m_bannerSource; }
    QString backgroundImageSource() const { return m_backgroundSource; }

signals:
    void isBannedChanged();
    void imageBannerSourceChanged();
    void backgroundImageSourceChanged();
    /// The start-up reply has been handled (banned or not).
    void startupSettingsReceived();
    /// One of sessionEventTypes() arrived; the session shell acts on it (and may replace the body).
    void sessionServerEvent(brivo::ServerEvent* event);

private:
    bool m_started = false;
    void scheduleBanEnd();

    bool m_isBanned = false;
    QDateTime m_bannedUntil;
    Timer* m_banEnd = nullptr;
    QVariantList m_startupOnlineUsers;
    QString m_bannerSource;
    QString m_backgroundSource;
};

} // namespace brivo
