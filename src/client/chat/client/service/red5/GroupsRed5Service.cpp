/*
 * Sends the requests that list, create, delete and configure user groups. None of them adds the
 * token or the user id: the values are just the method's own arguments, with colours and id lists
 * converted first.
 */
#include "chat/client/service/red5/GroupsRed5Service.h"

#include "protocol/RemoteMethods.h"

namespace brivo {

namespace M = protocol::GroupsService;

void GroupsRed5Service::getGroups() {
    call(QLatin1String(M::GET_GROUPS), {});
}

void GroupsRed5Service::createGroup(const QString& name) {
    call(QLatin1String(M::CREATE_GROUP), {name});
}

void GroupsRed5Service::deleteGroup(qint32 groupId) {
    call(QLatin1String(M::DELETE_GROUP), {groupId});
}

void GroupsRed5Service::setGroupPermissions(qint32 groupId, qint32 permissions) {
    call(QLatin1String(M::SET_GROUP_PERMISSIONS), {groupId, permissions});
}

void GroupsRed5Service::setGroupImage(qint32 groupId, const QString& fileName) {
    call(QLatin1String(M::SET_GROUP_IMAGE), {groupId, fileName});
}

// 0x00FF80 becomes "ff80" and 0 becomes "0", so a reader must not expect six digits.
void GroupsRed5Service::setGroupColor(qint32 groupId, quint32 color) {
    call(QLatin1String(M::SET_GROUP_COLOR), {groupId, QString::number(color, 16)});
}

void GroupsRed5Service::getRuledGroupsIds(qint32 groupId) {
    call(QLatin1String(M::GET_RULED_GROUPS_IDS), {groupId});
}

void GroupsRed5Service::setRuledGroupsIds(qint32 groupId, const QList<qint32>& ids) {
    QVariantList list;
    for (qint32 id : ids)
        list.append(id);
    // Group 3 with ids 1 and 2 is sent as [3, [1, 2]]. An empty `ids` still sends the call, with
    // an empty inner list.
    call(QLatin1String(M::SET_RULED_GROUPS_IDS), {groupId, QVariant(list)});
}

// Empty text is sent too, unlike in ChatRoomRed5Service::selectManageUsers.
void GroupsRed5Service::selectManageUsersGroup(const QString& text) {
    call(QLatin1String(M::SELECT_MANAGE_USERS_GROUP), {text});
}

} // namespace brivo
