/*
 * Keeps the list on the current room's clients: the same lambda runs at construction and on each
 * room change, giving null without a room.
 */
#include "views/users/UserListView.h"

#include "chat/client/managers/RoomsManager.h"

namespace brivo {

UserListView::UserListView(QObject* parent)
    : UserListScreen(parent) {
    auto follow = [this] {
        const auto room = RoomsManager::getInstance()->currentRoom();
        setModel(room ? room->clients() : nullptr);
    };
    connect(RoomsManager::getInstance(), &RoomsManager::roomsManagerCurrentRoomChanged, this, follow);
    follow();
}

} // namespace brivo
