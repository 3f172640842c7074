#pragma once

#include "chat/client/service/red5/BaseRed5Service.h"

#include <QList>

namespace brivo {

/// "GroupsService": user groups.
class GroupsRed5Service : public BaseRed5Service {
public:
    using BaseRed5Service::BaseRed5Service;

    void getGroups();
    void createGroup(const QString& name);
    void deleteGroup(qint32 groupId);
    void setGroupPermissions(qint32 groupId, qint32 permissions);
    void setGroupImage(qint32 groupId, const QString& fileName);
    /// The colour travels as lower-case hexadecimal without prefix or leading zeros (blue: "ff").
    void setGroupColor(qint32 groupId, quint32 color);
    void getRuledGroupsIds(qint32 groupId);
    /// The ids travel as one list.
    void setRuledGroupsIds(qint32 groupId, const QList<qint32>& ids);
    void selectManageUsersGroup(const QString& text);
};

} // namespace brivo
