#pragma once

#include "chat/client/service/red5/BaseRed5Service.h"

namespace brivo {

/// "ChatClientService": login, session, the local user's media state, buddies and blocked users.
/// Clients are named by id. Silent logins (after a reconnection) send the text "true".
class ChatClientRed5Service : public BaseRed5Service {
public:
    using BaseRed5Service::BaseRed5Service;

    /// The password leaves only as its SHA-256 digest.
    void loginBrivo(const QString& login, const QString& password, bool silent = false);
    /// A silent login sends the resume token of the guest's last login, when it has one.
    void loginGuest(const QString& nickname, bool silent = false, const QString& resumeToken = {});
    void loginSocial(const QString& socialId, const QString& login, const QString& image,
                     bool silent = false);
    void getInitialData();
    void registerChatClient();
    void logout();
    /// The operation "register" (a reserved word in C++); `passwordHash` is hashed by the caller.
    void registerAccount(const QString& login, const QString& passwordHash, const QString& email);
    void startSpeak();
    void stopSpeak();
    void turnOnWebcam();
    void turnOffWebcam();
    void turnOnMic();
    void turnOffMic();
    void setFarId(const QString& farId);
    void canWebcam();
    void setStatus(const QString& status);
    /// The client's id, sent as the caller gives it.
    void typeStart(const QVariant& clientId);
    void typeStop(const QVariant& clientId);
    void changeVisibility(bool visible);
    void getActivePermissions(qint32 clientId);
    void addBuddy(qint32 clientId);
    void removeBuddy(qint32 clientId);
    void addBlocked(qint32 clientId);
    void removeBlocked(qint32 clientId);
    /// Whether the client is on the local user's buddy list.
    void isBuddy(qint32 clientId);
    /// Whether `candidateId` is on the buddy list of `ownerId` (callers: the other user first).
    void isBuddy2(qint32 ownerId, qint32 candidateId);

private:
    void clientCall(const char* method, const QVariantList& values);
};

} // namespace brivo
