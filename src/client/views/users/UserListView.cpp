#include "views/users/UserListView.h"

#include "chat/client/managers/RoomsManager.h"
#include "views/ModelAccess.h"

namespace brivo {

UserListView::UserListView(QObject* parent)
    : UserListScreen(parent) {
    auto follow = [this] {
        setModel(ModelAccess::membersModel(ModelAccess::currentRoom()));
    };
    connect(RoomsManager::getInstance(), &RoomsManager::roomsManagerCurrentRoomChanged, this, follow);
    follow();
}

} // namespace brivo
