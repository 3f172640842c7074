#pragma once

namespace brivo::media {

/// Voice in a sound, as a speaking sign that does not flicker. A stretch counts as voice when it
/// stands out of the sound's own floor: the floor follows the quietest stretches at once and
/// creeps up slowly, so steady noise becomes floor and speech never does. The sign comes on after
/// kOnsetMs of voice in a row (a lone click does not count) and stays on until kHoldMs pass
/// without voice (the gaps between words do not end it).
class VoiceActivity {
public:
    static constexpr int kOnsetMs = 20;
    static constexpr int kHoldMs = 300;
    /// How far above the floor voice starts, and keeps going (dB); how fast the floor rises when
    /// the sound gets louder; the floor never counts as lower than kSilenceDbfs.
    static constexpr double kStartDb = 12.0;
    static constexpr double kContinueDb = 9.0;
    static constexpr double kFloorRiseDbPerSecond = 3.0;
    static constexpr double kSilenceDbfs = -70.0;

    /// RMS level (dBFS) of the next `ms` of sound; returns the speaking sign after it.
    bool update(double levelDbfs, int ms);
    /// `ms` without any sound at all (nothing arrived).
    bool quiet(int ms);
    bool speaking() const { return m_speaking; }
    /// The last stretch's own decision, before onset and hold.
    bool voice() const { return m_voice; }
    void reset();

    /// RMS level in dBFS of signed 16-bit samples (the floor of the scale for none).
    static double levelDbfs(const short* samples, long count, int stride = 1);

private:
    bool m_speaking = false;
    bool m_voice = false;
    int m_voiceMs = 0;
    int m_quietMs = 0;
    double m_floorDb = 0;
    bool m_floorKnown = false;
};

} // namespace brivo::media
