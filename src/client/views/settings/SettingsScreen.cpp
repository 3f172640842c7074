/*
 * Keeps the status line of a settings screen and turns a failed call's fault into its text, cut to
 * 200 characters.
 */
#include "views/settings/SettingsScreen.h"

namespace brivo {

QString SettingsScreen::refusalText(const QVariant& fault) {
    const QString words = fault.toString().trimmed().left(200);
    return words.isEmpty() ? tr("The server refused this.") : tr("Refused: %1").arg(words);
}

void SettingsScreen::setStatus(const QString& status) {
    if (status != m_status) {
        m_status = status;
        emit statusChanged();
    }
}

BaseRed5Service::FaultCallback SettingsScreen::refused() {
    return [this](const QVariant& fault) {
        setStatus(refusalText(fault));
    };
}

} // namespace brivo
