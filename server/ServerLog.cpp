/*
 * Defines the declared logging categories once for the program; their strings are what logging
 * filter rules match.
 */
#include "server/ServerLog.h"

Q_LOGGING_CATEGORY(lcChatServer, "brivo.server.chatserver")
Q_LOGGING_CATEGORY(lcChatApplication, "brivo.server.chatapplication")
Q_LOGGING_CATEGORY(lcChatCore, "brivo.server.chatcore")
Q_LOGGING_CATEGORY(lcEventRouter, "brivo.server.eventrouter")
Q_LOGGING_CATEGORY(lcVideoAvatarRecorder, "brivo.server.videoavatarrecorder")
