/*
 * Tracks a noise floor from successive sound levels and times how long the sound stands above it.
 * Voiced stretches build up in update() and the others in quiet(), each resetting the other's
 * count.
 */
#include "media/VoiceActivity.h"

#include <algorithm>
#include <cmath>

namespace brivo::media {

bool VoiceActivity::update(double db, int ms) {
    if (!m_floorKnown || db < m_floorDb) {
        m_floorDb = db;
        m_floorKnown = true;
    } else {
        m_floorDb += kFloorRiseDbPerSecond * ms / 1000.0;
    }
    const double above = db - std::max(m_floorDb, kSilenceDbfs);
    // m_voice still holds the previous decision here: 10 dB above the floor continues voice but
    // cannot start it.
    m_voice = above >= (m_voice ? kContinueDb : kStartDb);
    if (!m_voice)
        return quiet(ms);
    m_voiceMs += ms;
    m_quietMs = 0;
    if (m_voiceMs >= kOnsetMs)
        m_speaking = true;
    return m_speaking;
}

bool VoiceActivity::quiet(int ms) {
    m_voice = false;
    m_voiceMs = 0;
    m_quietMs += ms;
    if (m_quietMs >= kHoldMs)
        m_speaking = false;
    return m_speaking;
}

void VoiceActivity::reset() {
    m_speaking = m_voice = false;
    m_voiceMs = m_quietMs = 0;
    m_floorKnown = false;
}

double VoiceActivity::levelDbfs(const short* samples, long count, int stride) {
    if (count <= 0)
        return -120.0;
    double sum = 0;
    for (long i = 0; i < count; ++i) {
        const double s = samples[i * stride];
        sum += s * s;
    }
    // The 1e-12 keeps log10 away from zero, so all-zero samples give -120.
    return 10 * std::log10(sum / double(count) / (32768.0 * 32768.0) + 1e-12);
}

} // namespace brivo::media
