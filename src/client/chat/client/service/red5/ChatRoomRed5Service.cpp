/*
 * Builds the value lists for room messages, member counts and moderation and sends them through
 * the base's call(). The four ban methods differ only in the remote method name and share ban(),
 * which also normalises the duration. Values are identified by position, and the requests differ
 * in whether they carry the token, the room id or the user id, so a list cannot be copied from one
 * to another.
 */
#include "chat/client/service/red5/ChatRoomRed5Service.h"

#include "protocol/RemoteMethods.h"
#include "util/VariantUtil.h"

namespace brivo {

namespace M = protocol::ChatRoomService;

// The fallback of 1 and the lower bound work together: 0 and -5 become 1, while 30 stays 30.
qint32 ChatRoomRed5Service::banMinutes(const QVariant& minutes) {
    const qint32 m = VariantUtil::toInt(minutes, 1);
    return m < 1 ? 1 : m;
}

void ChatRoomRed5Service::sendMessage(const QString& text) {
    call(QLatin1String(M::SEND_MESSAGE), {token(), currentRoomId(), text});
}

// The sender's user id stands where sendMessage has the room id, so no room is named here.
void ChatRoomRed5Service::sendPrivateMessage(const QString& text, qint32 clientId) {
    call(QLatin1String(M::SEND_PRIVATE_MESSAGE), {token(), userId(), text, clientId});
}

void ChatRoomRed5Service::requestClientsCount(qint32 roomId) {
    call(QLatin1String(M::REQUEST_CLIENTS_COUNT), {token(), userId(), roomId});
}

void ChatRoomRed5Service::kickClient(qint32 clientId) {
    call(QLatin1String(M::KICK_CLIENT), {token(), currentRoomId(), userId(), clientId});
}

// The first four values match kickClient's: token, room, acting user, target. The minutes follow
// as the fifth.
void ChatRoomRed5Service::ban(const char* method, qint32 clientId, const QVariant& minutes) {
    call(QLatin1String(method), {token(), currentRoomId(), userId(), clientId, banMinutes(minutes)});
}

void ChatRoomRed5Service::banClient(qint32 clientId, const QVariant& minutes) {
    ban(M::BAN_CLIENT, clientId, minutes);
}
void ChatRoomRed5Service::banAudio(qint32 clientId, const QVariant& minutes) {
    ban(M::BAN_AUDIO, clientId, minutes);
}
void ChatRoomRed5Service::banVideo(qint32 clientId, const QVariant& minutes) {
    ban(M::BAN_VIDEO, clientId, minutes);
}
void ChatRoomRed5Service::banText(qint32 clientId, const QVariant& minutes) {
    ban(M::BAN_TEXT, clientId, minutes);
}

void ChatRoomRed5Service::getLoginPageLastMessages() {
    call(QLatin1String(M::GET_LOGIN_PAGE_LAST_MESSAGES), {});
}

void ChatRoomRed5Service::bannedIPs() {
    call(QLatin1String(M::BANNED_IPS), {});
}

// isEmpty() also holds for a null string. The result callback does not run in that case, so a
// caller must not wait for it.
void ChatRoomRed5Service::selectManageUsers(const QString& text) {
    if (text.isEmpty())
        return;
    call(QLatin1String(M::SELECT_MANAGE_USERS), {text});
}

void ChatRoomRed5Service::isBanned(qint32 clientId) {
    call(QLatin1String(M::IS_BANNED), {clientId});
}

void ChatRoomRed5Service::unbanClient(qint32 clientId) {
    call(QLatin1String(M::UNBAN_CLIENT), {userId(), clientId});
}

void ChatRoomRed5Service::unbanIP(const QString& address) {
    call(QLatin1String(M::UNBAN_IP), {address});
}

void ChatRoomRed5Service::getMessagesTill(qint32 number) {
    call(QLatin1String(M::GET_MESSAGES_TILL), {currentRoomId(), number});
}

} // namespace brivo
