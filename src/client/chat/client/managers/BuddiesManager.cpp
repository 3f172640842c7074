/*
 * Keeps the local user's buddy list and follows pushed room, logout and timeout events to mark its
 * entries online or offline. Event handlers find entries by sender id through listed(), while the
 * public methods pass list changes to the keeper m_list.
 */
#include "chat/client/managers/BuddiesManager.h"

#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"

#include <memory>

namespace brivo {

BuddiesManager::BuddiesManager() {
    // Who is online: a buddy entering a room is (with the record he came with), one who logged
    // out or whose connection went is not.
    auto* events = ServerEventsManager::getInstance();
    events->subscribe(ServerEvent::NOTIFICATION_USER_ENTER_ROOM, this, [this](ServerEvent& e) {
        const auto entering = ChatClient::getById(e.senderId());
        const auto shown = listed(e.senderId());
        if (!entering || !shown)
            return;
        // The registry may now hold a different object for the same id. The old entry goes first,
        // because add() takes no id that is already listed.
        if (shown != entering) {
            m_list.remove(e.senderId());
            m_list.add(entering);
        }
        entering->setOnline(true);
    });
    for (const QString& type :
         {ServerEvent::NOTIFICATION_USER_LOGGED_OUT, ServerEvent::NOTIFICATION_USER_TIMED_OUT})
        events->subscribe(type, this, [this](ServerEvent& e) {
            // Uses the listed object rather than a registry look-up, so the entry shown is the one
            // marked offline.
            if (const auto shown = listed(e.senderId()))
                shown->setOnline(false);
        });
}

QSharedPointer<ChatClient> BuddiesManager::listed(qint32 id) const {
    const ClientListModel* model = m_list.model();
    // Linear scan by id; an unlisted id gives a null pointer, which both handlers test.
    for (int row = 0; row < model->rowCount(); ++row)
        if (const auto c = model->at(row); c && c->id() == id)
            return c;
    return {};
}

void BuddiesManager::setBuddies(const QVariantList& records) {
    m_list.replace(records);
    emit buddiesManagerUsersChanged();
}

void BuddiesManager::addBuddy(const QSharedPointer<ChatClient>& client) {
    // A duplicate is not added, so no change is announced.
    if (m_list.add(client))
        emit buddiesManagerUsersChanged();
}

void BuddiesManager::removeBuddy(qint32 id) {
    m_list.remove(id);
}

bool BuddiesManager::isBuddy(const QSharedPointer<ChatClient>& client) const {
    return isBuddy(client.data());
}

bool BuddiesManager::isBuddy(const ChatClient* client) const {
    return m_list.contains(client);
}

} // namespace brivo
