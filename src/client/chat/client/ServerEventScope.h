#pragma once

#include "protocol/ServerEventTypes.h"

namespace brivo {

/// Scopes of a server event record.
struct ServerEventScope {
    static constexpr int PERSONAL = protocol::ServerEventScopes::PERSONAL;
    static constexpr int ROOM = protocol::ServerEventScopes::ROOM;
    static constexpr int GLOBAL = protocol::ServerEventScopes::GLOBAL;
};

} // namespace brivo
