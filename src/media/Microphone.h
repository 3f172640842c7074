#pragma once

#include "media/MediaCodecs.h"

#include "media/CaptureDevice.h"
#include "media/MicrophoneProcessing.h"

#include <QVector>
#include <atomic>
#include <cstdint>
#include <memory>

namespace brivo::media {

class MicrophoneSource;

/// One microphone as the publishers see it: a device (or the test tone), the codec its sound is sent
/// with, and its volume, applied as gain before encoding (0.5 leaves the sound as it is, 1.0 doubles
/// it). Lives on the GUI thread; capture runs on its own thread while a user holds it.
class Microphone : public CaptureDevice {
    Q_OBJECT
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(brivo::media::MicrophoneProcessing* processing READ processing CONSTANT)
public:
    static constexpr double kDefaultVolume = 0.5;

    Microphone(int index, QString name, QByteArray deviceId, std::unique_ptr<MicrophoneSource> source,
               QObject* parent = nullptr);
    ~Microphone() override;

    /// Codec and its setting: Speex quality 0..10, or the Nellymoser rate in Hz.
    void setCodec(AudioCodec codec, int rate, int quality);
    AudioCodec codec() const { return m_codec; }
    int rate() const { return m_rate; }
    int encodeQuality() const { return m_quality; }
    /// Capture rate: what the codec takes.
    int sampleRate() const;

    double volume() const { return m_volume.load(); }
    void setVolume(double volume);
    /// Input level under which the microphone counts as silent (0: always active), and local loop-back.
    void setSilenceLevel(int level) { m_silenceLevel = qBound(0, level, 100); }
    int silenceLevel() const { return m_silenceLevel; }
    void setLoopBack(bool on) { m_loopBack = on; }
    bool loopBack() const { return m_loopBack; }
    /// Echo cancellation, noise suppression, gain and voice activity between capture and the
    /// encoders, with the input level and the speaking sign.
    MicrophoneProcessing* processing() { return &m_processing; }
    const MicrophoneProcessing* processing() const { return &m_processing; }

signals:
    /// Emitted on the capture thread, gain and processing applied: connect queued or to something
    /// thread-safe.
    void samplesCaptured(const QVector<int16_t>& samples, qint64 captureMs, int sampleRate);
    void settingsChanged();
    void volumeChanged();

private:
    std::function<void(CaptureSource*)> starter() const override;
    void captureStopped() override { m_processing.captureStopped(); }
    void onSamples(QVector<int16_t> samples, qint64 captureMs, int sampleRate);

    MicrophoneProcessing m_processing;
    AudioCodec m_codec = AudioCodec::Speex;
    int m_rate = 16000;
    int m_quality = 8;
    std::atomic<double> m_volume{kDefaultVolume};
    int m_silenceLevel = 10;
    bool m_loopBack = false;
};

} // namespace brivo::media
