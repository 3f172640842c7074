#pragma once

namespace brivo::media {

/// Turns per-frame voice decisions into a speaking sign that does not flicker: it comes on after
/// kOnsetMs of voice in a row (a lone click does not count) and stays on until kHoldMs pass
/// without voice (the gaps between words do not end it).
class VoiceActivity {
public:
    static constexpr int kOnsetMs = 20;
    static constexpr int kHoldMs = 300;

    /// One frame of `frameMs`; returns whether the user counts as speaking after it.
    bool update(bool voice, int frameMs);
    bool speaking() const { return m_speaking; }
    void reset();

private:
    bool m_speaking = false;
    int m_voiceMs = 0;
    int m_quietMs = 0;
};

} // namespace brivo::media
