/*
 * Finds user accounts by part of a name and moves or deletes the selected one. A search turns the
 * reply into records for the base class, and the two actions take their data from the selected
 * record. After either succeeds the search runs again, so the list comes from the server and not
 * from a local guess; a refusal leaves the records alone and goes to the status line.
 */
#include "views/settings/UsersView.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/Globals.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "util/VariantUtil.h"

namespace brivo {

UsersView::UsersView(QObject* parent)
    : RecordListForm(parent) {
    connect(GroupsManager::getInstance(), &GroupsManager::groupsChanged, this, &UsersView::groupNamesChanged);
}

QStringList UsersView::groupNames() const {
    QStringList names;
    for (const auto& g : GroupsManager::getInstance()->groups()->groups())
        names.append(g->name());
    return names;
}

void UsersView::setSearch(const QString& text) {
    if (text != m_search) {
        m_search = text;
        emit searchChanged();
    }
}

void UsersView::search() {
    if (m_search.trimmed().isEmpty())
        return setStatus(tr("Type part of a name."));
    setStatus(tr("Searching…"));
    DataRed5Service(
        this,
        [this](const QVariant& result) {
            QVariantList rows;
            for (const QVariant& r : VariantUtil::toList(result)) {
                QVariantMap user = VariantUtil::toMap(r);
                // Adds the line to display, "anna · Guests" for login anna in group Guests; the
                // server's own fields stay in the record, as the actions read id, login and
                // group_name from it.
                user.insert(QStringLiteral("text"),
                            VariantUtil::toString(user.value(QStringLiteral("login"))) +
                                QStringLiteral(" · ") +
                                VariantUtil::toString(user.value(QStringLiteral("group_name"))));
                rows.append(user);
            }
            setRecords(rows);
            setStatus(rows.isEmpty() ? tr("Nobody found.") : QString());
        },
        refused())
        .searchClients(m_search.trimmed());
}

void UsersView::moveSelectedTo(const QString& groupName) {
    const QVariantMap user = selected();
    const auto group = GroupsManager::getInstance()->getGroupByName(groupName);
    // Stops if nobody is selected or the name matches no group.
    if (user.isEmpty() || !group)
        return;
    const auto local = ChatClient::getLocalChatClient();
    // Sends the old group and the acting user's names too; without a local user those names are
    // empty.
    DataRed5Service(
        this, [this](const QVariant&) { search(); }, refused())
        .setChatClientGroup(VariantUtil::toInt(user.value(QStringLiteral("id"))), group->id(), group->name(),
                            VariantUtil::toString(user.value(QStringLiteral("login"))),
                            VariantUtil::toString(user.value(QStringLiteral("group_name"))),
                            local ? local->nickName() : QString(), local ? local->groupName() : QString());
}

void UsersView::deleteSelected() {
    const QVariantMap user = selected();
    if (user.isEmpty())
        return;
    DataRed5Service(
        this, [this](const QVariant&) { search(); }, refused())
        .deleteChatClient(VariantUtil::toInt(user.value(QStringLiteral("id"))));
}

} // namespace brivo
