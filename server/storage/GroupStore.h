#pragma once

#include "Id.h"
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace brivo::server {

class Database;

/// Permission bits of a group (what its members may do).
enum GroupPermission : qint32 {
    AllowKick = 1,
    AllowBan = 2,
    AllowMuteText = 4,
    AllowMuteMic = 8,
    AllowClearText = 16,
    AllowUseChat = 32,
    AllowSendMessage = 64,
    AllowUseMic = 128,
    AllowCreateRoom = 256,
    AllowMutedSpeak = 512,
    AllowChangeSettings = 1024,
    AllowGlobalMessages = 2048,
    AllowUseIP2C = 4096,
    AllowSwitchRoom = 8192,
    AllowInvisibility = 16384,
    AllowWatchInvisible = 32768,
    AllowSpyChat = 65536,
};
/// The bits that act on another user; only these count over a ruled group.
constexpr qint32 kRulingPermissionMask =
    AllowKick | AllowBan | AllowMuteText | AllowMuteMic | AllowSwitchRoom;

/// Administration tab bits of a group.
enum GroupTab : qint32 {
    TabProfile = 1,
    TabSettings = 2,
    TabGroups = 4,
    TabUsers = 8,
    TabChat = 16,
    TabEmoticons = 32,
    TabTemplate = 64,
    TabBannedIp = 128,
    TabRooms = 256,
    TabChatOptions = 512,
    TabTwitterFacebook = 1024,
    TabAdvertisement = 2048,
    TabChangePassword = 4096,
    TabLogs = 8192,
};

/// User groups and which groups each group rules.
/// Group record: "id" (qint64), "name", "color" (hex text RRGGBB), "image" (file name, may be empty),
/// "permissions" (int bits), "tabs_permissions" (int bits).
class GroupStore {
public:
    explicit GroupStore(Database& db)
        : m_db(db) {}

    /// New group; id chosen by the database unless given. nullopt when the name is empty or taken.
    std::optional<Id> create(const QString& name, const QString& color = QStringLiteral("000000"),
                             const QString& image = {}, qint32 permissions = 0, qint32 tabs = 0,
                             std::optional<Id> id = std::nullopt);
    /// All groups ordered by id.
    QVariantList all() const;
    std::optional<QVariantMap> byId(Id id) const;
    std::optional<QVariantMap> byName(const QString& name) const;
    bool rename(Id id, const QString& name);
    bool setPermissions(Id id, qint32 permissions);
    bool setTabsPermissions(Id id, qint32 tabs);
    /// Colour as hex text without prefix (leading zeros optional, stored as given, lower/upper kept).
    bool setColor(Id id, const QString& hexColor);
    bool setImage(Id id, const QString& fileName);
    /// Deletes the group; its users move to moveUsersTo. False when either group is missing or equal.
    bool remove(Id id, Id moveUsersTo);

    /// Ids of the groups that members of groupId rule.
    QList<Id> ruledGroupIds(Id groupId) const;
    /// Replaces the ruled set (unknown ids are dropped).
    bool setRuledGroupIds(Id groupId, const QList<Id>& ruled);
    /// What a member of rulerGroupId may do to a member of targetGroupId: the ruler's permission
    /// bits within kRulingPermissionMask when it rules the target's group, otherwise 0.
    qint32 permissionsOver(Id rulerGroupId, Id targetGroupId) const;
    /// The initial data's "activePermissions": [{"group": id, "permission": bits}] for every group.
    QVariantList activePermissions(Id rulerGroupId) const;

private:
    Database& m_db;
};

} // namespace brivo::server
