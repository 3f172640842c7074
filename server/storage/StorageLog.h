/*
 * Declares the logging categories so that several source files can log through the same ones.
 */
#pragma once

#include <QLoggingCategory>

namespace brivo::server {

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)      // "brivo.server.database"
Q_DECLARE_LOGGING_CATEGORY(lcDemoSeeder)    // "brivo.server.demoseeder"
Q_DECLARE_LOGGING_CATEGORY(lcAdminCommands) // "brivo.server.admincommands"

} // namespace brivo::server
