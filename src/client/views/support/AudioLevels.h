#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace brivo::media {
class AudioMixer;
class MicrophoneProcessing;
} // namespace brivo::media

namespace brivo {

/// What the screens show of the local sound: the microphone's level and whether it gives only
/// silence, the output's level and whether there is an output at all, the local user's speaking
/// sign, and the microphone's processing switches. It follows the current microphone; levels are
/// read while some screen shows them (`active`).
class AudioLevels : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(double micLevel READ micLevel NOTIFY levelsChanged)
    Q_PROPERTY(double outputLevel READ outputLevel NOTIFY levelsChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)
    Q_PROPERTY(bool micSilent READ micSilent NOTIFY noticeChanged)
    Q_PROPERTY(bool outputMissing READ outputMissing NOTIFY noticeChanged)
    /// A sentence for the user when something keeps him from being heard or from hearing; empty otherwise.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool echoCancellation READ echoCancellation WRITE setEchoCancellation NOTIFY processingChanged)
    Q_PROPERTY(bool noiseSuppression READ noiseSuppression WRITE setNoiseSuppression NOTIFY processingChanged)
    Q_PROPERTY(bool automaticGain READ automaticGain WRITE setAutomaticGain NOTIFY processingChanged)
    Q_PROPERTY(bool voiceActivity READ voiceActivity WRITE setVoiceActivity NOTIFY processingChanged)
public:
    static constexpr int kPollMs = 100;

    /// `mixer`: the output to watch (the application's when none is given).
    explicit AudioLevels(media::AudioMixer* mixer = nullptr, QObject* parent = nullptr);
    ~AudioLevels() override;

    bool active() const { return m_poll.isActive(); }
    void setActive(bool on);
    double micLevel() const;
    double outputLevel() const { return m_outputLevel; }
    bool speaking() const;
    bool micSilent() const;
    bool outputMissing() const;
    QString notice() const;

    bool echoCancellation() const;
    bool noiseSuppression() const;
    bool automaticGain() const;
    bool voiceActivity() const;
    void setEchoCancellation(bool on);
    void setNoiseSuppression(bool on);
    void setAutomaticGain(bool on);
    void setVoiceActivity(bool on);

    /// Reads the output's level now (the poll does it while active).
    void poll();

signals:
    void activeChanged();
    void levelsChanged();
    void speakingChanged();
    void noticeChanged();
    void processingChanged();

private:
    void follow();
    media::MicrophoneProcessing* processing() const;

    QPointer<media::AudioMixer> m_mixer;
    QPointer<media::MicrophoneProcessing> m_processing;
    QTimer m_poll;
    double m_outputLevel = 0;
};

} // namespace brivo
