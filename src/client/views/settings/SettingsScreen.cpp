/*
 * Keeps a screen's status line and builds the callbacks that write it when a remote call ends. A
 * confirmed save marks the line, and the user's next edit clears it; any other status drops that
 * mark.
 */
#include "views/settings/SettingsScreen.h"

#include "util/VariantUtil.h"

namespace brivo {

QString SettingsScreen::refusalText(const QVariant& fault) {
    const QString words = fault.toString().trimmed().left(200);
    return words.isEmpty() ? tr("The server refused this.") : tr("Refused: %1").arg(words);
}

void SettingsScreen::setStatus(const QString& status) {
    m_confirmed = false;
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

BaseRed5Service::ResultCallback SettingsScreen::saved(std::function<void()> then, const QString& done) {
    return [this, then = std::move(then), done](const QVariant& result) {
        // A map passes whatever it holds. For other answers the strings "0" and "false" are turned
        // down here, on top of whatever isTruthy() rejects.
        const bool confirmed = result.typeId() == QMetaType::QVariantMap ||
                               (VariantUtil::isTruthy(result) && VariantUtil::toString(result) != "0" &&
                                VariantUtil::toString(result) != QLatin1String("false"));
        if (!confirmed) {
            setStatus(tr("The server did not store this."));
            return;
        }
        setConfirmation(done.isEmpty() ? tr("Saved.") : done);
        if (then)
            then();
    };
}

void SettingsScreen::edited() {
    if (m_confirmed && m_filling == 0)
        setStatus({});
}

void SettingsScreen::setConfirmation(const QString& status) {
    setStatus(status);
    // Set after setStatus(), which resets the flag.
    m_confirmed = true;
}

} // namespace brivo
