#include "server/ServerLog.h"

Q_LOGGING_CATEGORY(lcChatServer, "brivo.server.chatserver")
Q_LOGGING_CATEGORY(lcChatApplication, "brivo.server.chatapplication")
Q_LOGGING_CATEGORY(lcChatCalls, "brivo.server.calls")
Q_LOGGING_CATEGORY(lcEventRouter, "brivo.server.eventrouter")
Q_LOGGING_CATEGORY(lcSessions, "brivo.server.sessions")
Q_LOGGING_CATEGORY(lcModeration, "brivo.server.moderation")
Q_LOGGING_CATEGORY(lcMediaRelay, "brivo.server.mediarelay")
