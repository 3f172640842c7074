/*
 * Declares the bot's logging categories for sources that log to them.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBotSession)
Q_DECLARE_LOGGING_CATEGORY(lcFaultProxy)
Q_DECLARE_LOGGING_CATEGORY(lcBotScenario)
