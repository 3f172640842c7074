#include "views/users/BuddyListView.h"

#include "views/ModelAccess.h"

namespace brivo {

BuddyListView::BuddyListView(QObject* parent)
    : UserListScreen(parent) {
    setModel(ModelAccess::buddiesModel());
}

} // namespace brivo
