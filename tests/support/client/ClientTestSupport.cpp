/*
 * Clears the client core's process-wide state between tests and can swap its server connection for
 * a fake. Call resetClientCore() before install(), because it removes the connection factory that
 * install() sets.
 */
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
#include "preloader/Config.h"
#include "util/PrivateMessageSendCheck.h"

namespace brivo::test {

void resetClientCore() {
    Singletons::resetAll();
    Red5CommandNetConnectionManager::setConnectionFactory({});
    PrivateMessageSendCheck::setCheck(PrivateMessageSendCheck::allowEverything());
    LocalPreferenceStore::resetAll();
}

QList<QPointer<FakeCommandConnection>>& FakeCommandConnection::made() {
    static QList<QPointer<FakeCommandConnection>> list;
    return list;
}

void FakeCommandConnection::install() {
    // The list starts over here, so made()[0] is the first connection after install(), whatever
    // earlier tests made.
    made().clear();
    Red5CommandNetConnectionManager::setConnectionFactory([] {
        auto* c = new FakeCommandConnection();
        // Only a QPointer is kept, so the list neither owns the connection nor keeps it alive.
        made().append(c);
        return c;
    });
}

} // namespace brivo::test
