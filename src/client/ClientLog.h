#pragma once

#include <QLoggingCategory>

// One category per class that logs. Passwords, digests and access tokens never go to a log.
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
Q_DECLARE_LOGGING_CATEGORY(lcPreferenceStore)
Q_DECLARE_LOGGING_CATEGORY(lcConnectionManager)
Q_DECLARE_LOGGING_CATEGORY(lcRed5Service)
Q_DECLARE_LOGGING_CATEGORY(lcServerEvents)
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
