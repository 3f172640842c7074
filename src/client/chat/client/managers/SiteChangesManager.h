#pragma once

#include "util/Singleton.h"

#include <QObject>

namespace brivo {

class ServerEvent;

/// Keeps the session current when an administrator changes the site: fetches the groups again
/// after "notification.groups.changed" and merges the values of "notification.options.changed"
/// into the options table (voice, video and the notice templates with it); takes the smilies of
/// "notification.smilies.changed" into the palette.
class SiteChangesManager : public QObject, public Singleton<SiteChangesManager> {
    Q_OBJECT
signals:
    /// After the options table took new values.
    void optionsChanged();

private:
    friend class Singleton<SiteChangesManager>;
    SiteChangesManager();
    void onGroupsChanged(ServerEvent& e);
    void onOptionsChanged(ServerEvent& e);
    void onSmiliesChanged(ServerEvent& e);
};

} // namespace brivo
