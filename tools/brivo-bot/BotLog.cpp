/*
 * Defines the three logging categories, with debug output off by default.
 */
#include "BotLog.h"

Q_LOGGING_CATEGORY(lcBotSession, "brivo.bot.BotSession", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFaultProxy, "brivo.bot.FaultProxy", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBotScenario, "brivo.bot.BotScenario", QtInfoMsg)
