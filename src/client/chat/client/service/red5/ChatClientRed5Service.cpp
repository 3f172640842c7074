/*
 * Turns operations of the local user into remote calls. A method builds a list of values whose
 * meaning depends on their position and hands it, with the remote method's name, to clientCall,
 * which passes both to the inherited call. The session token leads the list, except in the logins
 * and the registration, which send none. Token, room and user ids are read when the list is built,
 * so a call reflects the state at that moment. The methods return nothing, so no answer comes back
 * through them.
 */
#include "chat/client/service/red5/ChatClientRed5Service.h"

#include "chat/client/Options.h"
#include "chat/client/models/ChatClient.h"
#include "protocol/RemoteMethods.h"

namespace brivo {

namespace M = protocol::ChatClientService;

namespace {
// A normal login sends the text "false" rather than leaving the value out, so later values keep
// their position.
QString silentText(bool silent) {
    return silent ? QStringLiteral("true") : QStringLiteral("false");
}

// Without a local client this is an invalid QVariant, not a missing value, so the list keeps its
// length.
QVariant localFarId() {
    const auto local = ChatClient::getLocalChatClient();
    return local ? QVariant(local->farId()) : QVariant();
}
} // namespace

void ChatClientRed5Service::clientCall(const char* method, const QVariantList& values) {
    call(QLatin1String(method), values);
}

void ChatClientRed5Service::loginBrivo(const QString& login, const QString& password, bool silent) {
    // The password is hashed here, so callers pass it as typed; a digest passed in would be hashed
    // a second time.
    clientCall(M::LOGIN_BRIVO, {login, passwordHash(password), timezoneOffset(), silentText(silent)});
}

void ChatClientRed5Service::loginGuest(const QString& nickname, bool silent, const QString& resumeToken) {
    QVariantList values{nickname, timezoneOffset(), silentText(silent)};
    // The token is an optional last value: a silent login with token "t1" sends four values ending
    // in "true", "t1". A normal login sends three, even when the caller passes a token.
    if (silent && !resumeToken.isEmpty())
        values.append(resumeToken);
    clientCall(M::LOGIN_GUEST, values);
}

void ChatClientRed5Service::loginSocial(const QString& socialId, const QString& login, const QString& image,
                                        bool silent) {
    // A null image is replaced by a non-null string; other images go unchanged.
    clientCall(M::LOGIN_SOCIAL, {socialId, login, image.isNull() ? QString(QLatin1String("")) : image,
                                 timezoneOffset(), silentText(silent)});
}

void ChatClientRed5Service::getInitialData() {
    clientCall(M::GET_INITIAL_DATA, {token()});
}

void ChatClientRed5Service::registerChatClient() {
    clientCall(M::REGISTER_CHAT_CLIENT, {token(), userId(), Options::getInstance()->relogin(), now()});
}

void ChatClientRed5Service::logout() {
    clientCall(M::LOGOUT, {token()});
}

void ChatClientRed5Service::registerAccount(const QString& login, const QString& passwordHash,
                                            const QString& email) {
    // The parameter hides the passwordHash function that loginBrivo calls, so the value is sent
    // exactly as given.
    clientCall(M::REGISTER, {login, passwordHash, email});
}

void ChatClientRed5Service::startSpeak() {
    clientCall(M::START_SPEAK, {token(), currentRoomId(), userId()});
}

void ChatClientRed5Service::stopSpeak() {
    clientCall(M::STOP_SPEAK, {token(), currentRoomId(), userId()});
}

void ChatClientRed5Service::turnOnWebcam() {
    // Turning a device on also announces the far id; turning it off does not.
    clientCall(M::TURN_ON_WEBCAM, {token(), currentRoomId(), userId(), localFarId()});
}

void ChatClientRed5Service::turnOffWebcam() {
    clientCall(M::TURN_OFF_WEBCAM, {token(), currentRoomId(), userId()});
}

void ChatClientRed5Service::turnOnMic() {
    clientCall(M::TURN_ON_MIC, {token(), currentRoomId(), userId(), localFarId()});
}

void ChatClientRed5Service::turnOffMic() {
    clientCall(M::TURN_OFF_MIC, {token(), currentRoomId(), userId()});
}

void ChatClientRed5Service::setFarId(const QString& farId) {
    clientCall(M::SET_FAR_ID, {token(), currentRoomId(), userId(), farId});
}

void ChatClientRed5Service::canWebcam() {
    clientCall(M::CAN_WEBCAM, {token(), userId()});
}

void ChatClientRed5Service::setStatus(const QString& status) {
    clientCall(M::SET_STATUS, {token(), currentRoomId(), userId(), status});
}

void ChatClientRed5Service::typeStart(const QVariant& clientId) {
    clientCall(M::TYPE_START, {token(), userId(), clientId});
}

void ChatClientRed5Service::typeStop(const QVariant& clientId) {
    clientCall(M::TYPE_STOP, {token(), userId(), clientId});
}

void ChatClientRed5Service::changeVisibility(bool visible) {
    // Sent as a real bool, unlike the silent flag of the logins.
    clientCall(M::CHANGE_VISIBILITY, {token(), currentRoomId(), userId(), visible});
}

void ChatClientRed5Service::getActivePermissions(qint32 clientId) {
    clientCall(M::GET_ACTIVE_PERMISSIONS, {token(), userId(), clientId});
}

void ChatClientRed5Service::addBuddy(qint32 clientId) {
    clientCall(M::ADD_BUDDY, {token(), userId(), clientId});
}

void ChatClientRed5Service::removeBuddy(qint32 clientId) {
    clientCall(M::REMOVE_BUDDY, {token(), userId(), clientId});
}

void ChatClientRed5Service::addBlocked(qint32 clientId) {
    clientCall(M::ADD_BLOCKED, {token(), userId(), clientId});
}

void ChatClientRed5Service::removeBlocked(qint32 clientId) {
    clientCall(M::REMOVE_BLOCKED, {token(), userId(), clientId});
}

void ChatClientRed5Service::isBuddy(qint32 clientId) {
    clientCall(M::IS_BUDDY, {token(), userId(), clientId});
}

void ChatClientRed5Service::isBuddy2(qint32 ownerId, qint32 candidateId) {
    // The same remote method as isBuddy, with ownerId in the place of the local user's id:
    // isBuddy2(7, 3) sends the token, 7, 3.
    clientCall(M::IS_BUDDY, {token(), ownerId, candidateId});
}

} // namespace brivo
