/*
 * Holds the local user's privacy choices as form fields, apart from the session's settings. load()
 * copies the settings into the fields, the setters change only the fields, and save() sends a copy
 * built from them. The session's own settings follow when the server confirms. Both load() and
 * save() do nothing while there is no local client or it has no settings.
 */
#include "views/settings/SettingsView.h"

#include "chat/client/Permissions.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/ClientSettings.h"
#include "chat/client/WhoCan.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/service/red5/ProfileRed5Service.h"

namespace brivo {

SettingsView::SettingsView(QObject* parent)
    : SettingsScreen(parent) {
    // The list of choices has one entry per group, so it must be read again when the groups
    // change.
    connect(GroupsManager::getInstance(), &GroupsManager::groupsChanged, this,
            &SettingsView::whoCanChoicesChanged);
}

void SettingsView::setInviteToWebcam(bool on) {
    // Setting the value already held does nothing, so a control that writes back what it was just
    // given neither signals again nor clears a "Saved." status. The other setters keep the same
    // rule.
    if (on != m_inviteToWebcam) {
        m_inviteToWebcam = on;
        emit changed();
        edited();
    }
}

void SettingsView::setInviteToRoom(bool on) {
    if (on != m_inviteToRoom) {
        m_inviteToRoom = on;
        emit changed();
        edited();
    }
}

void SettingsView::setWhoCanSendPrivateMessage(int who) {
    if (who != m_whoCanMessage) {
        m_whoCanMessage = who;
        emit changed();
        edited();
    }
}

void SettingsView::setWhoCanViewWebcam(int who) {
    if (who != m_whoCanWebcam) {
        m_whoCanWebcam = who;
        emit changed();
        edited();
    }
}

QVariantList SettingsView::whoCanChoices() const {
    QVariantList list{
        QVariantMap{{"value", WhoCanSendPrivateMesssage::EVERYONE}, {"text", tr("Everyone")}},
        QVariantMap{{"value", WhoCanSendPrivateMesssage::FRIENDS}, {"text", tr("Buddies only")}},
        QVariantMap{{"value", WhoCanSendPrivateMesssage::NOBODY}, {"text", tr("Nobody")}},
    };
    // Group ids share one number range with the three fixed values above, so a single int can hold
    // either kind of choice.
    for (const auto& g : GroupsManager::getInstance()->groups()->groups())
        list.append(QVariantMap{{"value", g->id()}, {"text", tr("Group %1").arg(g->name())}});
    return list;
}

void SettingsView::load() {
    const auto local = ChatClient::getLocalChatClient();
    ClientSettings* s = local ? local->settings() : nullptr;
    if (!s)
        return;
    // The fields are written directly, not through the setters: one signal covers all four, and
    // filling the form does not count as an edit.
    m_inviteToWebcam = s->allowOthersInviteToWebcam();
    m_inviteToRoom = s->allowOthersInviteToRoom();
    m_whoCanMessage = s->whoCanSendPrivateMessage();
    m_whoCanWebcam = s->whoCanViewWebcam();
    // Also makes the screen read mayChange again, which has no signal of its own.
    emit changed();
    setStatus(QString());
}

bool SettingsView::mayChange() {
    return ChatClient::localGroupAllows(Permissions::CHANGE_SETTINGS);
}

void SettingsView::save() {
    const auto local = ChatClient::getLocalChatClient();
    ClientSettings* s = local ? local->settings() : nullptr;
    if (!s)
        return;
    if (!mayChange())
        return setStatus(tr("Your group may not change its settings."));
    // What is sent is a copy: the session's settings change only once the server stored them.
    ClientSettings next(s->toJson());
    next.setAllowOthersInviteToWebcam(m_inviteToWebcam);
    next.setAllowOthersInviteToRoom(m_inviteToRoom);
    next.setWhoCanSendPrivateMessage(m_whoCanMessage);
    next.setWhoCanViewWebcam(m_whoCanWebcam);
    setStatus(tr("Saving…"));
    // Copied now because the controls may change while the call is under way; the session must
    // take the values that were sent, not later ones.
    const bool webcam = m_inviteToWebcam, room = m_inviteToRoom;
    const int message = m_whoCanMessage, viewWebcam = m_whoCanWebcam;
    ProfileRed5Service(this, saved([webcam, room, message, viewWebcam] {
                           const auto local = ChatClient::getLocalChatClient();
                           // Looked up again when the answer arrives, since the pointer taken
                           // before the call may no longer be the local client's settings.
                           if (ClientSettings* now = local ? local->settings() : nullptr) {
                               now->setAllowOthersInviteToWebcam(webcam);
                               now->setAllowOthersInviteToRoom(room);
                               now->setWhoCanSendPrivateMessage(message);
                               now->setWhoCanViewWebcam(viewWebcam);
                           }
                       }),
                       refused())
        .saveSettings(next);
}

} // namespace brivo
