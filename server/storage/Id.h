#pragma once

#include <QtGlobal>

namespace brivo::server {

/// The id of a stored user, room, group, ban or message: the database's 64-bit row id, one type
/// from the tables up to the sessions and the event records.
using Id = qint64;

} // namespace brivo::server
