/*
 * Sends the requests that load and save profiles and store client settings, with records
 * travelling as JSON text.
 */
#include "chat/client/service/red5/ProfileRed5Service.h"

#include "chat/client/ClientSettings.h"
#include "protocol/RemoteMethods.h"

namespace brivo {

namespace M = protocol::ProfileService;

void ProfileRed5Service::getProfile(qint32 clientId) {
    call(QLatin1String(M::GET_PROFILE), {clientId});
}

void ProfileRed5Service::saveProfile(qint32 clientId, const QString& profileJson) {
    call(QLatin1String(M::SAVE_PROFILE), {token(), clientId, profileJson});
}

// Settings are stored under the local user's id, whereas saveProfile takes the client id from its
// caller.
void ProfileRed5Service::saveSettings(const ClientSettings& settings) {
    call(QLatin1String(M::SAVE_SETTINGS), {userId(), settings.toJson()});
}

} // namespace brivo
