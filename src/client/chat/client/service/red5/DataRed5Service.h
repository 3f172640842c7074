#pragma once

#include "chat/client/service/red5/BaseRed5Service.h"

#include <QStringList>
#include <QVariantMap>

namespace brivo {

class ClientSettings;

/// "DataService": start-up settings, options, posted events, global messages, administration
/// and the 15-second keep-alive.
class DataRed5Service : public BaseRed5Service {
public:
    using BaseRed5Service::BaseRed5Service;

    /// The stored ban token: text, or null when none was ever stored.
    void getStartupSettings(const QVariant& banToken);
    /// The keys travel as one list, the call's only value.
    void getMultipleOptionValues(const QStringList& keys);
    void setMultipleOptionValues(const QVariantMap& table);
    /// Posts an event to other clients. A personal one (scope 0) is sent only when the receiver
    /// is a registered client and the private-message check allows it, so it may leave after
    /// calls made later; any other scope is sent at once.
    void postEvent(int scope, const QString& type, const QVariant& body, qint32 senderId, qint32 receiverId);
    void sendGlobalPrivateMessage(const QString& name, const QString& message);
    void changeClientRoom(qint32 clientId, qint32 roomId);
    /// The millisecond part (0-999) of the current time.
    void ping();
    void getAllVisibleClientsOnline();
    void getMostVisitedAllTime(qint32 count);
    void getMostVisitedToday(qint32 count);
    void getLatestRegisteredUsers(qint32 count);
    /// No token: the client's id, the new group's id and name, the client's nickname and current
    /// group name, the local user's nickname and group name.
    void setChatClientGroup(qint32 clientId, qint32 groupId, const QString& groupName,
                            const QString& clientNickName, const QString& clientGroupName,
                            const QString& localNickName, const QString& localGroupName);
    /// Both passwords leave as their digests.
    void changePassword(const QString& oldPassword, const QString& newPassword);
    void saveTemplate(const QString& templateText);
    void searchClients(const QString& text);
    void deleteChatClient(qint32 clientId);
    /// A page of the moderation log (50 entries, page 0 the newest).
    void getModerationLog(qint32 page);
    void addSmiley(const QString& code, const QString& imageFileName);
    void changeSmiley(const QString& code, const QString& newCode);
    void removeSmiley(const QString& code);
    /// The local user started watching that user's webcam (a personal event).
    void notifyCameraWatchOn(qint32 clientId);
    void notifyCameraWatchOff(qint32 clientId);
};

} // namespace brivo
