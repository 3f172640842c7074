#pragma once

#include "chat/client/service/red5/BaseRed5Service.h"

#include <QObject>
#include <QString>

namespace brivo {

/// Base of the settings screens: the status line under their controls, where a remote call the
/// server refused says why instead of leaving "Saving…" standing.
class SettingsScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
public:
    using QObject::QObject;
    QString status() const { return m_status; }

    /// The status a refusal shows: the server's words, or a general refusal when it gave none.
    static QString refusalText(const QVariant& fault);

signals:
    void statusChanged();

protected:
    void setStatus(const QString& status);
    /// The fault callback for this screen's calls (made with the screen as their context).
    BaseRed5Service::FaultCallback refused();

private:
    QString m_status;
};

} // namespace brivo
