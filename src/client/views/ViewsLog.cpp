/*
 * Defines the logging categories that ViewsLog.h declares for the screens' behaviour classes.
 */
#include "views/ViewsLog.h"

Q_LOGGING_CATEGORY(lcBrivoApp, "brivo.client.brivoapp")
Q_LOGGING_CATEGORY(lcLogin, "brivo.client.login")
Q_LOGGING_CATEGORY(lcPrivateVoiceCall, "brivo.client.privatevoicecall")
