#include "chat/client/managers/RoomsManager.h"

#include "chat/client/LocalCache.h"
#include "chat/client/SoundType.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/SoundsManager.h"
#include "chat/client/service/red5/ChatRoomRed5Service.h"
#include "chat/client/service/red5/ChatRoomsRed5Service.h"
#include "util/TimeSource.h"
#include "util/VariantUtil.h"

#include <memory>

namespace brivo {

namespace {
constexpr int kMinuteMs = 60000;
} // namespace

RoomsManager::RoomsManager() {
    auto* events = ServerEventsManager::getInstance();
    events->subscribe(ServerEvent::NOTIFICATION_ROOM_CREATED, this, &RoomsManager::onRoomCreated);
    events->subscribe(ServerEvent::NOTIFICATION_ROOM_UPDATED, this, &RoomsManager::onRoomUpdated);
    events->subscribe(ServerEvent::NOTIFICATION_ROOM_DELETED, this, &RoomsManager::onRoomDeleted);
    events->subscribe(ServerEvent::NOTIFICATION_ROOM_CLIENTS_COUNT, this, &RoomsManager::onRoomClientsCount);
    // Whoever was in the room when the connection went comes back with it, unannounced.
    connect(Red5CommandNetConnectionManager::getInstance(), &Red5CommandNetConnectionManager::disconnected,
            this, &RoomsManager::expectReturns);
}

void RoomsManager::expectReturns() {
    m_expectedReturns.clear();
    if (!m_currentRoom)
        return;
    const qint64 until = TimeSource::instance()->now().toMSecsSinceEpoch() + RETURN_WINDOW_MS;
    for (const auto& member : m_currentRoom->chatClients())
        if (member && !member->isLocal())
            m_expectedReturns.insert({m_currentRoom->id(), member->id()}, until);
}

bool RoomsManager::takeExpectedReturn(qint32 roomId, qint32 clientId) {
    const auto it = m_expectedReturns.constFind({roomId, clientId});
    if (it == m_expectedReturns.cend())
        return false;
    const bool inTime = TimeSource::instance()->now().toMSecsSinceEpoch() <= it.value();
    m_expectedReturns.erase(it);
    return inTime;
}

void RoomsManager::setRooms(const QVariantList& records) {
    m_countsPushed = false; // a new login, perhaps with another server
    QList<QSharedPointer<ChatRoom>> rooms;
    for (const QVariant& r : records)
        if (r.typeId() == QMetaType::QVariantMap)
            rooms.append(ChatRoom::createFromObject(r.toMap()));
    // Connected before the list is replaced, so a signal a room raises while the list takes it in
    // is not missed.
    watch(rooms);
    m_rooms.setRooms(rooms);
}

void RoomsManager::setRooms(const QList<QSharedPointer<ChatRoom>>& rooms) {
    LocalCache::getInstance()->addChatRooms(rooms);
    watch(rooms);
    m_rooms.setRooms(rooms);
}

void RoomsManager::watch(const QList<QSharedPointer<ChatRoom>>& rooms) {
    for (const auto& room : rooms) {
        if (!room)
            continue;
        // The same room can pass through here again with a later list; without the unique
        // connections one entering member would then play the sound twice.
        connect(room.data(), &ChatRoom::clientsCountWanted, this, &RoomsManager::askClientsCount,
                Qt::UniqueConnection);
        connect(room.data(), &ChatRoom::memberEntered, this, &RoomsManager::onMemberEntered,
                Qt::UniqueConnection);
        connect(room.data(), &ChatRoom::memberLeft, this, &RoomsManager::onMemberLeft, Qt::UniqueConnection);
    }
}

void RoomsManager::askClientsCount(ChatRoom* room) {
    // A server that pushes counts has told, or will tell, the change that made the room ask.
    if (m_countsPushed)
        return;
    // The answer goes in through takeCountAnswer(), the same entry that a pushed count uses.
    ChatRoomRed5Service(room, [room](const QVariant& answer) {
        room->takeCountAnswer(answer);
    }).requestClientsCount(room->id());
}

// Only the room on screen is heard.
void RoomsManager::onMemberEntered(ChatRoom* room) {
    if (room->isCurrent())
        SoundsManager::getInstance()->playSound(SoundType::USER_ENTER_ROOM);
}

void RoomsManager::onMemberLeft(ChatRoom* room) {
    if (room->isCurrent())
        SoundsManager::getInstance()->playSound(SoundType::USER_LEAVE_ROOM);
}

qint32 RoomsManager::currentRoomId() const {
    return m_currentRoom ? m_currentRoom->id() : 0;
}

void RoomsManager::setCurrentRoom(const QSharedPointer<ChatRoom>& room) {
    if (!room)
        m_roomKeys.clear(); // the session ended: the next user types his own
    if (m_currentRoom == room)
        return;
    m_currentRoom = room;
    // One clock for the room on screen; made on first use, so tests' time seams are in place.
    if (room && !m_minuteTimer) {
        m_minuteTimer = TimeSource::instance()->createTimer(this);
        connect(m_minuteTimer, &Timer::timeout, this, [this] {
            if (m_currentRoom)
                m_currentRoom->advanceLocalTimes();
        });
    }
    // From one room to the next the clock goes on; it stops only with no room at all.
    if (m_minuteTimer) {
        if (!room)
            m_minuteTimer->stop();
        else if (!m_minuteTimer->isActive())
            m_minuteTimer->start(kMinuteMs);
    }
    emit roomsManagerCurrentRoomChanged();
}

void RoomsManager::switchRoom(const QSharedPointer<ChatRoom>& room, const QString& password) {
    if (!room)
        return;
    const QString key =
        password.isEmpty() ? m_roomKeys.value(room->id()) : ChatRoomsRed5Service::passwordHash(password);
    const quint64 session = LoginManager::getInstance()->session();
    ChatRoomsRed5Service(
        this,
        [this, room, key, session](const QVariant& reply) {
            // Asked in a session that has ended: the room is nobody's to enter now.
            if (!LoginManager::getInstance()->isCurrent(session))
                return;
            if (reply.typeId() != QMetaType::QVariantMap) {
                emit switchRefused(room->id(), {});
                return;
            }
            const QVariantMap r = reply.toMap();
            if (!key.isEmpty())
                m_roomKeys.insert(room->id(), key);
            setCurrentRoom(room);
            room->setChatClients(VariantUtil::toList(r.value(QStringLiteral("clientsOnline"))));
            emit roomSwitched(RoomEvent{room, VariantUtil::toList(r.value(QStringLiteral("lastMessages")))});
        },
        [this, room, session](const QVariant& fault) {
            if (!LoginManager::getInstance()->isCurrent(session))
                return;
            // A kept digest the server refused (the password changed) is no use any more.
            m_roomKeys.remove(room->id());
            emit switchRefused(room->id(), fault.toString());
        })
        .switchRoom(room->id(), key);
}

void RoomsManager::endSession() {
    setCurrentRoom({});
    m_countsPushed = false;
    m_expectedReturns.clear();
}

// When getById() finds no room, switchRoom() returns at once, and neither roomSwitched nor
// switchRefused is raised.
void RoomsManager::switchRoomById(qint32 roomId) {
    switchRoom(ChatRoom::getById(roomId));
}

void RoomsManager::raiseFirstRoom() {
    emit firstRoom();
}

void RoomsManager::onRoomCreated(ServerEvent& e) {
    if (e.body().typeId() != QMetaType::QVariantMap)
        return;
    const auto room = ChatRoom::createFromObject(e.body().toMap());
    watch({room});
    m_rooms.add(room);
}

void RoomsManager::onRoomUpdated(ServerEvent& e) {
    const QVariantMap body = VariantUtil::toMap(e.body());
    if (body.isEmpty())
        return;
    // The registered object is changed in place, so everyone who holds the room sees the update,
    // and the list needs no new entry.
    if (const auto room = ChatRoom::getById(VariantUtil::toInt(body.value(QStringLiteral("id")))))
        room->update(body);
}

void RoomsManager::onRoomClientsCount(ServerEvent& e) {
    const auto room = ChatRoom::getById(e.receiverId());
    // The default of -1 is turned away below with other negative counts, while 0 passes as the
    // count of an empty room.
    const qint32 count = VariantUtil::toInt(e.body(), -1);
    if (!room || count < 0)
        return;
    // Set only after a usable count for a known room; from here on askClientsCount() sends
    // nothing.
    m_countsPushed = true;
    room->takeCountAnswer(count); // also what the room waits for, if it asked
}

void RoomsManager::onRoomDeleted(ServerEvent& e) {
    // The room stays registered, and current if it was.
    if (const auto room = m_rooms.findById(e.bodyAsId()))
        m_rooms.remove(room.data());
}

} // namespace brivo
