#pragma once

#include <QString>

namespace brivo::server {

/// Which administration tab lets a user read and change an option: the chat options screen's keys
/// need "chatOptions", social logins "twitterFacebook", adverts "advertisement", every other known
/// option (the site chat settings, server-only values) "chat".
qint32 optionTab(const QString& key);

/// Options holding credentials: answered as kSecretMask when set, and a value of kSecretMask keeps them.
bool isSecretOption(const QString& key);
inline constexpr char kSecretMask[] = "********";

} // namespace brivo::server
