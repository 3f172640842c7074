#pragma once

#include "chat/client/service/red5/BaseRed5Service.h"

namespace brivo {

/// "ChatRoomService": messages, member counts, moderation.
class ChatRoomRed5Service : public BaseRed5Service {
public:
    using BaseRed5Service::BaseRed5Service;

    void sendMessage(const QString& text);
    void sendPrivateMessage(const QString& text, qint32 clientId);
    void requestClientsCount(qint32 roomId);
    void kickClient(qint32 clientId);
    /// `minutes` as typed: anything that is not a number of at least 1 is sent as 1.
    void banClient(qint32 clientId, const QVariant& minutes);
    void banAudio(qint32 clientId, const QVariant& minutes);
    void banVideo(qint32 clientId, const QVariant& minutes);
    void banText(qint32 clientId, const QVariant& minutes);
    void getLoginPageLastMessages();
    void bannedIPs();
    /// Sends nothing for empty or absent text.
    void selectManageUsers(const QString& text);
    void isBanned(qint32 clientId);
    void unbanClient(qint32 clientId);
    void unbanIP(const QString& address);
    void getMessagesTill(qint32 number);

    /// A typed ban duration as sent: at least 1 minute.
    static qint32 banMinutes(const QVariant& minutes);

private:
    void ban(const char* method, qint32 clientId, const QVariant& minutes);
};

} // namespace brivo
