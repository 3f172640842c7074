#include "views/users/BlockListView.h"

#include "views/ModelAccess.h"

namespace brivo {

BlockListView::BlockListView(QObject* parent)
    : UserListScreen(parent) {
    setModel(ModelAccess::blockedModel());
}

} // namespace brivo
