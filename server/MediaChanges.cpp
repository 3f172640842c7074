#include "server/MediaChanges.h"

#include <utility>

namespace brivo::server {

MediaChanges::MediaChanges(QObject* parent)
    : QObject(parent) {}

void MediaChanges::changed(Id userId) {
    m_dirty.insert(userId);
    if (!m_applyQueued) {
        // Calls apply their changes before they answer; whatever else changed them (time-outs,
        // ban ends) is applied once this turn of the event loop is done.
        m_applyQueued = true;
        QMetaObject::invokeMethod(this, &MediaChanges::apply, Qt::QueuedConnection);
    }
}

void MediaChanges::changedForAll() {
    m_dirtyAll = true;
    changed(0);
}

void MediaChanges::apply() {
    m_applyQueued = false;
    if (m_dirty.isEmpty() && !m_dirtyAll)
        return;
    const QSet<Id> users = std::exchange(m_dirty, {});
    const bool all = std::exchange(m_dirtyAll, false);
    if (m_media)
        m_media->mediaRulesChanged(users, all);
}

void MediaChanges::unpublishUser(Id userId, const QString& reason) {
    if (m_media)
        m_media->unpublishUser(userId, reason);
}

void MediaChanges::sessionEnding(const Session& session) {
    if (m_media)
        m_media->sessionEnding(session);
}

} // namespace brivo::server
