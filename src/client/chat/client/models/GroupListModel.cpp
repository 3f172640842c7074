/*
 * Serves a list of shared groups to views as flat rows, each role reading one property of the
 * group in that row. The content changes only as a whole, through a model reset.
 */
#include "chat/client/models/GroupListModel.h"

#include "chat/client/ChatGroup.h"

namespace brivo {

int GroupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto& g = m_groups.at(index.row());
    switch (role) {
    case ChatGroupRole:
        return QVariant::fromValue(static_cast<QObject*>(g.data()));
    case GroupIdRole:
        return g->id();
    case GroupNameRole:
    case Qt::DisplayRole:
        return g->name();
    default:
        return {};
    }
}

QHash<int, QByteArray> GroupListModel::roleNames() const {
    return {{ChatGroupRole, "chatGroup"}, {GroupIdRole, "groupId"}, {GroupNameRole, "name"}};
}

void GroupListModel::setGroups(const QList<QSharedPointer<ChatGroup>>& groups) {
    // Compared before the old list is overwritten: swapping three groups for three others resets
    // the views but emits no countChanged.
    const bool countDiffers = groups.size() != m_groups.size();
    beginResetModel();
    m_groups = groups;
    endResetModel();
    // Comes after the reset has ended, so a listener that reads count() sees the new list.
    if (countDiffers)
        emit countChanged();
}

} // namespace brivo
