/*
 * Swaps the list model without taking ownership, and signals only a different pointer.
 */
#include "views/users/UserListScreen.h"

namespace brivo {

void UserListScreen::setModel(QAbstractItemModel* model) {
    if (model == m_model)
        return;
    m_model = model;
    emit userListChanged();
}

} // namespace brivo
