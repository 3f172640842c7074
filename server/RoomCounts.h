#pragma once

#include "amf/AmfValue.h"
#include "storage/Id.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>

namespace brivo::server {

class EventRouter;
class SessionRegistry;

/// Tells every client a room's member count whenever it changes, whatever changed it (entries,
/// leaves, kicks, bans, deletions, time-outs, visibility): rooms are marked as their members
/// change and their counts go out once the work at hand is done, only where a count moved.
/// Viewers whose group may watch invisible users get the count of all members, the others the
/// visible ones (and themselves), as "requestClientsCount" answers them.
class RoomCounts : public QObject {
    Q_OBJECT
public:
    /// Whether the viewer's group may watch invisible users.
    using SeesInvisible = std::function<bool(Id groupId)>;

    RoomCounts(SessionRegistry& sessions, EventRouter& events, SeesInvisible seesInvisible,
               QObject* parent = nullptr);

    /// The room's members or their visibility changed (or may have).
    void roomChanged(Id roomId);
    /// Sends the counts that moved since the last time (at once; normally it runs by itself).
    void flush();

private:
    static amf::Value record(Id roomId, int count);

    struct Count {
        int all = 0;
        int visible = 0;
        bool operator==(const Count&) const = default;
    };

    SessionRegistry& m_sessions;
    EventRouter& m_events;
    SeesInvisible m_seesInvisible;
    QSet<Id> m_changed;
    QHash<Id, Count> m_sent; ///< room -> the count last sent
    QTimer m_flush;
};

} // namespace brivo::server
