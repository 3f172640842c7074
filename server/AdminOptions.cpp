/*
 * Sorts option keys for the administration screens: a fixed table gives the tab whose right is
 * needed, and the key's ending tells whether its value is a credential. Both functions look at the
 * key alone and never at stored values.
 */
#include "server/AdminOptions.h"

#include "server/storage/GroupStore.h"

#include <QHash>

namespace brivo::server {

qint32 optionTab(const QString& key) {
    static const QHash<QString, qint32> tabs = {
        {"voice", TabChatOptions},
        {"video", TabChatOptions},
        {"isGlobalChatMessagesLimitEnabled", TabChatOptions},
        {"globalChatMessagesLimit", TabChatOptions},
        {"isPrivateChatMessagesLimitEnabled", TabChatOptions},
        {"privateChatMessagesLimit", TabChatOptions},
        {"spyChatMessagesLimit", TabChatOptions},
        {"message_enter_room", TabChatOptions},
        {"message_leave_room", TabChatOptions},
        {"message_timedout", TabChatOptions},
        {"bad_words", TabChatOptions},
        {"facebook_login", TabTwitterFacebook},
        {"facebook_id", TabTwitterFacebook},
        {"facebook_secret", TabTwitterFacebook},
        {"google_login", TabTwitterFacebook},
        {"google_id", TabTwitterFacebook},
        {"google_secret", TabTwitterFacebook},
        {"twitter_login", TabTwitterFacebook},
        {"twitter_key", TabTwitterFacebook},
        {"twitter_secret", TabTwitterFacebook},
        {"adverts_enabled", TabAdvertisement},
        {"adverts_change_seconds", TabAdvertisement},
        {"adverts", TabAdvertisement},
    };
    // A key missing from the table falls to TabChat without any error, so a new option that
    // belongs to another tab needs a row above.
    return tabs.value(key, TabChat);
}

bool isSecretOption(const QString& key) {
    // The match is by suffix and case-sensitive: google_secret counts, google_id does not.
    return key.endsWith(QLatin1String("_secret"));
}

} // namespace brivo::server
