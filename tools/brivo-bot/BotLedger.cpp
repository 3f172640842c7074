/*
 * Keeps the sent-message log under a mutex and hands out copies, so a reader can walk one while
 * other threads go on appending.
 */
#include "BotLedger.h"

#include <chrono>

namespace brivo::bot {

qint64 BotLedger::nowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void BotLedger::recordSent(const SentMessage& m) {
    sent.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    m_sent.append(m);
}

QVector<SentMessage> BotLedger::sentLog() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

} // namespace brivo::bot
