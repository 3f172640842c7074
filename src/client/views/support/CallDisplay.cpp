/*
 * Runs the clock and the mute switch of a call panel, driven by its state. Entering "inProgress"
 * sets the time to 00:00 and starts a one-second timer whose ticks go through setTime, which turns
 * the count into text; leaving it stops the timer and lifts the mute. The mute itself is held by
 * the microphone's processing, not here.
 */
#include "views/support/CallDisplay.h"

#include "chat/client/managers/MicrophoneManager.h"
#include "chat/client/models/ChatClient.h"
#include "media/Microphone.h"
#include "util/TimeSource.h"

namespace brivo {

CallDisplay::CallDisplay(QObject* parent)
    : QObject(parent) {}

// Minutes are not folded into hours: 3725 seconds give "62:05".
QString CallDisplay::formatTime(int seconds) {
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void CallDisplay::setClientTo(const QSharedPointer<ChatClient>& client) {
    if (client == m_clientTo)
        return;
    m_clientTo = client;
    emit clientToChanged();
}

void CallDisplay::setCurrentState(const QString& state) {
    if (state == m_state)
        return;
    // Read before m_state is overwritten, since the end of a running call is told from the old
    // state.
    const bool wasRunning = m_state == QLatin1String("inProgress");
    m_state = state;
    if (wasRunning) {
        if (m_timer)
            m_timer->stop();
        m_count = 0;
        setMicrophoneMuted(false); // the next call, or the room, is not left muted by this one
    }
    if (state == QLatin1String("inProgress")) {
        if (!m_timer) {
            m_timer = TimeSource::instance()->createTimer(this);
            connect(m_timer, &Timer::timeout, this, &CallDisplay::tick);
        }
        setTime(0);
        if (m_ticks < kMaxTicks)
            m_timer->start(1000);
    }
    emit currentStateChanged();
}

bool CallDisplay::microphoneMuted() const {
    const media::Microphone* mic = MicrophoneManager::getInstance()->currentMicrophone();
    return mic && mic->processing()->muted();
}

// Without a microphone nothing changes and no signal goes out.
void CallDisplay::setMicrophoneMuted(bool on) {
    media::Microphone* mic = on ? MicrophoneManager::getInstance()->microphone()
                                : MicrophoneManager::getInstance()->currentMicrophone();
    if (!mic || mic->processing()->muted() == on)
        return;
    mic->processing()->setMuted(on);
    emit microphoneMutedChanged();
}

void CallDisplay::tick() {
    // m_ticks runs on over all calls and is not reset with m_count, so the limit covers the
    // panel's whole life.
    if (++m_ticks >= kMaxTicks && m_timer)
        m_timer->stop();
    setTime(m_count + 1);
}

void CallDisplay::setTime(int count) {
    m_count = count;
    const QString text = formatTime(count);
    if (text == m_timeString)
        return;
    m_timeString = text;
    emit timeStringChanged();
}

} // namespace brivo
