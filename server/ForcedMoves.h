#pragma once

#include "server/storage/Id.h"

#include <QHash>

namespace brivo::server {

/// Rooms a moderator moved a user to: he may enter that one once, regardless of its password
/// and size.
class ForcedMoves {
public:
    void allow(Id userId, Id roomId) { m_rooms.insert(userId, roomId); }
    bool has(Id userId, Id roomId) const {
        const auto it = m_rooms.constFind(userId);
        return it != m_rooms.cend() && it.value() == roomId;
    }
    /// True (and used up) when the user was moved to this room.
    bool take(Id userId, Id roomId) {
        if (!has(userId, roomId))
            return false;
        m_rooms.remove(userId);
        return true;
    }
    /// His session ended.
    void forget(Id userId) { m_rooms.remove(userId); }

private:
    QHash<Id, Id> m_rooms;
};

} // namespace brivo::server
