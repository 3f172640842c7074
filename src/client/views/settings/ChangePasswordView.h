#pragma once

#include <QObject>

namespace brivo {

/// Change password ("ChangePaswordView"): current, new and confirmed password; both leave the
/// client as digests ("DataService.changePassword").
class ChangePasswordView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString TIcurrentPWD MEMBER m_current NOTIFY changed)
    Q_PROPERTY(QString TInewPWD MEMBER m_new NOTIFY changed)
    Q_PROPERTY(QString TIconfirmNewPWD MEMBER m_confirm NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
public:
    using QObject::QObject;
    QString status() const { return m_status; }
    /// Checks the form, then sends; the fields are emptied once the server has changed it.
    Q_INVOKABLE void save();
    void setFields(const QString& current, const QString& newPassword, const QString& confirm);

signals:
    void changed();
    void statusChanged();

private:
    void setStatus(const QString& status);
    QString m_current;
    QString m_new;
    QString m_confirm;
    QString m_status;
};

} // namespace brivo
