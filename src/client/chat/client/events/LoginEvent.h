#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace brivo {

/// Raised on the login manager. LOGIN_SUCCESS carries the initial data record, LOGIN_FAILED the
/// text to show (the server's "message", or "Failed to get initial data.").
struct LoginEvent {
    static inline const QString LOGIN_SUCCESS = QStringLiteral("loginEventLoginSuccess");
    static inline const QString LOGIN_FAILED = QStringLiteral("loginEventLoginFailed");

    QVariant initialData;
};

/// Raised on the login manager when the logout call has been answered.
struct LogoutEvent {
    static inline const QString LOGOUT_SUCCESS = QStringLiteral("logoutSuccess");
};

} // namespace brivo

Q_DECLARE_METATYPE(brivo::LoginEvent)
