#include "server/SiteRules.h"

#include "server/storage/OptionStore.h"

namespace brivo::server {

SiteRules SiteRules::read(const OptionStore& options) {
    SiteRules rules;
    rules.badWords = BadWords::fromJson(options.text(QLatin1String(SiteRuleKey::BadWords)));
    rules.countryFromIp = options.flag(QLatin1String(SiteRuleKey::CountryFromIp));
    if (options.flag(QLatin1String(SiteRuleKey::UserMessageLimitEnabled))) {
        // A limit is kept per message sent in the last minute: bounded so a typo costs little.
        const qint64 limit = options.number(QLatin1String(SiteRuleKey::UserMessageLimit), 0);
        rules.userMessagesPerMinute = static_cast<int>(qBound<qint64>(0LL, limit, 10000LL));
    }
    return rules;
}

} // namespace brivo::server
