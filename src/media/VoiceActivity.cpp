#include "media/VoiceActivity.h"

namespace brivo::media {

bool VoiceActivity::update(bool voice, int frameMs) {
    if (voice) {
        m_voiceMs += frameMs;
        m_quietMs = 0;
        if (m_voiceMs >= kOnsetMs)
            m_speaking = true;
    } else {
        m_voiceMs = 0;
        m_quietMs += frameMs;
        if (m_quietMs >= kHoldMs)
            m_speaking = false;
    }
    return m_speaking;
}

void VoiceActivity::reset() {
    m_speaking = false;
    m_voiceMs = m_quietMs = 0;
}

} // namespace brivo::media
