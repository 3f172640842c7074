/*
 * Defines the logging categories, whose names let filter rules switch each one separately.
 */
#include "server/storage/StorageLog.h"

namespace brivo::server {

Q_LOGGING_CATEGORY(lcDatabase, "brivo.server.database")
Q_LOGGING_CATEGORY(lcDemoSeeder, "brivo.server.demoseeder")
Q_LOGGING_CATEGORY(lcAdminCommands, "brivo.server.admincommands")

} // namespace brivo::server
