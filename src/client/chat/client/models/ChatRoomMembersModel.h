#pragma once

#include "chat/client/models/ClientListModel.h"

namespace brivo {

/// A room's member list. Shown: everybody while the local user's client does not exist, the local
/// user himself, and visible members, or all members when the local user has no group or his
/// group has allowWatchInvisible. Sorted by group rank (higher permission value first, the group
/// of id 4 after every other group, members without a loaded group last), then by nickname
/// ignoring case.
class ChatRoomMembersModel : public brivo::ClientListModel { // qualified for the QML type registrar
    Q_OBJECT
public:
    /// Id of the group listed after every other.
    static constexpr qint32 LAST_GROUP_ID = 4;

    using ClientListModel::ClientListModel;

protected:
    bool accepts(const ChatClient& client) const override;
    SortKey makeKey(const ChatClient& client) const override;
    quint64 globalState() const override;
};

} // namespace brivo
