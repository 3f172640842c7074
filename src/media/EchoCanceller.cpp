#include "media/EchoCanceller.h"

#include <speex/speex_echo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brivo::media {

namespace {

double meanSquare(const int16_t* x, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += double(x[i]) * x[i];
    return sum / n;
}

double sum(const double* x, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += x[i];
    return s;
}

double fromDb(double db) {
    return std::pow(10.0, db / 10);
}

} // namespace

EchoCanceller::EchoCanceller(int frameSize, int sampleRate, int tailSamples)
    : m_frame(frameSize)
    , m_rate(sampleRate)
    , m_tail(tailSamples) {
    m_main.state = create();
    m_main.out.resize(size_t(m_frame));
    int longest = 0;
    for (size_t i = 0; i < m_trials.size(); ++i) {
        m_trials[i].state = create();
        m_trials[i].out.resize(size_t(m_frame));
        longest = std::max(longest, int(kTrialDelays[i] * m_tail));
    }
    m_history.resize(size_t(longest + m_frame));
}

EchoCanceller::~EchoCanceller() {
    speex_echo_state_destroy(m_main.state);
    for (Lane& lane : m_trials)
        speex_echo_state_destroy(lane.state);
}

SpeexEchoState_* EchoCanceller::create() const {
    SpeexEchoState_* s = speex_echo_state_init(m_frame, m_tail);
    spx_int32_t rate = m_rate;
    speex_echo_ctl(s, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    return s;
}

void EchoCanceller::startTrials() {
    for (size_t i = 0; i < m_trials.size(); ++i) {
        Lane& lane = m_trials[i];
        speex_echo_state_reset(lane.state);
        lane.delay = int(kTrialDelays[i] * m_tail);
        lane.frames = 0;
        lane.running = true;
    }
    m_trialsRunning = true;
    m_trialFrames = 0;
    m_sinceWorked = 0;
    m_converged = false;
}

const int16_t* EchoCanceller::farAt(int delay) const {
    return m_history.data() + m_history.size() - size_t(m_frame) - size_t(delay);
}

void EchoCanceller::cancel(const int16_t* mic, const int16_t* far, int16_t* out) {
    const size_t keep = m_history.size() - size_t(m_frame);
    std::memmove(m_history.data(), m_history.data() + m_frame, sizeof(int16_t) * keep);
    std::memcpy(m_history.data() + keep, far, sizeof(int16_t) * size_t(m_frame));
    speex_echo_cancellation(m_main.state, mic, farAt(m_main.delay), out);
    if (m_trialsRunning)
        for (Lane& lane : m_trials)
            if (lane.running)
                speex_echo_cancellation(lane.state, mic, farAt(lane.delay), lane.out.data());
    if (meanSquare(far, m_frame) < kFarFloor)
        return; // no echo to judge by

    // Smoothed over about 50 ms of far-end sound: quick enough to notice a new room at once.
    constexpr double a = 0.2;
    const double micPower = meanSquare(mic, m_frame), mainPower = meanSquare(out, m_frame);
    m_micPower += a * (micPower - m_micPower);
    m_mainPower += a * (mainPower - m_mainPower);
    m_main.window[m_main.frames++ % kCompareFrames] = mainPower;

    if (m_trialsRunning) {
        Lane* best = nullptr;
        const double mainSum = sum(m_main.window, kCompareFrames);
        double bestPower = mainSum / fromDb(kBetterDb);
        bool ahead = false;
        for (Lane& lane : m_trials) {
            if (!lane.running)
                continue;
            lane.window[lane.frames++ % kCompareFrames] = meanSquare(lane.out.data(), m_frame);
            const double power = sum(lane.window, kCompareFrames);
            ahead = ahead || power < mainSum;
            if (lane.frames >= kCompareFrames && power < bestPower) {
                best = &lane;
                bestPower = power;
            }
        }
        if (best) {
            // The winner's output is this frame's. An old main that was itself fresh from this round
            // runs on beside the others (a filter that is quick at first may yet end up worse than
            // it); one that had met another room is done.
            std::memcpy(out, best->out.data(), sizeof(int16_t) * size_t(m_frame));
            const bool mainFresh = m_main.frames <= m_trialFrames + 1;
            std::swap(m_main, *best);
            best->running = mainFresh;
            m_mainPower = m_main.window[(m_main.frames - 1) % kCompareFrames];
        }
        ++m_trialFrames;
        // None of them even level with the main: double talk, most likely, through which the main
        // does better than any fresh one will.
        const bool behind = !ahead && m_trialFrames >= kGiveUpFrames && m_main.frames > m_trialFrames;
        if (behind || m_trialFrames >= kMaxTrialFrames) {
            m_trialsRunning = false;
            m_restAfter = m_main.frames + kSettleFrames;
        }
    }
    if (m_mainPower * fromDb(kConvergedDb) < m_micPower) {
        m_converged = true;
        m_sinceWorked = 0;
    } else {
        ++m_sinceWorked;
    }
    // A canceller that worked and stops working met a new room: fresh ones start there (unless it
    // is itself fresh from this round, still learning). One that never worked gets them whenever
    // none run.
    const bool diverged = m_mainPower * fromDb(kDivergedDb) > m_micPower;
    const bool fresh = m_trialsRunning && m_main.frames <= m_trialFrames;
    if ((diverged && ((m_converged && !fresh) ||
                      (!m_trialsRunning && m_main.frames >= std::max(kSettleFrames, m_restAfter)))) ||
        (!m_trialsRunning && m_sinceWorked >= kStaleFrames))
        startTrials();
}

} // namespace brivo::media
