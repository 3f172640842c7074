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
    /// The user changed the form: a "Saved." said before is true no longer and goes. Other
    /// statuses (a refusal, "Saving…") stay.
    void edited();
    /// A status that confirms a save (it goes with the next edit).
    void setConfirmation(const QString& status);
    /// While one lives, the screen fills its own fields (from the server): no edit.
    class Filling {
    public:
        explicit Filling(SettingsScreen* screen)
            : m_screen(screen) {
            ++m_screen->m_filling;
        }
        ~Filling() { --m_screen->m_filling; }
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

    private:
        SettingsScreen* m_screen;
    };

private:
    QString m_status;
    bool m_confirmed = false; ///< the status confirms a save
    int m_filling = 0;
};

} // namespace brivo
