#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct SpeexEchoState_;

namespace brivo::media {

/// The library's echo canceller, watched. Once converged, its filter adapts slowly (its step
/// follows how much of the echo it believes it already removes), so after the room or the delay
/// changes it takes seconds to catch up. When the echo it leaves grows back towards the
/// microphone's own level while the far end plays, fresh cancellers are trained beside it on the
/// same sound, at start-up speed, and the first to remove clearly more takes over. Near-end speech
/// also brings the output up to the microphone's level, but a fresh filter cannot beat a converged
/// one at it, so double talk never swaps them.
///
/// The filter spans a fixed tail from the played frame; a path that starts late (the device's
/// latency misjudged, a far wall) spends its first taps on silence and leaves the room's decay past
/// its end. So the fresh cancellers are fed the far end at several delays: one as played, others
/// later, each reaching that much further into the room. While they run the stage costs five
/// cancellers instead of one.
class EchoCanceller {
public:
    /// Far-end frames below this mean square (about -60 dBFS) count as silence: nothing to learn.
    static constexpr double kFarFloor = 32.0 * 32.0;
    /// A canceller that never worked gets fresh ones beside it once it has heard this many
    /// far-end frames.
    static constexpr int kSettleFrames = 100;
    /// Echo left within this of the microphone's level (dB) calls fresh cancellers...
    static constexpr double kDivergedDb = 6.0;
    /// ...at once when it was this far below (dB) since the last ones started.
    static constexpr double kConvergedDb = 12.0;
    /// A fresh one takes over when it leaves this much less (dB) over the last kCompareFrames
    /// far-end frames; the others run on (a better placed one may overtake it) until
    /// kMaxTrialFrames.
    static constexpr double kBetterDb = 3.0;
    static constexpr int kCompareFrames = 20;
    static constexpr int kMaxTrialFrames = 200;
    /// They are dropped sooner if after this many none is even level with the main (double talk,
    /// most likely); a main that never worked then waits kSettleFrames before the next ones.
    static constexpr int kGiveUpFrames = 100;
    /// A main that has not worked for this many far-end frames gets fresh ones beside it: it may
    /// be a canceller that learnt most of the room but is fed the far end after the echo starts.
    static constexpr int kStaleFrames = 300;
    /// How much later than played (as a share of the tail) each fresh canceller hears the far end:
    /// an echo starting anywhere within the tail is at most a quarter tail into one of them, which
    /// leaves that one the rest of its filter for the room.
    static constexpr std::array<double, 4> kTrialDelays{0.0, 0.25, 0.5, 0.75};

    EchoCanceller(int frameSize, int sampleRate, int tailSamples);
    ~EchoCanceller();
    EchoCanceller(const EchoCanceller&) = delete;
    EchoCanceller& operator=(const EchoCanceller&) = delete;

    /// One frame: `out` is `mic` less the echo of `far` (frameSize() samples each).
    void cancel(const int16_t* mic, const int16_t* far, int16_t* out);

    /// The canceller whose output is used (it changes on a take-over): the noise suppressor reads
    /// its leftover echo estimate.
    SpeexEchoState_* state() const { return m_main.state; }
    int frameSize() const { return m_frame; }

private:
    struct Lane {
        SpeexEchoState_* state = nullptr;
        int delay = 0;  // samples the far end is fed late by
        int frames = 0; // far-end frames heard
        bool running = false;
        double window[kCompareFrames] = {}; // output power of the last far-end frames
        std::vector<int16_t> out;
    };
    SpeexEchoState_* create() const;
    void startTrials();
    const int16_t* farAt(int delay) const;

    int m_frame, m_rate, m_tail;
    Lane m_main;
    std::array<Lane, kTrialDelays.size()> m_trials; // states kept between trials, reset at each start
    bool m_trialsRunning = false;
    int m_trialFrames = 0;
    int m_sinceWorked = 0;    // far-end frames since the main last worked (or trials last started)
    int m_restAfter = 0;      // a main that never worked waits for this many frames after dropped trials
    bool m_converged = false; // the main worked since the last trials started
    double m_micPower = 0, m_mainPower = 0; // smoothed over far-end frames
    std::vector<int16_t> m_history;         // the far end, newest frame last
};

} // namespace brivo::media
