#include "views/settings/ChangePasswordView.h"

#include "chat/client/service/red5/DataRed5Service.h"

namespace brivo {

void ChangePasswordView::setFields(const QString& current, const QString& newPassword,
                                   const QString& confirm) {
    m_current = current;
    m_new = newPassword;
    m_confirm = confirm;
    emit changed();
}

void ChangePasswordView::save() {
    if (m_current.isEmpty() || m_new.isEmpty())
        return setStatus(tr("Enter the current and the new password."));
    if (m_new != m_confirm)
        return setStatus(tr("The new passwords do not match."));
    if (m_new.size() < 6)
        return setStatus(tr("The new password needs at least 6 characters."));
    // A wrong current password is refused without an answer, so the text says what to expect.
    setStatus(tr("Sending… (no change when the current password is wrong)"));
    DataRed5Service(this, [this](const QVariant&) {
        setFields({}, {}, {});
        setStatus(tr("Your password has been changed."));
    }).changePassword(m_current, m_new);
}

void ChangePasswordView::setStatus(const QString& status) {
    if (status != m_status) {
        m_status = status;
        emit statusChanged();
    }
}

} // namespace brivo
