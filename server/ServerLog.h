#pragma once

#include <QLoggingCategory>

// Logging categories of the chat server application, one per class that logs.
// ChatCore's remote methods (the *Methods.cpp files) log under ChatCore's.
Q_DECLARE_LOGGING_CATEGORY(lcChatServer)          // "brivo.server.chatserver"
Q_DECLARE_LOGGING_CATEGORY(lcChatApplication)     // "brivo.server.chatapplication"
Q_DECLARE_LOGGING_CATEGORY(lcChatCore)            // "brivo.server.chatcore"
Q_DECLARE_LOGGING_CATEGORY(lcEventRouter)         // "brivo.server.eventrouter"
Q_DECLARE_LOGGING_CATEGORY(lcVideoAvatarRecorder) // "brivo.server.videoavatarrecorder"
