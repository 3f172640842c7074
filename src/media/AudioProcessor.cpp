#include "media/AudioProcessor.h"

#include "media/EchoCanceller.h"
#include "media/EchoReference.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brivo::media {

AudioProcessor::AudioProcessor(int sampleRate, const AudioProcessingSettings& settings)
    : m_rate(sampleRate > 0 ? sampleRate : 16000)
    , m_frame(std::max(1, audioframes::samplesPerFrame(m_rate)))
    , m_settings(settings) {
    m_far.fill(0, m_frame);
    m_out.fill(0, m_frame);
    // Bilinear transform of the analogue prototype, Q = 1/sqrt(2).
    const double w = std::tan(M_PI * kHighPassHz / m_rate);
    const double q = M_SQRT1_2;
    const double norm = 1 / (1 + w / q + w * w);
    m_highPass.b0 = norm;
    m_highPass.b1 = -2 * norm;
    m_highPass.b2 = norm;
    m_highPass.a1 = 2 * (w * w - 1) * norm;
    m_highPass.a2 = (1 - w / q + w * w) * norm;
    rebuild();
}

void AudioProcessor::highPass(int16_t* mic) {
    Biquad& f = m_highPass;
    for (int i = 0; i < m_frame; ++i) {
        const double x = mic[i];
        const double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
        f.x2 = f.x1;
        f.x1 = x;
        f.y2 = f.y1;
        f.y1 = y;
        mic[i] = int16_t(std::clamp(std::lround(y), -32768L, 32767L));
    }
}

AudioProcessor::~AudioProcessor() {
    if (m_pre)
        speex_preprocess_state_destroy(m_pre);
}

void AudioProcessor::setSettings(const AudioProcessingSettings& settings) {
    if (settings == m_settings)
        return;
    m_settings = settings;
    rebuild();
}

void AudioProcessor::setEchoReference(std::shared_ptr<EchoReference> reference) {
    m_reference = std::move(reference);
    if (m_reference) {
        m_reference->setSampleRate(m_rate);
        m_reference->resetReader();
    }
}

void AudioProcessor::rebuild() {
    if (m_pre)
        speex_preprocess_state_destroy(m_pre);
    m_pre = nullptr;
    m_linkedEcho = nullptr;
    m_echo.reset();
    m_activity.reset();
    if (m_settings.echoCancellation)
        m_echo = std::make_unique<EchoCanceller>(m_frame, m_rate, m_rate * audioframes::kEchoTailMs / 1000);
    if (!m_settings.noiseSuppression && !m_settings.automaticGain && !m_echo)
        return; // voice activity alone needs none of the library's spectral work
    m_pre = speex_preprocess_state_init(m_frame, m_rate);
    // The canceller's leftover echo is suppressed by the same spectral gain as noise: with noise
    // suppression off that gain still runs, only it leaves the noise alone.
    spx_int32_t on = m_settings.noiseSuppression || m_echo ? 1 : 0;
    speex_preprocess_ctl(m_pre, SPEEX_PREPROCESS_SET_DENOISE, &on);
    spx_int32_t suppress = m_settings.noiseSuppression ? kNoiseSuppressDb : 0;
    speex_preprocess_ctl(m_pre, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
    on = m_settings.automaticGain ? 1 : 0;
    speex_preprocess_ctl(m_pre, SPEEX_PREPROCESS_SET_AGC, &on);
    // The library's loudness is a weighted spectral measure, not RMS: on speech it reads
    // kLoudnessOverRmsDb above the RMS of the voiced frames (measured on both test voices).
    float level = float(32768.0 * std::pow(10.0, (kTargetLevelDbfs + kLoudnessOverRmsDb) / 20.0));
    speex_preprocess_ctl(m_pre, SPEEX_PREPROCESS_SET_AGC_LEVEL, &level);
}

void AudioProcessor::processFrame(int16_t* mic, const int16_t* far) {
    if (m_echo) {
        if (!far) {
            std::fill(m_far.begin(), m_far.end(), int16_t(0));
            far = m_far.constData();
        }
        m_echo->cancel(mic, far, m_out.data());
        std::memcpy(mic, m_out.constData(), sizeof(int16_t) * size_t(m_frame));
        if (m_pre && m_linkedEcho != m_echo->state()) {
            m_linkedEcho = m_echo->state();
            speex_preprocess_ctl(m_pre, SPEEX_PREPROCESS_SET_ECHO_STATE, m_linkedEcho);
        }
    }
    if (m_settings.noiseSuppression)
        highPass(mic);
    if (m_pre)
        speex_preprocess_run(m_pre, mic);
    // Voice is judged after the noise and the echo are gone, so neither rings the user. (The
    // library's own speech probability lingers for a second after the talker stops: too long
    // for a speaking ring.)
    if (m_settings.voiceActivity)
        m_activity.update(VoiceActivity::levelDbfs(mic, m_frame), audioframes::kProcessingFrameMs);
}

void AudioProcessor::process(QVector<int16_t>& samples, qint64& captureMs) {
    if (m_pending.isEmpty())
        m_pendingMs = captureMs;
    m_pending += samples;
    const qsizetype whole = m_pending.size() / m_frame * m_frame;
    samples = m_pending.first(whole);
    m_pending.remove(0, whole);
    captureMs = m_pendingMs;
    for (qsizetype at = 0; at < whole; at += m_frame) {
        const qint64 frameMs = captureMs + at * 1000 / m_rate;
        const bool played = m_echo && m_reference && m_reference->read(m_far.data(), m_frame, frameMs);
        processFrame(samples.data() + at, played ? m_far.constData() : nullptr);
    }
    m_pendingMs = captureMs + whole * 1000 / m_rate;
}

} // namespace brivo::media
