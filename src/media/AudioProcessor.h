#pragma once

#include "media/AudioProcessing.h"
#include "media/VoiceActivity.h"

#include <QVector>
#include <cstdint>
#include <memory>

struct SpeexEchoState_;
struct SpeexPreprocessState_;

namespace brivo::media {

class EchoCanceller;
class EchoReference;

/// The microphone's processing between capture and encoder, on the capture thread: echo
/// cancellation against what the speakers played, then noise suppression, automatic gain and
/// voice activity (the canceller's leftover echo is suppressed there too). Works on 10 ms frames
/// at the capture rate; samples short of a whole frame wait for the next call.
class AudioProcessor {
public:
    /// Active speech level that automatic gain aims at (RMS over voiced frames, dBFS).
    static constexpr double kTargetLevelDbfs = -20.0;
    /// Deepest cut of noise suppression, dB.
    static constexpr int kNoiseSuppressDb = -30;
    static constexpr double kLoudnessOverRmsDb = 13.0;

    AudioProcessor(int sampleRate, const AudioProcessingSettings& settings);
    ~AudioProcessor();
    AudioProcessor(const AudioProcessor&) = delete;
    AudioProcessor& operator=(const AudioProcessor&) = delete;

    int sampleRate() const { return m_rate; }
    int frameSize() const { return m_frame; }
    AudioProcessingSettings settings() const { return m_settings; }
    /// Switches stages; a stage switched on again starts from scratch.
    void setSettings(const AudioProcessingSettings& settings);

    /// Where the far end comes from; none: nothing is played here (the canceller stands idle).
    void setEchoReference(std::shared_ptr<EchoReference> reference);

    /// Processes what whole frames `samples` completes, in place: on return `samples` holds the
    /// processed sound and `captureMs` the capture time of its first sample (what waits for a
    /// whole frame comes out with the next call).
    void process(QVector<int16_t>& samples, qint64& captureMs);

    /// One frame of frameSize() samples in place, against the far end `far` (frameSize() samples
    /// played while it was captured; null: silence). Tests and benchmarks feed it directly.
    void processFrame(int16_t* mic, const int16_t* far);

    /// After the last frame: the held speaking sign.
    bool speaking() const { return m_activity.speaking(); }

private:
    void rebuild();
    void highPass(int16_t* mic);

    /// Second-order Butterworth high-pass: rumble, wind and the hum's fundamental carry no speech.
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    static constexpr double kHighPassHz = 100.0;

    int m_rate;
    int m_frame;
    AudioProcessingSettings m_settings;
    std::unique_ptr<EchoCanceller> m_echo;
    SpeexEchoState_* m_linkedEcho = nullptr; // the canceller the suppressor reads
    SpeexPreprocessState_* m_pre = nullptr;
    std::shared_ptr<EchoReference> m_reference;
    QVector<int16_t> m_pending; // samples short of a frame
    qint64 m_pendingMs = 0;     // capture time of m_pending's first sample
    QVector<int16_t> m_far, m_out;
    VoiceActivity m_activity;
    Biquad m_highPass;
};

} // namespace brivo::media
