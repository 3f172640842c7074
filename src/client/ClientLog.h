#pragma once

#include <QLoggingCategory>

// One category per class that logs. Passwords, digests and access tokens never go to a log.
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
Q_DECLARE_LOGGING_CATEGORY(lcLocalPreferenceStore)
Q_DECLARE_LOGGING_CATEGORY(lcRed5CommandNetConnectionManager)
Q_DECLARE_LOGGING_CATEGORY(lcServerEventsManager)
Q_DECLARE_LOGGING_CATEGORY(lcBrivoAppStartup)
Q_DECLARE_LOGGING_CATEGORY(lcRemoteMediaNetStream)
Q_DECLARE_LOGGING_CATEGORY(lcMediaRemoteStreamsManager)
Q_DECLARE_LOGGING_CATEGORY(lcPrivateChatView)
