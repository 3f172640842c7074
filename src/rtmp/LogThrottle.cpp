/*
 * Writes the first line of each key at once and folds its repeats into one counted line, written
 * when the timer fires, on flush() or at destruction.
 */
#include "LogThrottle.h"

namespace brivo::rtmp {

LogThrottle::LogThrottle(Writer write, int intervalMs, QObject* parent)
    : QObject(parent)
    , m_write(std::move(write)) {
    m_timer.setInterval(intervalMs);
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, &LogThrottle::flush);
}

LogThrottle::~LogThrottle() {
    flush();
}

void LogThrottle::note(const QString& key, const QString& line) {
    auto it = m_held.find(key);
    if (it == m_held.end()) {
        // A kind not seen in this interval is written at once.
        m_held.insert(key, Held{line, 0});
        m_write(line, 1);
    } else {
        it->line = line;
        ++it->count;
    }
    // Later notes don't restart a running timer, so a steady flood can't postpone the flush.
    if (!m_timer.isActive())
        m_timer.start();
}

void LogThrottle::flush() {
    // Emptying m_held first lets the writer call note() without changing the hash being walked.
    const QHash<QString, Held> held = std::exchange(m_held, {});
    for (const Held& h : held)
        if (h.count > 0)
            m_write(h.line, h.count);
}

QString loggable(const QString& text, int max) {
    if (text.size() <= max)
        return text;
    return text.left(max) + QStringLiteral("... (%1 characters)").arg(text.size());
}

} // namespace brivo::rtmp
