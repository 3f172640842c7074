#pragma once

#include "chat/client/ServerType.h"
#include "util/Singleton.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace brivo {

/// Session values of the process and the server's options table. Properties carry the names the
/// rest of the system uses (ACCESS_TOKEN, USER_ID, ...); the observable ones notify on a real change.
class Options : public QObject, public Singleton<Options> {
    Q_OBJECT
    Q_PROPERTY(QString ACCESS_TOKEN READ accessToken WRITE setAccessToken)
    Q_PROPERTY(qint32 USER_ID READ userId WRITE setUserId)
    Q_PROPERTY(QObject* ROOT_DISPLAY_OBJECT READ rootDisplayObject WRITE setRootDisplayObject)
    Q_PROPERTY(
        qint32 DEFAULT_FONT_SIZE READ defaultFontSize WRITE setDefaultFontSize NOTIFY defaultFontSizeChanged)
    Q_PROPERTY(bool VOICE READ voice WRITE setVoice)
    Q_PROPERTY(bool VIDEO READ video WRITE setVideo)
    Q_PROPERTY(QString SERVER_TYPE READ serverType CONSTANT)
    Q_PROPERTY(QString LOCAL_NICKNAME READ localNickname WRITE setLocalNickname NOTIFY localNicknameChanged)
    Q_PROPERTY(QString SERVER_ADDRESS READ serverAddress WRITE setServerAddress NOTIFY serverAddressChanged)
    Q_PROPERTY(QVariant ALL_OPTIONS READ allOptions WRITE setAllOptions NOTIFY allOptionsChanged)
    Q_PROPERTY(bool IS_MUTED READ isMuted WRITE setIsMuted NOTIFY isMutedChanged)
    Q_PROPERTY(qint32 LOG_LEVEL READ logLevel WRITE setLogLevel)
    Q_PROPERTY(qint32 REALTIME_MODE READ realtimeMode WRITE setRealtimeMode)
    Q_PROPERTY(QString REALTIME_RED5 READ realtimeRed5 WRITE setRealtimeRed5)
    Q_PROPERTY(bool RELOGIN READ relogin WRITE setRelogin)
    Q_PROPERTY(bool SHOW_MOOD_STATUS READ showMoodStatus WRITE setShowMoodStatus NOTIFY showMoodStatusChanged)
    Q_PROPERTY(bool SHOW_MOOD_STATUS_TIME READ showMoodStatusTime WRITE setShowMoodStatusTime NOTIFY
                   showMoodStatusTimeChanged)
public:
    /// Permission bits of ACTIVE_PERMISSIONS.
    enum ActivePermission : qint32 {
        KICK = 1,
        BAN = 2,
        SILENCE_TEXT = 4,
        SILENCE_MIC = 8,
        MOVE_TO_ROOM = 8192,
    };

    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString& token) { m_accessToken = token; }
    qint32 userId() const { return m_userId; }
    void setUserId(qint32 id) { m_userId = id; }
    QObject* rootDisplayObject() const { return m_rootDisplayObject; }
    void setRootDisplayObject(QObject* root) { m_rootDisplayObject = root; }
    qint32 defaultFontSize() const { return m_defaultFontSize; }
    void setDefaultFontSize(qint32 size);
    bool voice() const { return m_voice; }
    void setVoice(bool on) { m_voice = on; }
    bool video() const { return m_video; }
    void setVideo(bool on) { m_video = on; }
    QString serverType() const { return ServerType::SERVER_RED5; }
    QString localNickname() const { return m_localNickname; }
    void setLocalNickname(const QString& nickname);
    QString serverAddress() const { return m_serverAddress; }
    void setServerAddress(const QString& address);
    /// The options table as a map, or an invalid QVariant while absent.
    QVariant allOptions() const { return m_allOptions; }
    void setAllOptions(const QVariant& options);
    bool isMuted() const { return m_isMuted; }
    void setIsMuted(bool muted);
    qint32 logLevel() const { return m_logLevel; }
    void setLogLevel(qint32 level) { m_logLevel = level; }
    qint32 realtimeMode() const { return m_realtimeMode; }
    void setRealtimeMode(qint32 mode) { m_realtimeMode = mode; }
    QString realtimeRed5() const { return m_realtimeRed5; }
    void setRealtimeRed5(const QString& address) { m_realtimeRed5 = address; }
    QMap<qint32, qint32> activePermissions() const { return m_activePermissions; }
    void setActivePermissions(const QMap<qint32, qint32>& permissions) { m_activePermissions = permissions; }
    bool relogin() const { return m_relogin; }
    void setRelogin(bool relogin) { m_relogin = relogin; }
    bool showMoodStatus() const { return m_showMoodStatus; }
    void setShowMoodStatus(bool on);
    bool showMoodStatusTime() const { return m_showMoodStatusTime; }
    void setShowMoodStatusTime(bool on);

    // Readers of the options table; an absent table reads as an empty one.
    /// The raw value of a key, invalid when missing.
    QVariant option(const QString& key) const;
    /// The value compared with "1": the text "1" and the number 1 both match.
    bool optionIsOne(const QString& key) const;
    /// The value's truth: true, a non-zero number or any non-empty text ("0" included).
    bool optionIsTrue(const QString& key) const;
    /// A switch of the site's settings: on for "1", 1, true and "true"; "0", "" and the rest off
    /// (the server stores switches as "1" and "0").
    bool optionFlag(const QString& key) const;
    /// The value converted to a 32-bit integer; `fallback` when missing or not a number.
    qint32 optionInt(const QString& key, qint32 fallback = 0) const;

signals:
    void defaultFontSizeChanged();
    void localNicknameChanged();
    void serverAddressChanged();
    void allOptionsChanged();
    void isMutedChanged();
    void showMoodStatusChanged();
    void showMoodStatusTimeChanged();

private:
    friend class Singleton<Options>;
    Options();

    QString m_accessToken;
    qint32 m_userId = 0;
    QPointer<QObject> m_rootDisplayObject;
    qint32 m_defaultFontSize = 0;
    bool m_voice = true;
    bool m_video = true;
    QString m_localNickname;
    QString m_serverAddress;
    QVariant m_allOptions;
    bool m_isMuted = false;
    qint32 m_logLevel = 3;
    qint32 m_realtimeMode = 2;
    QString m_realtimeRed5;
    QMap<qint32, qint32> m_activePermissions;
    bool m_relogin = false;
    bool m_showMoodStatus = false;
    bool m_showMoodStatusTime = false;
};

} // namespace brivo
