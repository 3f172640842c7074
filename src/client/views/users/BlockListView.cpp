/*
 * Hands the blocked manager's user model to the base class once, at construction.
 */
#include "views/users/BlockListView.h"

#include "chat/client/managers/BlockedManager.h"

namespace brivo {

BlockListView::BlockListView(QObject* parent)
    : UserListScreen(parent) {
    setModel(BlockedManager::getInstance()->users());
}

} // namespace brivo
