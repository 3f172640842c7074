/*
 * Checks the password form, sends the change and reports the outcome as a status text.
 */
#include "views/settings/ChangePasswordView.h"

#include "chat/client/service/red5/DataRed5Service.h"
#include "protocol/AccountRules.h"

namespace brivo {

void ChangePasswordView::setFields(const QString& current, const QString& newPassword,
                                   const QString& confirm) {
    m_current = current;
    m_new = newPassword;
    m_confirm = confirm;
    emit changed();
}

void ChangePasswordView::save() {
    // The checks stop at the first failure, so one message shows at a time and nothing is sent.
    if (m_current.isEmpty() || m_new.isEmpty())
        return setStatus(tr("Enter the current and the new password."));
    if (m_new != m_confirm)
        return setStatus(tr("The new passwords do not match."));
    if (m_new.size() < protocol::kMinPasswordLength)
        return setStatus(
            tr("The new password needs at least %1 characters.").arg(protocol::kMinPasswordLength));
    setStatus(tr("Sending…"));
    DataRed5Service(
        this,
        [this](const QVariant&) {
            // Emptied only on success; this code leaves the entries in place on a refusal, so the
            // user can correct them.
            setFields({}, {}, {});
            setStatus(tr("Your password has been changed."));
        },
        refused())
        .changePassword(m_current, m_new);
}

} // namespace brivo
