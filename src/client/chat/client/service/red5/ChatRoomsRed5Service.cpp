#include "chat/client/service/red5/ChatRoomsRed5Service.h"

#include "chat/client/managers/RoomsManager.h"
#include "protocol/RemoteMethods.h"

namespace brivo {

namespace M = protocol::ChatRoomsService;

void ChatRoomsRed5Service::switchRoom(qint32 roomId) {
    const qint32 current = RoomsManager::getInstance()->currentRoomId();
    call(QLatin1String(M::SWITCH_ROOM),
         {token(), userId(), current == 0 ? QVariant() : QVariant(current), roomId, now()});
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
    call(QLatin1String(M::CHANGE_ROOM),
         {token(), userId(), roomId, r.name, r.maxUsers, r.password, r.roomInfoText, r.index,
          r.welcomeMessage, r.fullRoomIconImagePath, r.nameTextColor});
}

} // namespace brivo
