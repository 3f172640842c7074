/*
 * Hands the buddies manager's user model to the base class once, at construction.
 */
#include "views/users/BuddyListView.h"

#include "chat/client/managers/BuddiesManager.h"

namespace brivo {

BuddyListView::BuddyListView(QObject* parent)
    : UserListScreen(parent) {
    setModel(BuddiesManager::getInstance()->users());
}

} // namespace brivo
