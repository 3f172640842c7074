/*
 * Defines the logging categories the web server's parts write to.
 */
#include "server/web/WebLog.h"

namespace brivo::server {

Q_LOGGING_CATEGORY(lcWebServer, "brivo.server.webserver")
Q_LOGGING_CATEGORY(lcRequestGuard, "brivo.server.requestguard")
Q_LOGGING_CATEGORY(lcMailSpool, "brivo.server.mailspool")

} // namespace brivo::server
