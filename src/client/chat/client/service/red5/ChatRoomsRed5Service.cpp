/*
 * Sends the requests that switch, create, edit and delete rooms, each starting with the token and
 * the acting user's id. switchRoom takes the reply path for client records; the others use the
 * plain call().
 */
#include "chat/client/service/red5/ChatRoomsRed5Service.h"

#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ClientRecord.h"
#include "protocol/RemoteMethods.h"

namespace brivo {

namespace M = protocol::ChatRoomsService;

void ChatRoomsRed5Service::switchRoom(qint32 roomId, const QString& passwordDigest) {
    const qint32 current = RoomsManager::getInstance()->currentRoomId();
    // Reads the manager directly because the base's currentRoomId() would give 0 where this call
    // needs null. Going from room 3 to room 5 sends token, user, 3, 5, time; with no current room
    // the third value is null.
    QVariantList values{token(), userId(), current == 0 ? QVariant() : QVariant(current), roomId, now()};
    // An absent password adds no value at all, so the list has five or six entries.
    if (!passwordDigest.isEmpty())
        values.append(passwordDigest);
    callForClientRecords(QLatin1String(M::SWITCH_ROOM), values, ClientRecord::kClientsOnline);
}

void ChatRoomsRed5Service::createRoom(const QString& name, const QString& maxUsers) {
    call(QLatin1String(M::CREATE_ROOM), {token(), userId(), name, maxUsers});
}

void ChatRoomsRed5Service::setDefaultRoom(qint32 roomId) {
    call(QLatin1String(M::SET_DEFAULT_ROOM), {token(), userId(), roomId});
}

void ChatRoomsRed5Service::deleteRoom(qint32 roomId) {
    call(QLatin1String(M::DELETE_ROOM), {token(), userId(), roomId});
}

void ChatRoomsRed5Service::changeRoom(qint32 roomId, const ChatRoomChanges& r) {
    // Creates all the places as null values and fills them by index, so the order of the
    // statements does not matter. Each index must lie below the count, and a place left unassigned
    // would go out as null.
    QVariantList values(M::CHANGE_ROOM_VALUE_COUNT);
    values[M::CHANGE_ROOM_TOKEN] = token();
    values[M::CHANGE_ROOM_USER_ID] = userId();
    values[M::CHANGE_ROOM_ROOM_ID] = roomId;
    values[M::CHANGE_ROOM_NAME] = r.name;
    values[M::CHANGE_ROOM_MAX_USERS] = r.maxUsers;
    values[M::CHANGE_ROOM_PASSWORD] = r.password;
    values[M::CHANGE_ROOM_WELCOME_MESSAGE] = r.welcomeMessage;
    values[M::CHANGE_ROOM_ROOM_INDEX] = r.index;
    values[M::CHANGE_ROOM_ROOM_INFO_TEXT] = r.roomInfoText;
    values[M::CHANGE_ROOM_ICON_IMAGE] = r.fullRoomIconImagePath;
    values[M::CHANGE_ROOM_NAME_TEXT_COLOR] = r.nameTextColor;
    call(QLatin1String(M::CHANGE_ROOM), values);
}

} // namespace brivo
