/*
 * Runs captured sound through an AudioProcessor and measures its level, silence and speech.
 * Setters store what they change and raise m_generation; process(), on the capture thread, notices
 * the new number and updates its processor before the next chunk. Measurements go back as queued
 * calls to publish(), which emits signals only for values that changed. The peak, the sample
 * counts and the processor belong to the capture thread, so other threads ask for a meter restart
 * through a flag.
 */
#include "media/MicrophoneProcessing.h"

#include "media/AudioProcessor.h"
#include "media/EchoReference.h"
#include "support/QueuedCall.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brivo::media {

MicrophoneProcessing::MicrophoneProcessing(QObject* parent)
    : QObject(parent) {}

MicrophoneProcessing::~MicrophoneProcessing() = default;

AudioProcessingSettings MicrophoneProcessing::settings() const {
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

void MicrophoneProcessing::setSettings(const AudioProcessingSettings& settings) {
    {
        QMutexLocker lock(&m_mutex);
        if (settings == m_settings)
            return;
        m_settings = settings;
    }
    // Raised after the settings are stored, so a capture thread that sees the new number also
    // finds the new settings.
    ++m_generation;
    emit settingsChanged();
}

void MicrophoneProcessing::setEchoCancellation(bool on) {
    // Each switch copies the current settings, changes one field and leaves the comparison and the
    // signal to setSettings().
    AudioProcessingSettings s = settings();
    s.echoCancellation = on;
    setSettings(s);
}

void MicrophoneProcessing::setNoiseSuppression(bool on) {
    AudioProcessingSettings s = settings();
    s.noiseSuppression = on;
    setSettings(s);
}

void MicrophoneProcessing::setAutomaticGain(bool on) {
    AudioProcessingSettings s = settings();
    s.automaticGain = on;
    setSettings(s);
}

void MicrophoneProcessing::setVoiceActivity(bool on) {
    AudioProcessingSettings s = settings();
    s.voiceActivity = on;
    setSettings(s);
}

void MicrophoneProcessing::setEchoReference(std::shared_ptr<EchoReference> reference) {
    {
        QMutexLocker lock(&m_mutex);
        if (reference == m_reference)
            return;
        m_reference = std::move(reference);
    }
    ++m_generation;
}

void MicrophoneProcessing::setTestSignal(bool on) {
    if (m_testSignal.exchange(on) != on)
        ++m_generation;
}

void MicrophoneProcessing::process(QVector<int16_t>& samples, qint64& captureMs, int sampleRate) {
    if (m_restartMeters.exchange(false)) {
        m_peak = 0;
        m_meterSamples = m_quietSamples = 0;
    }
    // The meters read the input as the user set it, before the processing may quieten it.
    for (int16_t s : samples)
        m_peak = std::max(m_peak, std::abs(int(s)));
    bool quiet = true;
    for (int16_t s : samples)
        if (std::abs(int(s)) > kSilentSample) {
            quiet = false;
            break;
        }
    // Counts an unbroken run of quiet input; a single louder sample starts it again from zero.
    m_quietSamples = quiet ? m_quietSamples + samples.size() : 0;

    // Loaded before the settings are copied. A change landing in between is then copied under the
    // old number and merely applied once more with the next chunk; loading afterwards could miss
    // it.
    const int generation = m_generation.load();
    if (!m_processor || m_processor->sampleRate() != sampleRate || generation != m_processorGeneration) {
        AudioProcessingSettings s;
        std::shared_ptr<EchoReference> reference;
        {
            QMutexLocker lock(&m_mutex);
            s = m_settings;
            reference = m_reference;
        }
        // These three would alter a test signal. Voice activity stays as the user set it.
        if (m_testSignal.load())
            s.echoCancellation = s.noiseSuppression = s.automaticGain = false;
        // At an unchanged rate the processor is kept and only its settings are replaced; another
        // rate needs a new one.
        if (m_processor && m_processor->sampleRate() == sampleRate) {
            m_processor->setSettings(s);
        } else {
            m_processor = std::make_unique<AudioProcessor>(sampleRate, s);
        }
        m_processor->setEchoReference(s.echoCancellation ? reference : nullptr);
        m_processorGeneration = generation;
    }
    if (m_processor->settings().any())
        m_processor->process(samples, captureMs);
    // Muting comes after the meters and the processor have had the real input, so the level still
    // moves while muted, but speaking is reported as false.
    const bool muted = m_muted.load();
    if (muted)
        std::fill(samples.begin(), samples.end(), int16_t(0)); // the stream runs on, silent

    m_meterSamples += samples.size();
    // Compares durations without dividing: 320 samples at 16000 Hz make 320000 on the left, just
    // what 20 ms makes on the right.
    if (m_meterSamples * 1000 >= qint64(kMeterMs) * sampleRate) {
        // The peak is taken as at least 1, because the logarithm of 0 is minus infinity. A peak of
        // 32768 gives 0 dB and level 1, 16384 about -6 dB, and a peak at kMeterFloorDb gives level
        // 0.
        const double db = 20 * std::log10(std::max(m_peak, 1) / 32768.0);
        const double level = std::clamp(1.0 - db / kMeterFloorDb, 0.0, 1.0);
        const bool speaking = !muted && m_processor->settings().voiceActivity && m_processor->speaking();
        const bool silent = m_quietSamples * 1000 >= qint64(kSilentMs) * sampleRate;
        m_peak = 0;
        m_meterSamples = 0;
        // Posted to this object: dropped with it if it goes first.
        queuedCall(this, [this, level, speaking, silent] { publish(level, speaking, silent); });
    }
}

void MicrophoneProcessing::setMuted(bool on) {
    if (m_muted.exchange(on) != on)
        emit mutedChanged();
}

void MicrophoneProcessing::captureStopped() {
    // The counters may be in use on the capture thread, so they are not reset here: the next
    // process() call does it. The published values go to rest at once, as no further chunk would
    // do that.
    m_restartMeters = true;
    publish(0, false, false);
}

void MicrophoneProcessing::publish(double level, bool speaking, bool silent) {
    if (level != m_level) {
        m_level = level;
        emit levelChanged();
    }
    if (speaking != m_speaking) {
        m_speaking = speaking;
        emit speakingChanged();
    }
    if (silent != m_silent) {
        m_silent = silent;
        emit silentChanged();
    }
}

} // namespace brivo::media
