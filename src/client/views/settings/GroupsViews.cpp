/*
 * Edits one group at a time: its permission bits and the list of groups it rules. Selecting a
 * group copies its bits into m_bits and asks the server for the ruled ids, which arrive later. The
 * setters change only these local copies, and save() sends them. The selection is held as a
 * position in the manager's list and turned into an id whenever a request needs one.
 */
#include "views/settings/GroupsViews.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/Permissions.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/service/red5/GroupsRed5Service.h"
#include "util/VariantUtil.h"

namespace brivo {

namespace {
QList<QSharedPointer<ChatGroup>> allGroups() {
    return GroupsManager::getInstance()->groups()->groups();
}
} // namespace

GroupsViews::GroupsViews(QObject* parent)
    : SettingsScreen(parent) {
    // The list is refilled after every change (the server announces it); keep the same group.
    connect(GroupsManager::getInstance(), &GroupsManager::groupsChanged, this, [this] {
        emit groupsChanged();
        // A position past the end of the refilled list is dropped: position 3 in a list that now
        // has 3 groups becomes -1.
        if (m_selected >= allGroups().size())
            m_selected = -1;
        emit selectedChanged();
    });
}

QVariantList GroupsViews::groups() const {
    QVariantList list;
    for (const auto& g : allGroups())
        list.append(QVariantMap{{"id", g->id()}, {"name", g->name()}});
    return list;
}

qint32 GroupsViews::selectedId() const {
    // value() gives a null pointer for a position outside the list, -1 included, so 0 means that
    // no group is selected.
    const auto g = allGroups().value(m_selected);
    return g ? g->id() : 0;
}

void GroupsViews::setSelectedIndex(int index) {
    const auto g = allGroups().value(index);
    if (!g)
        return;
    if (index != m_selected)
        edited(); // what was saved is another group's
    m_selected = index;
    m_bits = g->permissions()->value();
    // Emptied before the request, so the previous group's ruled ids are not shown for this one
    // while the answer is on its way.
    m_ruled.clear();
    emit selectedChanged();
    emit formChanged();
    const qint32 id = g->id();
    GroupsRed5Service(
        this,
        [this, id](const QVariant& result) {
            // Another group may have been selected in the meantime; its form must not receive this
            // group's ids.
            if (selectedId() != id)
                return;
            m_ruled.clear();
            for (const QVariant& v : VariantUtil::toList(result))
                m_ruled.append(VariantUtil::toInt(v));
            emit formChanged();
        },
        refused())
        .getRuledGroupsIds(id);
}

QVariantList GroupsViews::ruled() const {
    QVariantList list;
    for (const auto& g : allGroups())
        list.append(QVariantMap{{"id", g->id()}, {"name", g->name()}, {"ruled", m_ruled.contains(g->id())}});
    return list;
}

void GroupsViews::setRuled(int groupId, bool on) {
    // Stopping here when nothing changes also keeps an id from being added twice.
    if (on == m_ruled.contains(groupId))
        return;
    if (on)
        m_ruled.append(groupId);
    else
        m_ruled.removeAll(groupId);
    emit formChanged();
    edited();
}

void GroupsViews::setBit(qint32 bit, bool on) {
    // Touches only the given bit: 5 with bit 4 off becomes 1, and 5 with bit 8 on becomes 13. Bits
    // that have no control on the form keep their stored value.
    const qint32 bits = on ? (m_bits | bit) : (m_bits & ~bit);
    if (bits != m_bits) {
        m_bits = bits;
        emit formChanged();
        edited();
    }
}

void GroupsViews::save() {
    const qint32 id = selectedId();
    if (!id)
        return setStatus(tr("Choose a group."));
    setStatus(tr("Saving…"));
    // The ruled groups follow only once the rights were stored, and "Saved." only once both were.
    const QList<qint32> ruled = m_ruled;
    // The id and the ruled ids are captured by value, so the second request still concerns the
    // same group if the user selects another one before the first is answered.
    GroupsRed5Service(this,
                      saved(
                          [this, id, ruled] {
                              setStatus(tr("Saving…"));
                              GroupsRed5Service(this, saved(), refused()).setRuledGroupsIds(id, ruled);
                          },
                          tr("Saving…")),
                      refused())
        .setGroupPermissions(id, m_bits);
}

void GroupsViews::createGroup(const QString& name) {
    if (name.trimmed().isEmpty())
        return setStatus(tr("Name the new group."));
    GroupsRed5Service(
        this, [this](const QVariant&) { setStatus(tr("Group created.")); }, refused())
        .createGroup(name.trimmed());
}

void GroupsViews::deleteSelected() {
    const qint32 id = selectedId();
    if (!id)
        return;
    GroupsRed5Service(
        this, [this](const QVariant&) { setStatus(tr("Group deleted; its users are members now.")); },
        refused())
        .deleteGroup(id);
}

} // namespace brivo
