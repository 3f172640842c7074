/*
 * Applies administrator changes that arrive as server events while the session is running. The
 * constructor subscribes three handlers with the events manager, so an instance must exist before
 * any of these events can be handled. Each handler passes the news on to the singleton that owns
 * the data: groups, smilies, or options with their notice templates. Nothing is kept here.
 */
#include "chat/client/managers/SiteChangesManager.h"

#include "chat/client/Options.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/InfoMessagesManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/SmiliesManager.h"
#include "protocol/ServerEventTypes.h"
#include "util/VariantUtil.h"

namespace brivo {

SiteChangesManager::SiteChangesManager() {
    auto* events = ServerEventsManager::getInstance();
    events->subscribe(QLatin1String(protocol::ServerEventTypes::NOTIFICATION_GROUPS_CHANGED), this,
                      &SiteChangesManager::onGroupsChanged);
    events->subscribe(QLatin1String(protocol::ServerEventTypes::NOTIFICATION_OPTIONS_CHANGED), this,
                      &SiteChangesManager::onOptionsChanged);
    events->subscribe(QLatin1String(protocol::ServerEventTypes::NOTIFICATION_SMILIES_CHANGED), this,
                      &SiteChangesManager::onSmiliesChanged);
}

void SiteChangesManager::onSmiliesChanged(ServerEvent& e) {
    // A body that is no list is no smiley list: the palette stays as it is.
    if (e.body().typeId() != QMetaType::QVariantList)
        return;
    auto* smilies = SmiliesManager::getInstance();
    // The list is replaced before the pictures are registered, because registerImages() walks the
    // list as it stands at that moment.
    smilies->setSmileys(e.body().toList());
    smilies->registerImages();
}

// The event is a bare trigger: its body goes unread and update() is left to bring the new state.
void SiteChangesManager::onGroupsChanged(ServerEvent&) {
    GroupsManager::getInstance()->update();
}

void SiteChangesManager::onOptionsChanged(ServerEvent& e) {
    const QVariantMap changed = VariantUtil::toMap(e.body());
    if (changed.isEmpty())
        return;
    Options* options = Options::getInstance();
    // The event may name just some options, so its values are laid over a copy of the whole table.
    // A table of voice 1 and video 1 with a change of video 0 ends as voice 1 and video 0.
    QVariantMap all = VariantUtil::toMap(options->allOptions());
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        all.insert(it.key(), it.value());
    options->setAllOptions(all);
    // The key is tested first because a change that leaves voice out would otherwise hand
    // setVoice() a result read from an invalid value.
    if (changed.contains(QStringLiteral("voice")))
        options->setVoice(VariantUtil::isOne(changed.value(QStringLiteral("voice"))));
    if (changed.contains(QStringLiteral("video")))
        options->setVideo(VariantUtil::isOne(changed.value(QStringLiteral("video"))));
    auto* info = InfoMessagesManager::getInstance();
    const std::pair<QString, const char*> notices[] = {
        {InfoMessagesManager::ENTER_ROOM, "message_enter_room"},
        {InfoMessagesManager::LEAVE_ROOM, "message_leave_room"},
        {InfoMessagesManager::TIMED_ROOM, "message_timedout"},
    };
    for (const auto& [name, key] : notices)
        if (changed.contains(QLatin1String(key)))
            info->addMessage(name, changed.value(QLatin1String(key)));
    // Sent last, so that a listener finds the table, both flags and the notice templates already
    // updated.
    emit optionsChanged();
}

} // namespace brivo
