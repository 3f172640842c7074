#pragma once

#include "views/settings/SettingsScreen.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class QNetworkAccessManager;

namespace brivo::media {
class Camera;
}

namespace brivo {

class OutgoingStream;
class Timer;

/// The profile editor ("ProfileView"): the local user's gender, country, city, marital status,
/// about-me text, year of birth and avatar (none, an uploaded picture, a predefined one or a
/// video recorded from the camera), his status and a predefined chat phrase.
class ProfileView : public brivo::SettingsScreen { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    /// 1 male, -1 female, 0 not given.
    Q_PROPERTY(int gender MEMBER m_gender NOTIFY formChanged)
    Q_PROPERTY(QString country MEMBER m_country NOTIFY formChanged)
    Q_PROPERTY(QString city MEMBER m_city NOTIFY formChanged)
    Q_PROPERTY(QString maritalStatus MEMBER m_maritalStatus NOTIFY formChanged)
    Q_PROPERTY(QString aboutMe MEMBER m_aboutMe NOTIFY formChanged)
    Q_PROPERTY(int yearBirth MEMBER m_yearBirth NOTIFY formChanged)
    /// The avatar option chosen: 0 none chosen, 1 no picture, 2 uploaded, 3 predefined, 4 video.
    Q_PROPERTY(int avatarKind READ avatarKind WRITE setAvatarKind NOTIFY formChanged)
    Q_PROPERTY(QString avatarFileName READ avatarFileName NOTIFY formChanged)
    Q_PROPERTY(QString preview READ preview NOTIFY formChanged)
    Q_PROPERTY(QStringList countries READ countries CONSTANT)
    Q_PROPERTY(QVariantList years READ years CONSTANT)
    Q_PROPERTY(QStringList maritalStatuses READ maritalStatuses CONSTANT)
    Q_PROPERTY(QStringList statuses READ statuses CONSTANT)
    Q_PROPERTY(QStringList phrases READ phrases CONSTANT)
    /// [{url, name}] of the web server's predefined avatars.
    Q_PROPERTY(QVariantList predefinedAvatars READ predefinedAvatars NOTIFY predefinedAvatarsChanged)
    Q_PROPERTY(int aboutMeLimit READ aboutMeLimit NOTIFY optionsChanged)
    Q_PROPERTY(bool recordingEnabled READ recordingEnabled NOTIFY optionsChanged)
    Q_PROPERTY(bool recording READ isRecording NOTIFY recordingChanged)
    Q_PROPERTY(bool recorded READ isRecorded NOTIFY recordingChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownTextChanged)
    /// Upload progress from 0 to 1; -1 when no upload runs.
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY uploadProgressChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY currentStateChanged)
public:
    /// Whole minutes, a colon and the remaining seconds, without leading zeros (65 reads 1:5).
    static QString countdownText(int seconds);
    /// Recording limit from the option: its integer value, 10 when that is 0 or not a number.
    static int recordingLimit(const QVariant& maxLen);
    /// The option keys read when the editor is first created.
    static QStringList optionKeys();

    explicit ProfileView(QObject* parent = nullptr);
    ~ProfileView() override;

    QString currentState() const { return m_state; }
    int avatarKind() const { return m_avatarKind; }
    void setAvatarKind(int kind);
    QString avatarFileName() const { return m_avatarFile; }
    QString preview() const { return m_preview; }
    QStringList countries() const;
    QVariantList years() const;
    QStringList maritalStatuses() const;
    QStringList statuses() const;
    QStringList phrases() const;
    QVariantList predefinedAvatars() const { return m_predefined; }
    int aboutMeLimit() const { return m_aboutMeLimit; }
    bool recordingEnabled() const { return m_recordingEnabled; }
    bool isRecording() const { return m_recording; }
    bool isRecorded() const { return m_recorded; }
    QString countdownText() const { return m_countdown; }
    double uploadProgress() const { return m_uploadProgress; }
    QString errorMessage() const { return m_error; }
    int limitSeconds() const { return m_limit; }

    /// First showing reads the options, then every showing loads the profile.
    Q_INVOKABLE void show();
    Q_INVOKABLE void loadProfile();
    /// Uploads a picture or video file to the path its name calls for.
    Q_INVOKABLE void uploadFile(const QString& pathOrUrl);
    Q_INVOKABLE void choosePredefined(int index);
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void save();
    Q_INVOKABLE void chooseStatus(const QString& status);
    Q_INVOKABLE void choosePhrase(const QString& phrase);
    Q_INVOKABLE void showError(const QString& message);
    Q_INVOKABLE void closeError();

signals:
    void currentStateChanged();
    void formChanged();
    void predefinedAvatarsChanged();
    void optionsChanged();
    void recordingChanged();
    void countdownTextChanged();
    void uploadProgressChanged();

private:
    void applyOptions(const QVariantMap& options);
    void applyProfile(const QVariant& result);
    void setCountdown(const QString& text);
    void finishRecording();
    QString videoAvatarAddress() const;

    QString m_state = QStringLiteral("normal");
    QString m_stateBeforeError;
    bool m_created = false;
    int m_gender = 0;
    QString m_country, m_city, m_maritalStatus, m_aboutMe;
    int m_yearBirth = 0;
    int m_avatarKind = 0;
    QString m_avatarFile, m_preview;
    QVariantList m_predefined;
    int m_aboutMeLimit = 0;
    bool m_recordingEnabled = false;
    int m_width = 0, m_height = 0, m_fps = 0, m_quality = 0, m_bandwidth = 0;
    bool m_autoQuality = false, m_autoBandwidth = false;
    int m_limit = 10;
    bool m_recording = false, m_recorded = false;
    int m_ticks = 0;
    QString m_countdown = QStringLiteral("00:00");
    double m_uploadProgress = -1;
    QString m_error;
    Timer* m_timer = nullptr;
    QPointer<OutgoingStream> m_stream;
    struct CameraMode {
        int width = 320, height = 240, fps = 30, bandwidth = 0, quality = 0;
    };
    QPointer<media::Camera> m_recordCamera; ///< lent to the recording, with its mode before
    CameraMode m_cameraBefore;
    QNetworkAccessManager* m_http;
};

} // namespace brivo
