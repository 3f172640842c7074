#pragma once

#include <QLoggingCategory>

// Logging categories of the chat server application, one per class that logs.
Q_DECLARE_LOGGING_CATEGORY(lcChatServer)
Q_DECLARE_LOGGING_CATEGORY(lcChatApplication)
Q_DECLARE_LOGGING_CATEGORY(lcChatCalls)
Q_DECLARE_LOGGING_CATEGORY(lcEventRouter)
Q_DECLARE_LOGGING_CATEGORY(lcSessions)
Q_DECLARE_LOGGING_CATEGORY(lcModeration)
Q_DECLARE_LOGGING_CATEGORY(lcMediaRelay)
