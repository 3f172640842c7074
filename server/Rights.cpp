/*
 * Answers permission questions from three sources: live sessions, the stored groups, users and
 * contacts, and the injected clock. The checks between users come down to the ruling bits of the
 * actor's group over the target's, combined with the target's own setting or invitations. Nothing
 * is cached or changed here, so each call reflects the state at that moment.
 */
#include "server/Rights.h"

#include "server/SessionRegistry.h"
#include "server/storage/ChatStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brivo::server {

Rights::Rights(ChatStore& store, const SessionRegistry& sessions, std::function<QDateTime()> now)
    : m_store(store)
    , m_sessions(sessions)
    , m_now(std::move(now)) {}

qint32 Rights::groupPermissions(Id groupId) const {
    const auto g = m_store.groups().byId(groupId);
    return g ? g->value("permissions").toInt() : 0;
}

qint32 Rights::groupTabs(Id groupId) const {
    const auto g = m_store.groups().byId(groupId);
    return g ? g->value("tabs_permissions").toInt() : 0;
}

Id Rights::groupOfUser(Id userId) const {
    // A live session's group wins over the stored row; 0 means the user is unknown, which callers
    // treat as no group.
    if (const Session* s = m_sessions.byUser(userId))
        return s->groupId;
    const auto row = m_store.users().byId(userId);
    return row ? row->value("group_id").toLongLong() : 0;
}

qint32 Rights::permissionsOver(const Session& actor, Id targetUserId) const {
    if (targetUserId == actor.userId)
        return 0; // nobody moderates himself
    const Id targetGroup = groupOfUser(targetUserId);
    if (!targetGroup)
        return 0;
    return m_store.groups().permissionsOver(actor.groupId, targetGroup);
}

bool Rights::seesAddressOf(const Session& viewer, Id groupId) const {
    return m_store.groups().permissionsOver(viewer.groupId, groupId) != 0;
}

bool Rights::mayContact(const Session& sender, Id receiverId) const {
    // Ruling comes first, so it overrides even a setting of -3 (nobody).
    if (permissionsOver(sender, receiverId) != 0)
        return true;
    QString settingsJson;
    if (const Session* r = m_sessions.byUser(receiverId))
        settingsJson = r->row.value("settings").toString();
    else
        settingsJson = m_store.users().settings(receiverId);
    const QJsonObject settings = QJsonDocument::fromJson(settingsJson.toUtf8()).object();
    // A missing setting, or text that does not parse into an object, counts as -1: everyone.
    // Otherwise -2 admits the receiver's buddies, -3 nobody, and another value is a group id: 5
    // admits only senders of group 5.
    const Id who = settings.contains("whoCanSendPrivateMessage")
                       ? settings.value("whoCanSendPrivateMessage").toVariant().toLongLong()
                       : -1;
    switch (who.value()) {
    case -1:
        return true;
    case -2:
        return m_store.contacts().has(ContactStore::Kind::Buddy, receiverId, sender.userId);
    case -3:
        return false;
    default:
        return who == sender.groupId;
    }
}

bool Rights::isBlockedBy(Id receiverId, const Session& sender) const {
    return m_store.contacts().has(ContactStore::Kind::Blocked, receiverId, sender.userId);
}

bool Rights::mayWatchWebcam(const Session& viewer, const Session& publisher) const {
    if (&viewer == &publisher || publisher.webcamInvited.contains(viewer.userId))
        return true;
    switch (publisher.whoCanViewWebcam.value()) {
    case -1:
        return true;
    case -2:
        if (m_store.contacts().has(ContactStore::Kind::Buddy, publisher.userId, viewer.userId))
            return true;
        // Leaves the switch instead of refusing, so that a viewer who rules the publisher still
        // gets in below.
        break;
    case -3:
        break;
    default:
        if (publisher.whoCanViewWebcam == viewer.groupId)
            return true;
    }
    return permissionsOver(viewer, publisher.userId) != 0;
}

rtmp::MediaKinds Rights::publishableMedia(const Session& s) const {
    const QDateTime t = m_now();
    rtmp::MediaKinds media;
    // An invalid ban date means no ban, and a ban ends at its exact instant, since it must lie
    // strictly after t.
    media.video = m_store.options().flag("video") && !(s.videoBanUntil.isValid() && s.videoBanUntil > t);
    media.audio = m_store.options().flag("voice") && (groupPermissions(s.groupId) & AllowUseMic) &&
                  !(s.audioBanUntil.isValid() && s.audioBanUntil > t);
    return media;
}

} // namespace brivo::server
