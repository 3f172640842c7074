#pragma once

#include <QLoggingCategory>

// Categories of the screens' behaviour classes.
Q_DECLARE_LOGGING_CATEGORY(lcBrivoApp)
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
Q_DECLARE_LOGGING_CATEGORY(lcPrivateVoiceCall)
