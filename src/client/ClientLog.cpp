#include "ClientLog.h"

Q_LOGGING_CATEGORY(lcConfig, "brivo.client.Config")
Q_LOGGING_CATEGORY(lcPreferenceStore, "brivo.client.PreferenceStore")
Q_LOGGING_CATEGORY(lcConnectionManager, "brivo.client.Red5CommandNetConnectionManager")
Q_LOGGING_CATEGORY(lcRed5Service, "brivo.client.BaseRed5Service")
Q_LOGGING_CATEGORY(lcServerEvents, "brivo.client.ServerEventsManager")
Q_LOGGING_CATEGORY(lcStartup, "brivo.client.StartupController")
