#pragma once

#include <QObject>

namespace brivo {

class ServerEvent;

/// Keeps the session current when an administrator changes the site: fetches the groups again
/// after "notification.groups.changed" and merges the values of "notification.options.changed"
/// into the options table (voice, video and the notice templates with it).
class SiteChangesManager : public QObject {
    Q_OBJECT
public:
    static SiteChangesManager* getInstance();
    static void resetInstance();

signals:
    /// After the options table took new values.
    void optionsChanged();

private:
    SiteChangesManager();
    void onGroupsChanged(ServerEvent& e);
    void onOptionsChanged(ServerEvent& e);
};

} // namespace brivo
