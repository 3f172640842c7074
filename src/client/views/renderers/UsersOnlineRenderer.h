#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

namespace brivo {

class ChatClient;
class ServerEvent;
class SuperImage;

/// The row of the Users Online, Your Buddies and Blocked lists: one client with its marks and
/// the actions that start from a user in a list. Rows are recycled: a row reacts only to events
/// about the client it shows now.
class UsersOnlineRenderer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* chatClient READ chatClient WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(bool showDelete READ showDelete NOTIFY typeChanged)
    Q_PROPERTY(bool isLocalClient READ isLocalClient NOTIFY isLocalClientChanged)
    Q_PROPERTY(bool watcher READ watcher NOTIFY marksChanged)
    Q_PROPERTY(bool webcamVisible READ webcamVisible NOTIFY marksChanged)
    Q_PROPERTY(QString nickname READ nickname NOTIFY dataChanged)
    Q_PROPERTY(QString status READ status NOTIFY dataChanged)
    /// The row's user is speaking now: the screens ring the avatar.
    Q_PROPERTY(bool speaking READ speaking NOTIFY dataChanged)
    Q_PROPERTY(QString mood READ mood NOTIFY dataChanged)
    Q_PROPERTY(QString localTime READ localTime NOTIFY dataChanged)
    Q_PROPERTY(QString groupIconUrl READ groupIconUrl NOTIFY dataChanged)
    Q_PROPERTY(QString groupName READ groupName NOTIFY dataChanged)
    Q_PROPERTY(bool online READ online NOTIFY dataChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY dataChanged)
    Q_PROPERTY(int avatarSize READ avatarSize NOTIFY dataChanged)
    /// The avatar as a SuperImage, for the kinds a plain picture cannot show (a video avatar).
    Q_PROPERTY(brivo::SuperImage* avatarImage READ avatarImage CONSTANT)
    Q_PROPERTY(int rowHeight READ rowHeight NOTIFY dataChanged)
    /// The user's own playback volume in percent (0..200), stored across sessions.
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool volumeAdjustable READ volumeAdjustable NOTIFY dataChanged)
public:
    explicit UsersOnlineRenderer(QObject* parent = nullptr);

    QObject* chatClient() const;
    /// Applying data: a missing value keeps the client; the same client updates silently.
    void setData(QObject* client);
    QString type() const { return m_type; }
    void setType(const QString& type);
    bool showDelete() const { return m_type == QLatin1String("buddy") || m_type == QLatin1String("blocked"); }
    bool isLocalClient() const;
    /// The eye mark: the user shown watches the local user's webcam.
    bool watcher() const;
    bool webcamVisible() const { return m_webcam; }
    QString nickname() const;
    QString status() const;
    bool speaking() const;
    QString mood() const;
    QString localTime() const { return m_localTime; }
    QString groupIconUrl() const;
    QString groupName() const;
    bool online() const;
    QString avatarUrl() const;
    int avatarSize() const;
    SuperImage* avatarImage() const { return m_avatar; }
    int rowHeight() const { return m_rowHeight; }
    int volume() const;
    void setVolume(int percent);
    /// A remote user (the local user is never played).
    bool volumeAdjustable() const { return m_client && !isLocalClient(); }

    /// A tap on the row's body, avatar, nickname, status or eye: a private conversation.
    Q_INVOKABLE void select();
    Q_INVOKABLE void webcamTapped();
    Q_INVOKABLE void deleteTapped();

    /// "LL:NN A Local Time" for a user whose device reported `offsetMinutes` (UTC minus local).
    static QString localTimeText(const QDateTime& nowUtc, int offsetMinutes);

signals:
    void dataChanged();
    void typeChanged();
    void isLocalClientChanged();
    void marksChanged();
    void volumeChanged();
    /// The local user tapped the webcam icon of his own row.
    void showRemoteCamera();
    /// The local user may watch this user's webcam and the watch notice went out.
    void watchWebcam(qint32 clientId);

private:
    void update();
    void onClientChanged();
    void onCamera(ServerEvent& e, bool on);
    void onBannedVideo(ServerEvent& e);

    QPointer<ChatClient> m_client;
    SuperImage* m_avatar;
    QString m_type = QStringLiteral("normal");
    bool m_webcam = false;
    int m_rowHeight = 100;
    QString m_localTime;
};

} // namespace brivo
