#pragma once

#include "chat/client/models/GroupListModel.h"
#include "util/Singleton.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QVariant>
#include <functional>

namespace brivo {

class ChatGroup;

/// The user groups of the site. setGroups replaces the whole set; clients find their group by
/// name on every read, so they follow at once.
class GroupsManager : public QObject, public Singleton<GroupsManager> {
    Q_OBJECT
    Q_PROPERTY(brivo::GroupListModel* groups READ groups CONSTANT)
    Q_PROPERTY(brivo::GroupListModel* groupsFiltered READ groupsFiltered CONSTANT)
public:
    /// In the order received.
    GroupListModel* groups() { return &m_groups; }
    /// The same groups, for screens that filter them.
    GroupListModel* groupsFiltered() { return &m_groupsFiltered; }
    QSharedPointer<ChatGroup> getGroupByName(const QString& name) const { return m_byName.value(name); }
    QSharedPointer<ChatGroup> getGroupById(qint32 id) const { return m_byId.value(id); }

    /// Every record becomes a new ChatGroup in both lists and both lookups (a later record with
    /// the same name or id takes the lookup entry). Anything but an object record is skipped.
    void setGroups(const QVariantList& records);
    /// "GroupsService.getGroups", then setGroups with its result, then `done`.
    void update(std::function<void()> done = {});

    /// Moves whenever the ranking of groups may have changed (set replaced, a value edited);
    /// sorted lists compare it to know when every position must be checked again. One per
    /// thread, like the session whose groups it follows.
    static quint64 rankEpoch();
    static void bumpRankEpoch();

signals:
    void groupsChanged();

private:
    friend class Singleton<GroupsManager>;
    GroupsManager() = default;
    // A fresh manager (tests) knows other groups: cached ranks are stale.
    ~GroupsManager() override { bumpRankEpoch(); }

    GroupListModel m_groups;
    GroupListModel m_groupsFiltered;
    QHash<QString, QSharedPointer<ChatGroup>> m_byName;
    QHash<qint32, QSharedPointer<ChatGroup>> m_byId;
};

} // namespace brivo
