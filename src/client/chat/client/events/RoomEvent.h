#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QVariantList>

namespace brivo {

class ChatRoom;

/// Raised on the rooms manager: "roomSwitched" with the room entered and the switch reply's last
/// messages, "firstRoom" (by the shell, after the first switch of a login) with nothing set.
struct RoomEvent {
    static inline const QString ROOM_SWITCHED = QStringLiteral("roomSwitched");
    static inline const QString FIRST_ROOM = QStringLiteral("firstRoom");

    QSharedPointer<ChatRoom> room;
    QVariantList lastMessages;
};

} // namespace brivo

Q_DECLARE_METATYPE(brivo::RoomEvent)
