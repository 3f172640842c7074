#pragma once

#include "server/storage/Id.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace brivo::server {

struct Session;

/// Where the chat's rules reach the media (the stream relay and the media connections).
class MediaControl {
public:
    virtual ~MediaControl() = default;
    /// Publications and players of these users (of every user when all) are to be asked again.
    virtual void mediaRulesChanged(const QSet<Id>& users, bool all) = 0;
    /// The session is about to end: what belongs to it (media connections) goes with it.
    virtual void sessionEnding(const Session& session) = 0;
    /// Ends the user's publications, telling the publisher why.
    virtual void unpublishUser(Id userId, const QString& reason) = 0;
};

/// What decides who may play and publish changed (room, settings, bans, contacts, group, site
/// switches): the users are gathered and the media asked about them again once, when the call
/// or happening is done.
class MediaChanges : public QObject {
    Q_OBJECT
public:
    explicit MediaChanges(QObject* parent = nullptr);

    void setControl(MediaControl* media) { m_media = media; }
    /// The user's publications and players are to be asked about again.
    void changed(Id userId);
    /// The same for everybody.
    void changedForAll();
    /// Asks the media about what changed, now.
    void apply();
    /// Ends the user's publications (a forced room move).
    void unpublishUser(Id userId, const QString& reason);
    /// The session ends: its media connections go with it.
    void sessionEnding(const Session& session);

private:
    MediaControl* m_media = nullptr;
    QSet<Id> m_dirty;
    bool m_dirtyAll = false;
    bool m_applyQueued = false;
};

} // namespace brivo::server
