#include "media/SyntheticSources.h"

#include <QDateTime>

namespace brivo::media {

namespace {
qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}
// After a stall (a suspended machine, a debugger) start again from now instead of catching up.
constexpr qint64 kMaxCatchUpMs = 500;
} // namespace

TestPatternSource::TestPatternSource(QObject* parent)
    : CameraSource(parent)
    , m_timer(this) { // a child, so it moves to the capture thread with us
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TestPatternSource::tick);
}

void TestPatternSource::start(int width, int height, int fps) {
    m_width = qBound(32, width, 1920) & ~1;
    m_height = qBound(32, height, 1080) & ~1;
    m_fps = qBound(1, fps, 60);
    m_nextFrame = nowMs() * m_fps / 1000 + 1;
    tick();
}

void TestPatternSource::stop() {
    m_timer.stop();
    m_nextFrame = -1;
}

void TestPatternSource::tick() {
    if (m_nextFrame < 0)
        return;
    const qint64 now = nowMs();
    const qint64 due = now * m_fps / 1000;
    if (due >= m_nextFrame) {
        if (due - m_nextFrame > kMaxCatchUpMs * m_fps / 1000)
            m_nextFrame = due;
        // One picture even when several frame times passed: a late camera skips, it does not burst.
        CaptureFrame frame;
        TestPattern::render(frame, m_width, m_height, {m_counter++, now});
        m_nextFrame = due + 1;
        emit frameCaptured(frame);
    }
    const qint64 wait = (m_nextFrame * 1000 + m_fps - 1) / m_fps - nowMs();
    m_timer.start(int(qBound(qint64(0), wait, qint64(1000))));
}

TestToneSource::TestToneSource(QObject* parent)
    : MicrophoneSource(parent)
    , m_timer(this) {
    m_timer.setInterval(10); // short hand-overs keep pictures from waiting long for their sound
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TestToneSource::tick);
}

void TestToneSource::start(int sampleRate) {
    m_tone = std::make_unique<TestTone>(sampleRate);
    m_next = m_tone->indexAt(nowMs());
    m_timer.start();
}

void TestToneSource::stop() {
    m_timer.stop();
    m_next = -1;
}

void TestToneSource::tick() {
    if (!m_tone || m_next < 0)
        return;
    const int rate = m_tone->sampleRate();
    const qint64 now = m_tone->indexAt(nowMs());
    if (now - m_next > qint64(rate) * kMaxCatchUpMs / 1000)
        m_next = now - rate / 50;
    if (now <= m_next)
        return;
    QVector<int16_t> samples(now - m_next);
    m_tone->generate(m_next, samples.data(), int(samples.size()));
    const qint64 ms = m_next * 1000 / rate;
    m_next = now;
    emit samplesCaptured(samples, ms, rate);
}

} // namespace brivo::media
