/*
 * A lost connection while the user is logged in turns the hold on and saves the token and user id
 * of that moment. Callers then ask holds() and queue with hold() until one of two ends comes: the
 * first room or the return timer sends the queue through the installed sender, while a failed
 * login or a logout empties it unsent.
 */
#include "chat/client/managers/ReloginCallHold.h"

#include "ClientLog.h"
#include "chat/client/Options.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "protocol/RemoteMethods.h"
#include "util/TimeSource.h"

namespace brivo {

namespace {
// The session start's own calls, and those that carry no session.
bool startsSession(const QString& method) {
    namespace C = protocol::ChatClientService;
    // These calls bring about the login and the room that release() waits for, so holding them
    // would make the hold wait on itself.
    static const QStringList own{
        QLatin1String(C::LOGIN_BRIVO),
        QLatin1String(C::LOGIN_GUEST),
        QLatin1String(C::LOGIN_SOCIAL),
        QLatin1String(C::GET_INITIAL_DATA),
        QLatin1String(C::REGISTER_CHAT_CLIENT),
        QLatin1String(C::LOGOUT),
        QLatin1String(protocol::ChatRoomsService::SWITCH_ROOM),
        QLatin1String(protocol::DataService::GET_STARTUP_SETTINGS),
        QLatin1String(protocol::DataService::PING),
    };
    return own.contains(method);
}
} // namespace

ReloginCallHold::ReloginCallHold()
    : m_returnTimer(TimeSource::instance()->createTimer(this)) {
    m_returnTimer->setSingleShot(true);
    m_returnTimer->setInterval(RETURN_WAIT_MS);
    connect(m_returnTimer, &Timer::timeout, this, &ReloginCallHold::release);
    connect(Red5CommandNetConnectionManager::getInstance(), &Red5CommandNetConnectionManager::disconnected,
            this, &ReloginCallHold::onDisconnected);
    auto* login = LoginManager::getInstance();
    connect(login, &LoginManager::loginEventLoginSuccess, this, [this] {
        if (m_holding)
            m_returnTimer->start(); // a first room that never comes must not keep them forever
    });
    connect(login, &LoginManager::loginEventLoginFailed, this, &ReloginCallHold::drop);
    connect(login, &LoginManager::loggedChanged, this, [this, login] {
        if (!login->isLogged())
            drop();
    });
}

void ReloginCallHold::onDisconnected() {
    // A second loss during a hold keeps the token and id saved at the first, since calls queued
    // since then may carry them.
    if (m_holding || !LoginManager::getInstance()->isLogged())
        return;
    if (!m_watchingRooms) {
        // The rooms manager exists once somebody has logged in.
        m_watchingRooms = true;
        connect(RoomsManager::getInstance(), &RoomsManager::firstRoom, this, &ReloginCallHold::release);
    }
    m_holding = true;
    m_oldToken = Options::getInstance()->accessToken();
    m_oldUserId = Options::getInstance()->userId();
}

bool ReloginCallHold::holds(const QString& method) const {
    return m_holding && !startsSession(method);
}

void ReloginCallHold::hold(Call call) {
    // With 500 calls waiting, the next one pushes out the oldest, and neither of its callbacks is
    // run.
    if (m_held.size() >= MAX_HELD)
        m_held.removeFirst();
    m_held.append(std::move(call));
}

void ReloginCallHold::release() {
    if (!m_holding)
        return;
    // Cleared before the sending starts, or a sender that asks holds() would queue the same calls
    // again.
    m_holding = false;
    m_returnTimer->stop();
    const QString token = Options::getInstance()->accessToken();
    const qint32 userId = Options::getInstance()->userId();
    // The queue is emptied before the loop, so a call held while these go out does not change the
    // list being walked.
    const QList<Call> held = std::exchange(m_held, {});
    qCInfo(lcReloginCallHold) << "sending" << held.size() << "calls held while the session came back";
    for (Call c : held) {
        // Most calls begin with the token and the user's id: the new session's go in their place.
        if (!m_oldToken.isEmpty() && !c.values.isEmpty() && c.values.first().toString() == m_oldToken) {
            // With old token "a" and id 7, new token "b" and id 9, the values {"a", 7, "x"} go out
            // as {"b", 9, "x"}, while {"a", 5} becomes {"b", 5}.
            c.values[0] = token;
            if (c.values.size() > 1 && c.values[1].toInt() == m_oldUserId)
                c.values[1] = userId;
        }
        if (m_sender)
            m_sender(c);
    }
}

void ReloginCallHold::drop() {
    m_holding = false;
    m_returnTimer->stop();
    m_held.clear();
}

} // namespace brivo
