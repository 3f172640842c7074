/*
 * Declares the logging categories of the web code, so its source files can share them.
 */
#pragma once

#include <QLoggingCategory>

namespace brivo::server {

Q_DECLARE_LOGGING_CATEGORY(lcWebServer)    // "brivo.server.webserver"
Q_DECLARE_LOGGING_CATEGORY(lcRequestGuard) // "brivo.server.requestguard"
Q_DECLARE_LOGGING_CATEGORY(lcMailSpool)    // "brivo.server.mailspool"

} // namespace brivo::server
