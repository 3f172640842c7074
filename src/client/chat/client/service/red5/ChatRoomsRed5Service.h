#pragma once

#include "chat/client/service/red5/BaseRed5Service.h"

namespace brivo {

/// The editable fields of a room, in the order "ChatRoomsService.changeRoom" carries them
/// after the room id.
struct ChatRoomChanges {
    QString name;
    qint32 maxUsers = 0;
    QString password;
    QString roomInfoText;
    qint32 index = 0;
    QString welcomeMessage;
    QString fullRoomIconImagePath;
    quint32 nameTextColor = 0;
};

/// "ChatRoomsService": switching and administering rooms.
class ChatRoomsRed5Service : public BaseRed5Service {
public:
    using BaseRed5Service::BaseRed5Service;

    /// The room left is the current room at the moment of the call, null when there is none.
    /// A room's password goes last, as its digest (passwordHash); without one the call carries
    /// the five values older servers know.
    void switchRoom(qint32 roomId, const QString& passwordDigest = {});
    /// `maxUsers` as the text the user typed.
    void createRoom(const QString& name, const QString& maxUsers);
    void setDefaultRoom(qint32 roomId);
    void deleteRoom(qint32 roomId);
    void changeRoom(qint32 roomId, const ChatRoomChanges& room);
};

} // namespace brivo
