/*
 * Provides timers and the current time from either the system or a hand-driven clock. The manual
 * clock stands still until advance() or setNow() moves it, and its timers fire only inside
 * advance(), on the caller's stack. Manual timers hold a weak reference to the clock's state, and
 * the state holds guarded pointers to them, so either side may be destroyed first.
 */
#include "util/TimeSource.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace brivo {

namespace {

// Not owned; null means the system clock is in use.
TimeSource* g_installed = nullptr;

class SystemTimer : public Timer {
public:
    explicit SystemTimer(QObject* parent)
        : Timer(parent)
        , m_timer(this) {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }
    void start(int msec) override {
        m_interval = msec;
        // The flag is applied here, so a change made while the timer runs waits for the next
        // start().
        m_timer.setSingleShot(m_singleShot);
        m_timer.start(msec);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

struct ManualTimeSource::State {
    qint64 nowMs = 0;
    quint64 sequence = 0;
    QList<QPointer<Timer>> timers;
};

namespace {

class ManualTimer : public Timer {
public:
    ManualTimer(QObject* parent, std::weak_ptr<ManualTimeSource::State> state)
        : Timer(parent)
        , m_state(std::move(state)) {}
    void start(int msec) override {
        m_interval = msec;
        // Once the source is gone, only the interval is recorded and nothing is scheduled.
        if (auto s = m_state.lock()) {
            m_active = true;
            m_due = s->nowMs + std::max(0, msec);
            // Numbers each start, so that timers due at the same moment fire in the order they
            // were started.
            m_order = ++s->sequence;
        }
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    bool m_active = false;
    qint64 m_due = 0;
    quint64 m_order = 0;

private:
    std::weak_ptr<ManualTimeSource::State> m_state;
};

} // namespace

TimeSource* TimeSource::instance() {
    static SystemTimeSource system;
    return g_installed ? g_installed : &system;
}

void TimeSource::setInstance(TimeSource* source) {
    g_installed = source;
}

Timer* SystemTimeSource::createTimer(QObject* parent) {
    return new SystemTimer(parent);
}

QDateTime SystemTimeSource::now() const {
    return QDateTime::currentDateTime();
}

ManualTimeSource::ManualTimeSource(const QDateTime& start)
    : m_state(std::make_shared<State>()) {
    m_state->nowMs = start.toMSecsSinceEpoch();
    // Each source restores the one it replaced, so nested sources must be destroyed in reverse
    // order of creation.
    m_previous = g_installed;
    g_installed = this;
}

ManualTimeSource::~ManualTimeSource() {
    if (g_installed == this)
        g_installed = m_previous;
}

Timer* ManualTimeSource::createTimer(QObject* parent) {
    auto* t = new ManualTimer(parent, m_state);
    m_state->timers.append(t);
    return t;
}

QDateTime ManualTimeSource::now() const {
    return QDateTime::fromMSecsSinceEpoch(m_state->nowMs);
}

void ManualTimeSource::setNow(const QDateTime& now) {
    // Fires nothing by itself; an active timer whose due time is passed here fires in the next
    // advance().
    m_state->nowMs = now.toMSecsSinceEpoch();
}

void ManualTimeSource::advance(qint64 msec) {
    // A negative step counts as zero, which still fires timers already due.
    const qint64 target = m_state->nowMs + std::max<qint64>(0, msec);
    for (;;) {
        // The list is searched afresh after every timeout, because a handler may start, stop or
        // delete timers.
        m_state->timers.removeIf([](const QPointer<Timer>& t) { return t.isNull(); });
        ManualTimer* next = nullptr;
        for (const auto& p : std::as_const(m_state->timers)) {
            auto* t = static_cast<ManualTimer*>(p.data());
            if (!t->m_active || t->m_due > target)
                continue;
            if (!next || t->m_due < next->m_due || (t->m_due == next->m_due && t->m_order < next->m_order))
                next = t;
        }
        if (!next)
            break;
        // The handler sees its own due time as now, and a timer it starts counts from there.
        m_state->nowMs = next->m_due;
        // Rescheduling comes before the signal, so the handler can stop, restart or delete this
        // timer without being overruled. A repeating 40 ms timer started at 0 fires at 40 and 80
        // during advance(100) and is next due at 120.
        if (next->isSingleShot()) {
            next->m_active = false;
        } else {
            // A zero interval still moves on, so advance() always ends.
            next->m_due += std::max(1, next->interval());
            next->m_order = ++m_state->sequence;
        }
        emit next->timeout();
    }
    m_state->nowMs = target;
}

qint64 ManualTimeSource::nextTimeout() const {
    // Stays -1 when no timer is active.
    qint64 best = -1;
    for (const auto& p : std::as_const(m_state->timers)) {
        auto* t = static_cast<ManualTimer*>(p.data());
        if (t && t->m_active && (best < 0 || t->m_due - m_state->nowMs < best))
            best = t->m_due - m_state->nowMs;
    }
    return best;
}

int ManualTimeSource::activeTimers(int interval) const {
    int n = 0;
    for (const auto& p : std::as_const(m_state->timers)) {
        auto* t = static_cast<ManualTimer*>(p.data());
        // Matches the interval given to start(), not the time left.
        if (t && t->m_active && t->interval() == interval)
            ++n;
    }
    return n;
}

} // namespace brivo
