/*
 * Turns the command connection's signals into the banner's state: a loss shows it and starts a 250
 * ms tick, each tick reads the remaining wait again, and a new connection hides it and stops the
 * tick.
 */
#include "views/support/ConnectionBanner.h"

#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "util/TimeSource.h"

namespace brivo {

ConnectionBanner::ConnectionBanner(QObject* parent)
    : QObject(parent)
    , m_tick(TimeSource::instance()->createTimer(this)) {
    m_tick->setInterval(250);
    connect(m_tick, &Timer::timeout, this, &ConnectionBanner::update);
    auto* manager = Red5CommandNetConnectionManager::getInstance();
    connect(manager, &Red5CommandNetConnectionManager::disconnected, this, [this] {
        // Set before update(), which returns at once while the banner is hidden.
        m_shown = true;
        m_tick->start();
        update();
    });
    connect(manager, &Red5CommandNetConnectionManager::reconnecting, this, &ConnectionBanner::update);
    connect(manager, &Red5CommandNetConnectionManager::connected, this, &ConnectionBanner::reset);
}

void ConnectionBanner::retryNow() {
    Red5CommandNetConnectionManager::getInstance()->retryNow();
    update();
}

void ConnectionBanner::reset() {
    m_tick->stop();
    m_shown = false;
    m_canRetry = false;
    m_text.clear();
    emit changed();
}

void ConnectionBanner::update() {
    // A reconnecting signal or a retry while hidden changes nothing; only a loss can bring the
    // banner up.
    if (!m_shown)
        return;
    const qint64 wait = Red5CommandNetConnectionManager::getInstance()->msecsToReconnect();
    // A negative wait selects the text without a countdown. 3001 ms gives 4000 / 1000 = 4 s, while
    // 3000 ms gives 3 s.
    m_canRetry = wait >= 0;
    // Whole seconds rounded up: "in 0 s" would read as already trying.
    m_text = m_canRetry ? tr("Connection lost, reconnecting in %1 s").arg((wait + 999) / 1000)
                        : tr("Connection lost, reconnecting…");
    emit changed();
}

} // namespace brivo
