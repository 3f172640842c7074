#include "server/RoomCounts.h"

#include "protocol/ServerEventTypes.h"
#include "server/EventRouter.h"
#include "server/SessionRegistry.h"

#include <utility>

namespace brivo::server {

RoomCounts::RoomCounts(SessionRegistry& sessions, EventRouter& events, SeesInvisible seesInvisible,
                       QObject* parent)
    : QObject(parent)
    , m_sessions(sessions)
    , m_events(events)
    , m_seesInvisible(std::move(seesInvisible)) {
    // After the call or event that changed the room: its own events go first, and a burst of
    // changes (a room deleted, many entries at once) is told once.
    m_flush.setSingleShot(true);
    m_flush.setInterval(0);
    connect(&m_flush, &QTimer::timeout, this, &RoomCounts::flush);
}

void RoomCounts::roomChanged(Id roomId) {
    if (roomId == 0)
        return;
    m_changed.insert(roomId);
    if (!m_flush.isActive())
        m_flush.start();
}

void RoomCounts::flush() {
    m_flush.stop();
    const QSet<Id> rooms = std::exchange(m_changed, {});
    if (rooms.isEmpty())
        return;
    const QList<Session*> everyone = m_sessions.all();
    QHash<Id, bool> seesInvisible; // by group, asked once per flush
    auto sees = [&](Id groupId) {
        auto it = seesInvisible.constFind(groupId);
        if (it == seesInvisible.cend())
            it = seesInvisible.insert(groupId, m_seesInvisible(groupId));
        return *it;
    };
    for (const Id roomId : rooms) {
        Count now;
        for (const Session* s : m_sessions.inRoom(roomId)) {
            ++now.all;
            if (s->visible)
                ++now.visible;
        }
        const auto last = m_sent.constFind(roomId);
        if (last == m_sent.cend() ? now == Count{} : *last == now)
            continue;
        if (now == Count{})
            m_sent.remove(roomId);
        else
            m_sent.insert(roomId, now);
        // Two bodies for almost everyone; an invisible member who may not watch the others
        // still counts himself.
        QList<quint64> toAll, toVisible;
        for (const Session* s : everyone) {
            if (!s->connectionId)
                continue;
            if (now.all == now.visible || sees(s->groupId))
                toAll.append(s->connectionId);
            else if (!s->visible && s->roomId == roomId)
                m_events.toSession(*s, record(roomId, now.visible + 1));
            else
                toVisible.append(s->connectionId);
        }
        m_events.toConnections(toAll, record(roomId, now.all));
        m_events.toConnections(toVisible, record(roomId, now.visible));
    }
}

amf::Value RoomCounts::record(Id roomId, int count) {
    return EventRouter::record(
        Scope::Global, QString::fromLatin1(protocol::ServerEventTypes::NOTIFICATION_ROOM_CLIENTS_COUNT),
        amf::Value::integer(count), 0, roomId);
}

} // namespace brivo::server
