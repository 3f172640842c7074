#pragma once

#include "chat/client/service/red5/BaseRed5Service.h"

namespace brivo {

class ClientSettings;

/// "ProfileService": profiles and client settings.
class ProfileRed5Service : public BaseRed5Service {
public:
    using BaseRed5Service::BaseRed5Service;

    /// The reply is the profile as JSON text, null, or the text "false" when there is none.
    void getProfile(qint32 clientId);
    /// `profileJson`: the JSON text of the profile record.
    void saveProfile(qint32 clientId, const QString& profileJson);
    /// The user id (no token) and the JSON text of all thirteen settings fields.
    void saveSettings(const ClientSettings& settings);
};

} // namespace brivo
