/*
 * Points the tile list at the current room's clients, at construction and again on each room
 * change, and turns a chosen tile into a UserSelectedEvent.
 */
#include "views/users/AvatarsView.h"

#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ClientListModel.h"
#include "views/users/UserSelectedEvent.h"

namespace brivo {

AvatarsView::AvatarsView(QObject* parent)
    : UserListScreen(parent) {
    auto follow = [this] {
        const auto room = RoomsManager::getInstance()->currentRoom();
        // Without a current room the list becomes null, and choosing a tile then raises no event.
        setModel(room ? room->clients() : nullptr);
    };
    connect(RoomsManager::getInstance(), &RoomsManager::roomsManagerCurrentRoomChanged, this, follow);
    follow();
}

void AvatarsView::setSelectedIndex(int index) {
    m_selected = index;
    emit selectedIndexChanged();
    if (index < 0 || !userList())
        return;
    const QVariant client = userList()->data(userList()->index(index, 0), ClientListModel::ChatClientRole);
    if (auto* c = qobject_cast<ChatClient*>(client.value<QObject*>()))
        UserSelectedEvent::raise(c->id());
    // Reached even when the row held no ChatClient, so a valid index with a list always ends at
    // -1, with a second signal for bindings.
    m_selected = -1;
    emit selectedIndexChanged();
}

} // namespace brivo
