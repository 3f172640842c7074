#pragma once

#include "views/support/AudioLevels.h"
#include "views/support/VideoView.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace brivo {

class ServerEvent;

/// The room screen's media controls: the webcam and microphone switches, hands-free and
/// push-to-talk speaking, mute and unmute all, and the device settings panel with its levels,
/// stored in "tesk_chat" on save. The screen's states "camera" and "settings" are its own.
class ChatViewMediaControls : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool audioAvailable READ audioAvailable NOTIFY availabilityChanged)
    Q_PROPERTY(bool videoAvailable READ videoAvailable NOTIFY availabilityChanged)
    Q_PROPERTY(QString title READ title NOTIFY availabilityChanged)
    Q_PROPERTY(bool audioEnabled READ audioEnabled NOTIFY audioEnabledChanged)
    Q_PROPERTY(bool videoEnabled READ videoEnabled NOTIFY videoEnabledChanged)
    Q_PROPERTY(bool cameraOn READ cameraOn NOTIFY cameraOnChanged)
    Q_PROPERTY(bool voiceOn READ voiceOn NOTIFY voiceOnChanged)
    Q_PROPERTY(bool audioHandsfree READ audioHandsfree NOTIFY handsfreeChanged)
    Q_PROPERTY(bool talking READ talking NOTIFY talkingChanged)
    Q_PROPERTY(int speakerLevel READ speakerLevel WRITE setSpeakerLevel NOTIFY levelsChanged)
    Q_PROPERTY(int micLevel READ micLevel WRITE setMicLevel NOTIFY levelsChanged)
    Q_PROPERTY(QStringList availableCameras READ availableCameras NOTIFY availableDevicesChanged)
    Q_PROPERTY(QStringList availableMics READ availableMics NOTIFY availableDevicesChanged)
    Q_PROPERTY(int selectedCamIndex READ selectedCamIndex WRITE selectCamera NOTIFY devicesChanged)
    Q_PROPERTY(int selectedMicIndex READ selectedMicIndex WRITE selectMicrophone NOTIFY devicesChanged)
    Q_PROPERTY(brivo::VideoView* previewView READ previewView NOTIFY previewChanged)
    /// Levels, notices and the microphone's processing switches (stored with the rest on save).
    Q_PROPERTY(brivo::AudioLevels* audio READ audio CONSTANT)
    /// Mute all is on: the two mute buttons show it.
    Q_PROPERTY(bool allMuted READ allMuted NOTIFY allMutedChanged)
public:
    explicit ChatViewMediaControls(QObject* parent = nullptr);
    ~ChatViewMediaControls() override;

    QString state() const { return m_state; }
    bool audioAvailable() const { return m_audioAvailable; }
    bool videoAvailable() const { return m_videoAvailable; }
    QString title() const { return m_title; }
    bool audioEnabled() const { return m_audioEnabled; }
    bool videoEnabled() const { return m_videoEnabled; }
    bool cameraOn() const { return m_cameraOn; }
    bool voiceOn() const { return m_voiceOn; }
    bool allMuted() const;
    bool audioHandsfree() const { return m_handsfree; }
    bool talking() const { return m_talking; }
    int speakerLevel() const { return m_speakerLevel; }
    int micLevel() const { return m_micLevel; }
    QStringList availableCameras() const { return m_cameras; }
    QStringList availableMics() const { return m_mics; }
    int selectedCamIndex() const { return m_camIndex; }
    int selectedMicIndex() const { return m_micIndex; }
    VideoView* previewView() const { return m_preview; }
    AudioLevels* audio() const { return m_audio; }

    /// The webcam area was created: reads the "voice" and "video" options and subscribes.
    Q_INVOKABLE void createWebcamArea();
    Q_INVOKABLE void toggleCamera(bool on);
    Q_INVOKABLE void toggleVoice(bool on);
    Q_INVOKABLE void toggleHandsfree(bool on);
    /// The talk button: held down speaks, released stops.
    Q_INVOKABLE void talkPressed();
    Q_INVOKABLE void talkReleased();
    Q_INVOKABLE void muteAll();
    Q_INVOKABLE void unmuteAll();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void selectCamera(int index);
    Q_INVOKABLE void selectMicrophone(int index);
    void setSpeakerLevel(int level);
    void setMicLevel(int level);
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();
    /// The session ended: every switch off, the own camera's views closed, nothing held.
    void endSession();

signals:
    void stateChanged();
    void availabilityChanged();
    void audioEnabledChanged();
    void videoEnabledChanged();
    void cameraOnChanged();
    void voiceOnChanged();
    void handsfreeChanged();
    void talkingChanged();
    void levelsChanged();
    void devicesChanged();
    void previewChanged();
    void allMutedChanged();
    /// A device was plugged in or out.
    void availableDevicesChanged();

private:
    void setState(const QString& state);
    void setAudioEnabled(bool on);
    void setTalking(bool on);
    void showOwnCamera();
    /// After a reconnection: the switches that are on are announced again to the new session.
    void restoreAfterReturn();
    void dropPreview();
    void showCamera(VideoView* view);
    void onCameraChanged();
    void onDeviceListsChanged();
    void onBannedAudio(ServerEvent& e);
    void onBannedAudioExpired(ServerEvent& e);
    VideoView* makeCameraView(const QString& title);

    QString m_state = QStringLiteral("camera");
    bool m_audioAvailable = true;
    bool m_videoAvailable = true;
    QString m_title = QStringLiteral("My Webcam");
    bool m_audioEnabled = false;
    bool m_videoEnabled = false;
    bool m_cameraOn = false;
    bool m_voiceOn = false;
    bool m_handsfree = false;
    bool m_talking = false;
    bool m_areaCreated = false;
    bool m_returning = false; ///< the connection was lost since the last room entry
    int m_speakerLevel = 10;
    int m_micLevel = 5;
    QStringList m_cameras, m_mics;
    int m_camIndex = 0;
    int m_micIndex = 0;
    QPointer<VideoView> m_preview;
    AudioLevels* m_audio;
};

} // namespace brivo
