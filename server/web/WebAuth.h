#pragma once

#include "server/storage/Id.h"

#include <QString>
#include <optional>

namespace brivo::server {

/// How the web server learns who sent an upload: the chat application resolves an access token of a
/// live session to its user id. Called on the server's thread.
class WebAuth {
public:
    virtual ~WebAuth() = default;
    /// The user id of the live session holding this access token, or nullopt.
    virtual std::optional<Id> userIdForToken(const QString& token) = 0;
};

} // namespace brivo::server
