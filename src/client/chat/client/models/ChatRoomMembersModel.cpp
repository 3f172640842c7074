/*
 * Supplies the room-specific filter, sort rank and state value to the base list model. All three
 * look up their inputs at the time of the call.
 */
#include "chat/client/models/ChatRoomMembersModel.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/models/ChatClient.h"

namespace brivo {

namespace {
// What the filter reads of the local user, looked up now.
struct LocalView {
    const ChatClient* client = nullptr;
    bool seesAll = true;
};

LocalView localView() {
    LocalView v;
    const auto local = ChatClient::getLocalChatClient();
    v.client = local.data();
    if (!local)
        return v;
    // Members of a group without allowWatchInvisible see only the visible members.
    const auto group = local->group();
    // No group means no restriction, the same as having no local client.
    v.seesAll = !group || group->permissions()->allowWatchInvisible();
    return v;
}
} // namespace

bool ChatRoomMembersModel::accepts(const ChatClient& client) const {
    const LocalView local = localView();
    return !local.client || local.seesAll || local.client->id() == client.id() || isVisible(client);
}

ClientListModel::SortKey ChatRoomMembersModel::makeKey(const ChatClient& client) const {
    const auto group = groupOf(client);
    SortKey k = baseKey(client, group.data());
    // The class outweighs the permission value: group 4 with value 100 still sorts after another
    // group with value 1.
    k.rankClass = !group ? 2 : (group->id() == LAST_GROUP_ID ? 1 : 0);
    return k;
}

quint64 ChatRoomMembersModel::globalState() const {
    const LocalView local = localView();
    // A new local client or permission changes the filter's result for entries never marked as
    // changed, so both are mixed in to make refresh() go over everybody.
    quint64 h = GroupsManager::rankEpoch();
    h = h * 1000003u ^ quintptr(local.client);
    h = h * 1000003u ^ (local.seesAll ? 1u : 2u);
    return h;
}

} // namespace brivo
