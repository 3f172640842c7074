#pragma once

#include "views/settings/SettingsScreen.h"

#include <QObject>
#include <QVariantList>

namespace brivo {

/// The personal settings screen ("Settings"): the local user's own choices of his client
/// settings, stored with "ProfileService.saveSettings".
class SettingsView : public brivo::SettingsScreen { // qualified for the QML type registrar
    Q_OBJECT
    Q_PROPERTY(bool inviteToWebcam READ inviteToWebcam WRITE setInviteToWebcam NOTIFY changed)
    Q_PROPERTY(bool inviteToRoom READ inviteToRoom WRITE setInviteToRoom NOTIFY changed)
    Q_PROPERTY(int whoCanSendPrivateMessage READ whoCanSendPrivateMessage WRITE setWhoCanSendPrivateMessage
                   NOTIFY changed)
    Q_PROPERTY(int whoCanViewWebcam READ whoCanViewWebcam WRITE setWhoCanViewWebcam NOTIFY changed)
    /// [{value, text}]: everyone, buddies only, nobody, then one entry per group.
    Q_PROPERTY(QVariantList whoCanChoices READ whoCanChoices NOTIFY whoCanChoicesChanged)
    /// The local user's group has the right to change its settings (the controls are enabled).
    Q_PROPERTY(bool mayChange READ mayChange NOTIFY changed)
public:
    explicit SettingsView(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Settings"); }
    bool inviteToWebcam() const { return m_inviteToWebcam; }
    void setInviteToWebcam(bool on);
    bool inviteToRoom() const { return m_inviteToRoom; }
    void setInviteToRoom(bool on);
    int whoCanSendPrivateMessage() const { return m_whoCanMessage; }
    void setWhoCanSendPrivateMessage(int who);
    int whoCanViewWebcam() const { return m_whoCanWebcam; }
    void setWhoCanViewWebcam(int who);
    QVariantList whoCanChoices() const;
    static bool mayChange();

    /// Takes the local user's current settings into the controls.
    Q_INVOKABLE void load();
    /// Writes the controls into the local user's settings and sends them all.
    Q_INVOKABLE void save();

signals:
    void changed();
    void whoCanChoicesChanged();

private:
    bool m_inviteToWebcam = true;
    bool m_inviteToRoom = true;
    int m_whoCanMessage = -1;
    int m_whoCanWebcam = -1;
};

} // namespace brivo
