/*
 * Checks that a buddy's online flag in the client's list follows his connection on the server. The
 * buddy relation is written straight into the server's store before alice logs in, so the list she
 * gets already holds bob. Each change is then caused by a plain test client or by the server, and
 * awaited in the list.
 */
#include "SessionE2EFixture.h"

#include "chat/client/managers/BuddiesManager.h"
#include "server/storage/ContactStore.h"
#include "server/storage/UserStore.h"

using namespace brivo;
using namespace brivo::test;

// alice's buddy bob is not logged in when she arrives: her list says so. He comes, he goes (his
// connection lost), he comes and logs out: the list follows.
TEST_F(SessionE2E, TheBuddyListTellsWhoIsOnline) {
    const auto alice = m_server.store().users().idByLogin("alice");
    const auto bobId = m_server.store().users().idByLogin("bob");
    ASSERT_TRUE(alice && bobId);
    ASSERT_TRUE(m_server.store().contacts().add(server::ContactStore::Kind::Buddy, *alice, *bobId));
    loginAsMember("alice");
    const qint32 roomId = RoomsManager::getInstance()->currentRoom()->id();
    // Searches the list afresh on every call, so a wait sees its present state; null when bob has
    // no row, hence the test of bob() before online().
    auto bob = [&] {
        auto* users = BuddiesManager::getInstance()->users();
        for (int row = 0; row < users->rowCount(); ++row)
            if (users->at(row) && users->at(row)->id() == *bobId)
                return users->at(row);
        return QSharedPointer<ChatClient>();
    };
    ASSERT_TRUE(bob());
    EXPECT_FALSE(bob()->online());

    TestChatClient* peer = peerMember("bob");
    peer->enter(roomId);
    ASSERT_TRUE(waitFor([&] { return bob() && bob()->online(); }));
    ASSERT_TRUE(m_server.dropConnection(*bobId));
    ASSERT_TRUE(waitFor([&] { return bob() && !bob()->online(); }));

    TestChatClient* again = peerMember("bob");
    again->enter(roomId);
    ASSERT_TRUE(waitFor([&] { return bob() && bob()->online(); }));
    ASSERT_TRUE(again->call(protocol::ChatClientService::LOGOUT, {again->tokenValue()}).ok);
    ASSERT_TRUE(waitFor([&] { return bob() && !bob()->online(); }));
}
