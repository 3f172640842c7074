/*
 * Sends requests for settings, options, statistics, smileys and administration, and posts events
 * to other clients. Nearly everything is a direct call() with values in a fixed order. The
 * exception is postEvent, which holds a personal event back until the private-message check
 * answers; the two camera-watch notifications take that path. Some requests carry the token and
 * user id and others only their own arguments, so each list has to be kept as it is.
 */
#include "chat/client/service/red5/DataRed5Service.h"

#include "chat/client/LocalCache.h"
#include "chat/client/Options.h"
#include "chat/client/ServerEventScope.h"
#include "chat/client/models/ChatClient.h"
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "util/PrivateMessageSendCheck.h"
#include "util/TimeSource.h"

namespace brivo {

namespace M = protocol::DataService;

void DataRed5Service::getStartupSettings(const QVariant& banToken) {
    call(QLatin1String(M::GET_STARTUP_SETTINGS), {banToken});
}

void DataRed5Service::getMultipleOptionValues(const QStringList& keys) {
    QVariantList list;
    for (const QString& k : keys)
        list.append(k);
    // The explicit QVariant makes the whole list a single value: keys "a" and "b" travel as [["a",
    // "b"]], not as ["a", "b"]. An empty key list is still sent, as one empty list.
    call(QLatin1String(M::GET_MULTIPLE_OPTION_VALUES), {QVariant(list)});
}

void DataRed5Service::setMultipleOptionValues(const QVariantMap& table) {
    call(QLatin1String(M::SET_MULTIPLE_OPTION_VALUES), {QVariant(table)});
}

void DataRed5Service::postEvent(int scope, const QString& type, const QVariant& body, qint32 senderId,
                                qint32 receiverId) {
    // Built before the scopes part, so both paths post the same six values in the same order.
    const QVariantList values{token(), scope, type, body, senderId, receiverId};
    if (scope != ServerEventScope::PERSONAL) {
        call(QLatin1String(M::POST_EVENT), values);
        return;
    }
    // A personal event needs the receiver's client object for the check. If the cache does not
    // know the id, the event is dropped and neither callback runs.
    const auto receiver = LocalCache::getInstance()->getChatClientById(receiverId);
    if (!receiver)
        return;
    // The token was read now; the post goes out with it even if the answer comes later.
    PrivateMessageSendCheck::allowSendPrivateMessage(
        [self = *this, values](bool allowed) mutable {
            // `self` is a copy of this service with its callbacks and context guard, so the answer
            // may come after the original object is gone. The lambda is mutable because call() is
            // not const. A refusal sends nothing and reports nothing.
            if (allowed)
                self.call(QLatin1String(M::POST_EVENT), values);
        },
        receiver);
}

void DataRed5Service::sendGlobalPrivateMessage(const QString& name, const QString& message) {
    call(QLatin1String(M::SEND_GLOBAL_PRIVATE_MESSAGE), {token(), userId(), name, message});
}

void DataRed5Service::changeClientRoom(qint32 clientId, qint32 roomId) {
    call(QLatin1String(M::CHANGE_CLIENT_ROOM), {token(), userId(), clientId, roomId});
}

void DataRed5Service::ping() {
    // At 12:30:45.678 this sends 678; the value repeats every second and so cannot serve as a
    // timestamp.
    call(QLatin1String(M::PING), {TimeSource::instance()->now().time().msec()});
}

// The call still has its one argument, here an empty array.
void DataRed5Service::getAllVisibleClientsOnline() {
    call(QLatin1String(M::GET_ALL_VISIBLE_CLIENTS_ONLINE), {});
}

void DataRed5Service::getMostVisitedAllTime(qint32 count) {
    call(QLatin1String(M::GET_MOST_VISITED_ALL_TIME), {count});
}

void DataRed5Service::getMostVisitedToday(qint32 count) {
    call(QLatin1String(M::GET_MOST_VISITED_TODAY), {count});
}

void DataRed5Service::getLatestRegisteredUsers(qint32 count) {
    call(QLatin1String(M::GET_LATEST_REGISTERED_USERS), {count});
}

// Five of the seven values are strings, so swapping two of them would compile and put them in the
// wrong places.
void DataRed5Service::setChatClientGroup(qint32 clientId, qint32 groupId, const QString& groupName,
                                         const QString& clientNickName, const QString& clientGroupName,
                                         const QString& localNickName, const QString& localGroupName) {
    call(QLatin1String(M::SET_CHAT_CLIENT_GROUP),
         {clientId, groupId, groupName, clientNickName, clientGroupName, localNickName, localGroupName});
}

// Expects both passwords in plain text and hashes them here, the old one first.
void DataRed5Service::changePassword(const QString& oldPassword, const QString& newPassword) {
    call(QLatin1String(M::CHANGE_PASSWORD),
         {token(), userId(), passwordHash(oldPassword), passwordHash(newPassword)});
}

void DataRed5Service::saveTemplate(const QString& templateText) {
    call(QLatin1String(M::SAVE_TEMPLATE), {templateText});
}

void DataRed5Service::searchClients(const QString& text) {
    call(QLatin1String(M::SEARCH_CLIENTS), {text});
}

// The acting user's id goes out twice, around the target: user 7 deleting client 9 sends token, 7,
// 9, 7.
void DataRed5Service::deleteChatClient(qint32 clientId) {
    call(QLatin1String(M::DELETE_CHAT_CLIENT), {token(), userId(), clientId, userId()});
}

void DataRed5Service::getModerationLog(qint32 page) {
    call(QLatin1String(M::GET_MODERATION_LOG), {page});
}

void DataRed5Service::addSmiley(const QString& code, const QString& imageFileName) {
    call(QLatin1String(M::ADD_SMILEY), {code, imageFileName});
}

void DataRed5Service::changeSmiley(const QString& code, const QString& newCode) {
    call(QLatin1String(M::CHANGE_SMILEY), {code, newCode});
}

void DataRed5Service::removeSmiley(const QString& code) {
    call(QLatin1String(M::REMOVE_SMILEY), {code});
}

// As a personal event this passes through postEvent's receiver lookup and check, so an unknown
// `clientId` sends nothing. The sender comes from Options as a number, since the base's userId()
// yields a QVariant and postEvent takes a qint32.
void DataRed5Service::notifyCameraWatchOn(qint32 clientId) {
    postEvent(ServerEventScope::PERSONAL,
              QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_START_WATCH_VIDEO), QVariant(),
              Options::getInstance()->userId(), clientId);
}

// Waits for a check of its own, so it leaves after the matching "on" event only if the checks
// answer in that order.
void DataRed5Service::notifyCameraWatchOff(qint32 clientId) {
    postEvent(ServerEventScope::PERSONAL,
              QLatin1String(protocol::ServerEventTypes::NOTIFICATION_USER_STOP_WATCH_VIDEO), QVariant(),
              Options::getInstance()->userId(), clientId);
}

} // namespace brivo
