/*
 * Holds a working copy of four personal settings between the local user's ClientSettings and the
 * controls. load() fills the copy, the setters change only the copy, and save() writes it back and
 * sends the settings object to the server. Without a local user or his settings, both load() and
 * save() do nothing.
 */
#include "views/settings/SettingsView.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/ClientSettings.h"
#include "chat/client/WhoCan.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/service/red5/ProfileRed5Service.h"

namespace brivo {

SettingsView::SettingsView(QObject* parent)
    : SettingsScreen(parent) {
    connect(GroupsManager::getInstance(), &GroupsManager::groupsChanged, this,
            &SettingsView::whoCanChoicesChanged);
}

void SettingsView::setInviteToWebcam(bool on) {
    // Notifies only on a real change, which keeps a two-way bound control from looping.
    if (on != m_inviteToWebcam) {
        m_inviteToWebcam = on;
        emit changed();
    }
}

void SettingsView::setInviteToRoom(bool on) {
    if (on != m_inviteToRoom) {
        m_inviteToRoom = on;
        emit changed();
    }
}

void SettingsView::setWhoCanSendPrivateMessage(int who) {
    if (who != m_whoCanMessage) {
        m_whoCanMessage = who;
        emit changed();
    }
}

void SettingsView::setWhoCanViewWebcam(int who) {
    if (who != m_whoCanWebcam) {
        m_whoCanWebcam = who;
        emit changed();
    }
}

QVariantList SettingsView::whoCanChoices() const {
    QVariantList list{
        QVariantMap{{"value", WhoCanSendPrivateMesssage::EVERYONE}, {"text", tr("Everyone")}},
        QVariantMap{{"value", WhoCanSendPrivateMesssage::FRIENDS}, {"text", tr("Buddies only")}},
        QVariantMap{{"value", WhoCanSendPrivateMesssage::NOBODY}, {"text", tr("Nobody")}},
    };
    // Groups share one value range with the three fixed choices, so a stored number means either a
    // fixed choice or a group's id.
    for (const auto& g : GroupsManager::getInstance()->groups()->groups())
        list.append(QVariantMap{{"value", g->id()}, {"text", tr("Group %1").arg(g->name())}});
    return list;
}

void SettingsView::load() {
    const auto local = ChatClient::getLocalChatClient();
    ClientSettings* s = local ? local->settings() : nullptr;
    if (!s)
        return;
    m_inviteToWebcam = s->allowOthersInviteToWebcam();
    m_inviteToRoom = s->allowOthersInviteToRoom();
    m_whoCanMessage = s->whoCanSendPrivateMessage();
    m_whoCanWebcam = s->whoCanViewWebcam();
    // The fields were set directly, past their setters, so one signal covers all four.
    emit changed();
    setStatus(QString());
}

void SettingsView::save() {
    const auto local = ChatClient::getLocalChatClient();
    ClientSettings* s = local ? local->settings() : nullptr;
    if (!s)
        return;
    // The local object is updated first because it is what saveSettings() receives.
    s->setAllowOthersInviteToWebcam(m_inviteToWebcam);
    s->setAllowOthersInviteToRoom(m_inviteToRoom);
    s->setWhoCanSendPrivateMessage(m_whoCanMessage);
    s->setWhoCanViewWebcam(m_whoCanWebcam);
    setStatus(tr("Saving…"));
    ProfileRed5Service(
        this, [this](const QVariant&) { setStatus(tr("Saved.")); }, refused())
        .saveSettings(*s);
}

} // namespace brivo
