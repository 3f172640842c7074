#pragma once

#include "media/AudioProcessing.h"

#include <QMutex>
#include <QObject>
#include <QVector>
#include <atomic>
#include <cstdint>
#include <memory>

namespace brivo::media {

class AudioProcessor;
class EchoReference;

/// The processing stage of one microphone and what it tells the screens: which stages run, the
/// input level, whether the user is speaking and whether the device gives nothing but silence.
/// Lives on the GUI thread; process() runs on the capture thread, and what it finds comes back
/// through the event loop.
class MicrophoneProcessing : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool echoCancellation READ echoCancellation WRITE setEchoCancellation NOTIFY settingsChanged)
    Q_PROPERTY(bool noiseSuppression READ noiseSuppression WRITE setNoiseSuppression NOTIFY settingsChanged)
    Q_PROPERTY(bool automaticGain READ automaticGain WRITE setAutomaticGain NOTIFY settingsChanged)
    Q_PROPERTY(bool voiceActivity READ voiceActivity WRITE setVoiceActivity NOTIFY settingsChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)
    Q_PROPERTY(bool silent READ silent NOTIFY silentChanged)
    /// Sends silence while set; the level still shows what the microphone hears.
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
public:
    /// Input level shown between this and full scale.
    static constexpr double kMeterFloorDb = -60.0;
    /// Capture this long with no sample above kSilentSample counts as a silent device.
    static constexpr int kSilentMs = 2000;
    static constexpr int kSilentSample = 2;
    static constexpr int kMeterMs = 50;

    explicit MicrophoneProcessing(QObject* parent = nullptr);
    ~MicrophoneProcessing() override;

    AudioProcessingSettings settings() const;
    void setSettings(const AudioProcessingSettings& settings);
    bool echoCancellation() const { return settings().echoCancellation; }
    bool noiseSuppression() const { return settings().noiseSuppression; }
    bool automaticGain() const { return settings().automaticGain; }
    bool voiceActivity() const { return settings().voiceActivity; }
    void setEchoCancellation(bool on);
    void setNoiseSuppression(bool on);
    void setAutomaticGain(bool on);
    void setVoiceActivity(bool on);

    /// What the speakers play; none leaves the canceller idle.
    void setEchoReference(std::shared_ptr<EchoReference> reference);
    /// A test signal (the synthetic "Test tone") rather than a room's sound: there is no echo, noise
    /// or level to mend, and a steady tone is what a noise suppressor removes or a canceller takes
    /// for a partner playing the same tone. It goes out as it is; the meters and the voice sign
    /// still read it. The switches keep their values for the next real microphone.
    void setTestSignal(bool on);
    bool isTestSignal() const { return m_testSignal.load(); }

    /// 0 to 1: the recent input's peak on a dB scale from kMeterFloorDb.
    double level() const { return m_level; }
    bool speaking() const { return m_speaking; }
    bool silent() const { return m_silent; }
    bool muted() const { return m_muted.load(); }
    void setMuted(bool on);

    /// Capture thread: processes `samples` (captured from `captureMs` at `sampleRate`) in place.
    void process(QVector<int16_t>& samples, qint64& captureMs, int sampleRate);
    /// Capture stopped: the meters fall and the speaking sign goes. The canceller keeps what it
    /// learnt of the room, so a push-to-talk press starts with the echo already cancelled.
    void captureStopped();

signals:
    void settingsChanged();
    void levelChanged();
    void speakingChanged();
    void silentChanged();
    void mutedChanged();

private:
    void publish(double level, bool speaking, bool silent);

    std::atomic<bool> m_testSignal{false};
    mutable QMutex m_mutex; // settings and reference, read by the capture thread
    // A bare device sends what it captures; the client switches the stages on as the user wants.
    AudioProcessingSettings m_settings{false, false, false, false};
    std::shared_ptr<EchoReference> m_reference;
    std::atomic<int> m_generation{0};
    std::atomic<bool> m_restartMeters{false};
    std::atomic<bool> m_muted{false};

    // Capture thread only.
    std::unique_ptr<AudioProcessor> m_processor;
    int m_processorGeneration = -1;
    int m_peak = 0;
    qint64 m_meterSamples = 0, m_quietSamples = 0;

    // GUI thread.
    double m_level = 0;
    bool m_speaking = false;
    bool m_silent = false;
};

} // namespace brivo::media
