#pragma once

#include "chat/client/service/red5/BaseRed5Service.h"

#include <QObject>
#include <QString>
#include <functional>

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
    /// The result callback of a save: "Saved." (or done's text) only when the server's answer
    /// confirms it (true, a count above 0, a record), then then(); anything else says it was
    /// not stored.
    BaseRed5Service::ResultCallback saved(std::function<void()> then = {}, const QString& done = {});

private:
    QString m_status;
};

} // namespace brivo
