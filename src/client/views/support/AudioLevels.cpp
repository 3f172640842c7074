/*
 * Gathers the microphone's level and state and the mixer's output level for display. Microphone
 * values are read straight from the current MicrophoneProcessing, whose signals are passed on,
 * while the output level is polled and cached. follow() moves the connections whenever the current
 * microphone's processing changes. With no microphone the levels read 0 and the flags false.
 */
#include "views/support/AudioLevels.h"

#include "chat/client/managers/MicrophoneManager.h"
#include "media/AudioMixer.h"
#include "media/Microphone.h"
#include "media/MicrophoneProcessing.h"

namespace brivo {

AudioLevels::AudioLevels(media::AudioMixer* mixer, QObject* parent)
    : QObject(parent)
    , m_mixer(mixer ? mixer : media::AudioMixer::instance()) {
    // Sets the interval only; polling starts with setActive(true).
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &AudioLevels::poll);
    connect(MicrophoneManager::getInstance(), &MicrophoneManager::microphoneChanged, this,
            &AudioLevels::follow);
    if (m_mixer)
        connect(m_mixer, &media::AudioMixer::outputMissingChanged, this, &AudioLevels::noticeChanged);
    // A microphone may already exist, and no change signal would come for it.
    follow();
}

AudioLevels::~AudioLevels() = default;

void AudioLevels::follow() {
    media::Microphone* mic = MicrophoneManager::getInstance()->currentMicrophone();
    media::MicrophoneProcessing* p = mic ? mic->processing() : nullptr;
    // poll() calls this on every tick, so an unchanged source must cost nothing and signal
    // nothing.
    if (p == m_processing)
        return;
    // Without this the former microphone would go on triggering updates here.
    if (m_processing)
        disconnect(m_processing, nullptr, this, nullptr);
    m_processing = p;
    if (p) {
        connect(p, &media::MicrophoneProcessing::levelChanged, this, &AudioLevels::levelsChanged);
        connect(p, &media::MicrophoneProcessing::speakingChanged, this, &AudioLevels::speakingChanged);
        connect(p, &media::MicrophoneProcessing::silentChanged, this, &AudioLevels::noticeChanged);
        connect(p, &media::MicrophoneProcessing::settingsChanged, this, &AudioLevels::processingChanged);
    }
    // The new source may differ in every value, and without a microphone they all fall back, so
    // everything is announced.
    emit levelsChanged();
    emit speakingChanged();
    emit noticeChanged();
    emit processingChanged();
}

media::MicrophoneProcessing* AudioLevels::processing() const {
    return m_processing;
}

void AudioLevels::setActive(bool on) {
    if (on == active())
        return;
    if (on) {
        // Whether there is an output to hear is known once it was looked for.
        if (m_mixer)
            m_mixer->openDevice();
        m_poll.start();
        // Gives the first reading at once instead of after one interval.
        poll();
    } else {
        m_poll.stop();
        // No further poll will lower the cached level, so the output meter is set to zero here.
        m_outputLevel = 0;
        emit levelsChanged();
    }
    emit activeChanged();
}

void AudioLevels::poll() {
    follow(); // the microphone is made on first use, and nothing announces that
    const double level = m_mixer ? m_mixer->outputLevel() : 0;
    // Signals only on a change, so steady silence causes no updates.
    if (level != m_outputLevel) {
        m_outputLevel = level;
        emit levelsChanged();
    }
}

double AudioLevels::micLevel() const {
    return m_processing ? m_processing->level() : 0;
}

bool AudioLevels::speaking() const {
    return m_processing && m_processing->speaking();
}

bool AudioLevels::micSilent() const {
    return m_processing && m_processing->silent();
}

bool AudioLevels::outputMissing() const {
    return m_mixer && m_mixer->outputMissing();
}

QString AudioLevels::notice() const {
    // A missing output comes first: if the microphone is silent as well, its notice appears only
    // once an output is found.
    if (outputMissing())
        return tr("No sound output device: you will not hear the others. Connect speakers or a headset.");
    if (micSilent())
        return tr("Your microphone sends only silence: check that it is plugged in and not muted.");
    return {};
}

bool AudioLevels::echoCancellation() const {
    return m_processing && m_processing->echoCancellation();
}
bool AudioLevels::noiseSuppression() const {
    return m_processing && m_processing->noiseSuppression();
}
bool AudioLevels::automaticGain() const {
    return m_processing && m_processing->automaticGain();
}
bool AudioLevels::voiceActivity() const {
    return m_processing && m_processing->voiceActivity();
}

// Without a microphone the call has no effect, since the switches are held by its processing and
// not here. The same goes for the three setters below.
void AudioLevels::setEchoCancellation(bool on) {
    if (m_processing)
        m_processing->setEchoCancellation(on);
}
void AudioLevels::setNoiseSuppression(bool on) {
    if (m_processing)
        m_processing->setNoiseSuppression(on);
}
void AudioLevels::setAutomaticGain(bool on) {
    if (m_processing)
        m_processing->setAutomaticGain(on);
}
void AudioLevels::setVoiceActivity(bool on) {
    if (m_processing)
        m_processing->setVoiceActivity(on);
}

} // namespace brivo
