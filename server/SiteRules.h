#pragma once

#include "server/BadWords.h"

#include <QString>

namespace brivo::server {

class OptionStore;

/// The site options the server acts on while it relays, read once from the options store and
/// again after every change: the bad-word list, whether users' countries are found from their
/// addresses, and the per-user message limit.
struct SiteRules {
    BadWords badWords;
    bool countryFromIp = false;
    /// Room and private messages a user may send in any minute; 0: no such limit.
    int userMessagesPerMinute = 0;

    static SiteRules read(const OptionStore& options);
};

/// Option keys behind the rules.
namespace SiteRuleKey {
inline constexpr const char* BadWords = "bad_words";
inline constexpr const char* CountryFromIp = "country_from_ip";
inline constexpr const char* UserMessageLimitEnabled = "user_message_limit_enabled";
inline constexpr const char* UserMessageLimit = "user_message_limit";
inline constexpr const char* CountryDatabase = "country_database";
} // namespace SiteRuleKey

} // namespace brivo::server
