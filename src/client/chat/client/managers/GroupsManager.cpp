/*
 * Turns the server's group records into ChatGroup objects shared by two list models and two
 * lookups, and keeps a per-thread counter that tells sorted lists when the ranks they hold are out
 * of date.
 */
#include "chat/client/managers/GroupsManager.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/service/red5/GroupsRed5Service.h"
#include "util/VariantUtil.h"

#include <memory>

namespace brivo {

namespace {
// Per thread, as the groups are: a session's ranking does not move with another session's.
thread_local quint64 s_rankEpoch = 1;
} // namespace

quint64 GroupsManager::rankEpoch() {
    return s_rankEpoch;
}

void GroupsManager::bumpRankEpoch() {
    ++s_rankEpoch;
}

void GroupsManager::setGroups(const QVariantList& records) {
    QList<QSharedPointer<ChatGroup>> list;
    m_byName.clear();
    m_byId.clear();
    for (const QVariant& r : records) {
        if (r.typeId() != QMetaType::QVariantMap)
            continue;
        auto group = QSharedPointer<ChatGroup>::create(r.toMap());
        list.append(group);
        m_byName.insert(group->name(), group);
        m_byId.insert(group->id(), group);
    }
    // Moves before the models and groupsChanged notify anyone, so a sorted list that compares
    // epochs in response already sees a new number and checks its positions against the new
    // groups.
    bumpRankEpoch();
    m_groups.setGroups(list);
    m_groupsFiltered.setGroups(list);
    emit groupsChanged();
}

void GroupsManager::update(std::function<void()> done) {
    GroupsRed5Service(this, [this, done = std::move(done)](const QVariant& result) {
        setGroups(VariantUtil::toList(result));
        if (done)
            done();
    }).getGroups();
}

} // namespace brivo
