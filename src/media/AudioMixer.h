#pragma once

#include "media/PcmAudio.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace brivo::media {

class EchoReference;
class MixerStream;

/// A continuous sound, such as an incoming stream, that the mixer pulls while it is added.
class MixerSource {
public:
    virtual ~MixerSource() = default;
    /// Adds the next `frames` frames (interleaved, output format) into the accumulator.
    virtual void mixInto(int32_t* accumulator, qint64 frames) = 0;
};

/// Mixes any number of overlapping sounds into one output at one global volume.
/// With Output::Device it feeds the default audio output (silently dropping sounds when there is none);
/// with Output::Manual nothing is played and the owner pulls samples through mixInto().
class AudioMixer : public QObject {
    Q_OBJECT
public:
    enum class Output { Device, Manual };

    explicit AudioMixer(Output output = Output::Device, QObject* parent = nullptr);
    ~AudioMixer() override;

    /// The mixer that feeds the device, on the application's thread; on any other thread that
    /// thread's own manual mixer, which its owner pulls.
    static AudioMixer* instance();

    /// Starts a clip from its beginning; overlapping clips and repeats each get their own voice.
    /// Returns the voice id, or 0 when the clip is empty.
    int play(const PcmBufferPtr& clip, const QString& name);

    /// Adds a continuous source (the caller keeps ownership and removes it before destroying it).
    void addSource(MixerSource* source);
    void removeSource(MixerSource* source);
    int sourceCount() const { return int(m_sources.size()); }

    /// Global output volume, 0.0 to 1.0.
    void setVolume(qreal volume);
    qreal volume() const { return m_volume; }

    /// Voices still playing.
    int activeVoiceCount() const { return int(m_voices.size()); }
    /// Names of every clip started, in order (for diagnostics and tests).
    QStringList startedLog() const { return m_started; }
    /// True when a sound device is being fed.
    bool hasDevice() const;
    /// A device was looked for and there is none (or it failed): nothing can be heard.
    bool outputMissing() const { return m_output == Output::Device && m_deviceTried && !hasDevice(); }
    /// Opens the output device now rather than with the first sound.
    void openDevice() {
        if (m_output == Output::Device)
            ensureDevice();
    }

    /// Writes the next `frames` frames of the mix (silence when idle) and advances every voice.
    /// `playoutDelayMs`: how long until the first of them reaches the speaker.
    void mixInto(int16_t* out, qint64 frames, qint64 playoutDelayMs = 0);

    /// Everything mixed, as it reaches the speaker, for the microphones' echo cancellers.
    std::shared_ptr<EchoReference> echoReference() const { return m_echo; }
    /// Peak of the output over the last pull, 0 to 1 on the same dB scale as the microphone meter.
    double outputLevel() const { return m_outputLevel; }

signals:
    void soundStarted(const QString& name);
    /// The output device could not be opened or went away: sounds are silent from now on.
    void outputMissingChanged();
    void activeVoiceCountChanged(int count);

private:
    struct Voice {
        int id;
        PcmBufferPtr clip;
        qint64 position; // in frames
    };

    void ensureDevice();
    void dropVoices();

    Output m_output;
    qreal m_volume = 1.0;
    int m_nextId = 1;
    std::vector<Voice> m_voices;
    std::vector<MixerSource*> m_sources;
    QStringList m_started;
    std::vector<int32_t> m_accumulator;
    std::shared_ptr<EchoReference> m_echo;
    double m_outputLevel = 0;
    bool m_deviceTried = false;
    bool m_deviceBroken = false;
    struct Device;
    std::unique_ptr<Device> m_device;
};

} // namespace brivo::media
