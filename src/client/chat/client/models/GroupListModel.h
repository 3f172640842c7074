/*
 * Declares a read-only list model over shared groups, whose single way to change is setGroups().
 * The model shares ownership of the groups, so a group stays alive at least as long as it is
 * listed.
 */
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSharedPointer>

namespace brivo {

class ChatGroup;

/// An observable list of groups in the order received; refilled whole by GroupsManager.
class GroupListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Roles {
        ChatGroupRole = Qt::UserRole + 1, ///< the ChatGroup (QObject*, C++-owned)
        GroupIdRole,
        GroupNameRole, ///< also Qt::DisplayRole
    };
    Q_ENUM(Roles)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_groups.size()); }
    // A row outside the list gives a null pointer instead of failing, so callers need no range
    // check but must test the result.
    QSharedPointer<ChatGroup> at(int row) const { return m_groups.value(row); }
    // Refers to the live list, so its content changes with the next setGroups(); copy it to keep
    // the old groups.
    const QList<QSharedPointer<ChatGroup>>& groups() const { return m_groups; }
    void setGroups(const QList<QSharedPointer<ChatGroup>>& groups);

signals:
    void countChanged();

private:
    QList<QSharedPointer<ChatGroup>> m_groups;
};

} // namespace brivo
