#include "ClientTestSupport.h"

#include "chat/client/Globals.h"
#include "chat/client/LocalCache.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/SkinPreferences.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/InfoMessagesManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/OutputVolume.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/SiteChangesManager.h"
#include "preloader/Config.h"
#include "util/PrivateMessageSendCheck.h"

namespace brivo::test {

void resetClientCore() {
    Red5CommandNetConnectionManager::resetInstance();
    // An empty factory drops the fake one, which would otherwise carry over into the next test.
    Red5CommandNetConnectionManager::setConnectionFactory({});
    ServerEventsManager::resetInstance();
    LoginManager::resetInstance();
    RoomsManager::resetInstance();
    BlockedManager::resetInstance();
    LocalCache::resetInstance();
    InfoMessagesManager::resetInstance();
    SkinPreferences::resetInstance();
    SiteChangesManager::resetInstance();
    OutputVolume::resetInstance();
    Globals::resetInstance();
    Options::resetInstance();
    Config::resetInstance();
    PrivateMessageSendCheck::setCheck({});
    // Drops the stores held in memory; values not flushed are lost, and the storage directory is
    // left for the caller to restore.
    LocalPreferenceStore::resetAll();
}

// Weak pointers: an entry turns null when its connection is deleted, so the list never owns one.
QList<QPointer<FakeCommandConnection>>& FakeCommandConnection::made() {
    static QList<QPointer<FakeCommandConnection>> list;
    return list;
}

void FakeCommandConnection::install() {
    // Forgets connections of an earlier install, so index 0 is the first one made from here on.
    made().clear();
    Red5CommandNetConnectionManager::setConnectionFactory([] {
        auto* c = new FakeCommandConnection();
        made().append(c);
        return c;
    });
}

} // namespace brivo::test
