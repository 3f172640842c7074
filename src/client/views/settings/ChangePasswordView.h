#pragma once

#include "views/settings/SettingsScreen.h"

#include <QObject>

namespace brivo {

/// Change password ("ChangePaswordView"): current, new and confirmed password; both leave the
/// client as digests ("DataService.changePassword").
class ChangePasswordView : public brivo::SettingsScreen { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(QString TIcurrentPWD MEMBER m_current NOTIFY changed)
    Q_PROPERTY(QString TInewPWD MEMBER m_new NOTIFY changed)
    Q_PROPERTY(QString TIconfirmNewPWD MEMBER m_confirm NOTIFY changed)
public:
    using SettingsScreen::SettingsScreen;
    /// Checks the form, then sends; the fields are emptied once the server has changed it.
    Q_INVOKABLE void save();
    void setFields(const QString& current, const QString& newPassword, const QString& confirm);

signals:
    void changed();

private:
    QString m_current;
    QString m_new;
    QString m_confirm;
};

} // namespace brivo
