/*
 * Keeps the set of users watching the local webcam, fed by server events. Start events add the
 * sender; stop, leave, logout and timeout events remove him, and both go through set(). When the
 * local session logs out, the whole set is dropped at once.
 */
#include "chat/client/managers/WebcamWatchers.h"

#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/ServerEventsManager.h"

#include <utility>

namespace brivo {

WebcamWatchers::WebcamWatchers() {
    auto* events = ServerEventsManager::getInstance();
    events->subscribe(ServerEvent::NOTIFICATION_USER_START_WATCH_VIDEO, this,
                      [this](ServerEvent& e) { set(e.senderId(), true); });
    events->subscribe(ServerEvent::NOTIFICATION_USER_STOP_WATCH_VIDEO, this,
                      [this](ServerEvent& e) { set(e.senderId(), false); });
    // Whoever leaves the room or the chat watches no more.
    for (const QString& gone :
         {ServerEvent::NOTIFICATION_USER_LEAVE_ROOM, ServerEvent::NOTIFICATION_USER_LOGGED_OUT,
          ServerEvent::NOTIFICATION_USER_TIMED_OUT})
        events->subscribe(gone, this, [this](ServerEvent& e) { set(e.senderId(), false); });
    // A new session starts with nobody watching.
    connect(LoginManager::getInstance(), &LoginManager::logoutSuccess, this, [this] {
        // The set is emptied before the first signal, so a slot asking isWatching() already gets
        // false, and the loop runs over a copy that slots cannot disturb.
        const QSet<qint32> was = std::exchange(m_watchers, {});
        for (qint32 id : was)
            emit watchersChanged(id);
    });
}

void WebcamWatchers::set(qint32 clientId, bool watching) {
    // Leave and logout events also come for users who never watched; these, and repeated starts,
    // end here without a signal.
    if (watching == m_watchers.contains(clientId))
        return;
    if (watching)
        m_watchers.insert(clientId);
    else
        m_watchers.remove(clientId);
    emit watchersChanged(clientId);
}

} // namespace brivo
