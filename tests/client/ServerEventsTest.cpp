/*
 * Feeds raw event records into the server events manager and checks what its subscribers get: the
 * event itself, a spy event that wraps its type, or nothing. The fixture builds a small world of
 * users and two rooms, because the outcome depends on who is local, blocked, registered or listed
 * in the current room. Most tests subscribe first, send a record and compare the collected
 * deliveries. Others cover delivery order, changes to the registry made before subscribers run,
 * malformed input, and the queries an event answers about its sender, receiver and body.
 */
#include "ClientTestSupport.h"

#include "chat/client/LocalCache.h"
#include "chat/client/Options.h"
#include "chat/client/events/SpyServerEvent.h"
#include "chat/client/managers/BlockedManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"

#include <gtest/gtest.h>
#include <memory>

using namespace brivo;

namespace {

QVariantMap client(int id, const QString& login) {
    return {{"id", id}, {"login", login}};
}

// The receiver is a user id for a personal event (scope 0) and a room id for a room event (scope
// 1), so the same number can mean two different things.
QVariantMap event(int scope, const QString& type, int sender, int receiver, const QVariant& body = {}) {
    return {{"scope", scope}, {"type", type}, {"sender", sender}, {"receiver", receiver}, {"body", body}};
}

// The local user "me" (1) is logged in and in room 10 with "ann" (2) and a member listed as
// "zed" (50). Room 11 has "bob" (3). "eve" (4) is registered but blocked; 51 is registered
// under the nickname "zed" too.
class ServerEventsTest : public ::testing::Test {
protected:
    // Resetting first makes this method repeatable within one test; the test of missing
    // preconditions calls it again for each state.
    void SetUp() override {
        test::resetClientCore();
        Options::getInstance()->setUserId(1);
        LoginManager::getInstance()->setLogged(true);
        for (const auto& [id, login] : {std::pair{1, "me"}, {2, "ann"}, {3, "bob"}, {4, "eve"}, {51, "zed"}})
            ChatClient::updateOrCreate(client(id, login));
        room10 = QSharedPointer<ChatRoom>::create(QVariantMap{{"id", 10}});
        room11 = QSharedPointer<ChatRoom>::create(QVariantMap{{"id", 11}});
        room10->addChatClient(ChatClient::getById(1));
        room10->addChatClient(ChatClient::getById(2));
        // This client is created directly and not through the registry, so only the room knows id
        // 50. Sender 51 can then match the room's list by nickname alone.
        room10->addChatClient(QSharedPointer<ChatClient>::create(client(50, "zed")));
        room11->addChatClient(ChatClient::getById(3));
        RoomsManager::getInstance()->setRooms({room10, room11});
        RoomsManager::getInstance()->setCurrentRoom(room10);
        BlockedManager::getInstance()->addBlocked(ChatClient::getById(4));
    }
    void TearDown() override { test::resetClientCore(); }

    ServerEventsManager* events() { return ServerEventsManager::getInstance(); }

    /// Records "type" or "spy.message:<original type>" for every delivery of the given types.
    void record(const QStringList& types) {
        // All subscriptions share one subscriber object, a member of the fixture, so they last
        // through the whole test body.
        for (const QString& t : types)
            events()->subscribe(t, &subscriber, [this](ServerEvent& e) {
                // The spy type also arrives as an ordinary event reference, so the original type
                // can only be read after this cast succeeds.
                if (auto* spy = dynamic_cast<SpyServerEvent*>(&e))
                    deliveries << e.type() + ":" + spy->serverEventType();
                else
                    deliveries << e.type();
            });
    }

    QObject subscriber;
    QStringList deliveries;
    QSharedPointer<ChatRoom> room10, room11;
};

// An empty record is the mark for input that is not an object at all; the test then sends the
// number 42 in its place.
struct FilterCase {
    const char* name;
    QVariantMap record;
    QString expected; ///< what the subscribers see; empty: nothing at all
};

// Scope 0 reaches subscribers as itself only if addressed to the local user, and scope 1 only if
// the room is current and lists the sender; otherwise a spy event comes instead, not in addition.
// For example, bob (3) writing to room 10 is not a member there, so his message becomes a spy
// event, but with scope 2 the same message passes. Private messages to the local user from blocked
// or unknown senders vanish without a spy event, as do leave events for rooms that are
// unregistered or do not list the sender.
TEST_F(ServerEventsTest, ScopeRulesGuardsAndSpyEvents) {
    const QList<FilterCase> cases = {
        {"personal to me", event(0, "message.private", 2, 1, "hi"), "message.private"},
        {"personal to another user", event(0, "message.private", 2, 5, "hi"), "spy.message:message.private"},
        {"room event of a member", event(1, "message.room", 2, 10, "x"), "message.room"},
        {"room event for another room", event(1, "message.room", 3, 11, "x"), "spy.message:message.room"},
        {"room event from a non-member", event(1, "message.room", 3, 10, "x"), "spy.message:message.room"},
        {"room event from an unknown sender", event(1, "message.room", 99, 10, "x"),
         "spy.message:message.room"},
        {"global event from a non-member", event(2, "message.room", 3, 10, "x"), "message.room"},
        {"member listed only under the same nickname", event(1, "message.room", 51, 10, "x"), "message.room"},
        {"private message from a blocked user", event(0, "message.private", 4, 1, "hi"), ""},
        {"private message from an unknown user", event(0, "message.private", 77, 1, "hi"), ""},
        {"leave of an unregistered room", event(2, "notification.user.leaveroom", 2, 99), ""},
        {"leave of a room that does not list the sender", event(2, "notification.user.leaveroom", 2, 11), ""},
        {"leave of a room that lists the sender", event(2, "notification.user.leaveroom", 3, 11),
         "notification.user.leaveroom"},
        {"not an object", {}, ""},
    };
    record({"message.private", "message.room", "notification.user.leaveroom", "spy.message"});
    for (const FilterCase& c : cases) {
        // Only the recorded deliveries are cleared between cases. The rooms and the registry carry
        // over, so a case that changes them can affect those after it.
        deliveries.clear();
        events()->receiveEvent(c.record.isEmpty() ? QVariant(42) : QVariant(c.record));
        EXPECT_EQ(deliveries, c.expected.isEmpty() ? QStringList() : QStringList{c.expected}) << c.name;
    }
}

TEST_F(ServerEventsTest, NothingIsDeliveredWithoutLoginLocalClientOrCurrentRoom) {
    const QVariantMap global = event(2, "message.global.private", 2, 0, QVariantMap{{"message", "m"}});
    // Each entry removes exactly one precondition and leaves the others standing, so a failure
    // points at the guard concerned.
    const QList<std::pair<const char*, std::function<void()>>> states = {
        {"logged out",
         [] {
             LoginManager::getInstance()->setLogged(false);
         }},
        {"local client not registered",
         [] {
             LocalCache::getInstance()->purgeChatClient(1);
         }},
        {"no current room",
         [] {
             RoomsManager::getInstance()->setCurrentRoom({});
         }},
    };
    for (const auto& [name, apply] : states) {
        // Restores the full world, since the previous round broke it.
        SetUp();
        record({"message.global.private", "spy.message"});
        events()->receiveEvent(global);
        // Shows that the event does get through before the state is applied; otherwise the empty
        // list below would prove nothing. Exactly one delivery also shows that the subscriptions
        // of earlier rounds have not piled up.
        ASSERT_EQ(deliveries.size(), 1) << "baseline for " << name;
        deliveries.clear();
        apply();
        events()->receiveEvent(global);
        events()->receiveEvent(event(0, "message.private", 2, 5, "x")); // would be spy
        EXPECT_TRUE(deliveries.isEmpty()) << name;
    }
}

TEST_F(ServerEventsTest, EnterRoomAboutTheLocalUserIsNeverDelivered) {
    record({"notification.user.enterroom", "spy.message"});
    // Sender and body name the same user, so this record would rename "me" if it were applied
    // before the event is dropped. No spy event may appear either.
    events()->receiveEvent(event(2, "notification.user.enterroom", 1, 10, client(1, "renamed")));
    EXPECT_TRUE(deliveries.isEmpty());
    EXPECT_EQ(ChatClient::getById(1)->nickName(), "me") << "the registry must not take the record";

    // Another user's enter-room carrying a record of somebody else does not touch that record.
    deliveries.clear();
    events()->receiveEvent(event(2, "notification.user.enterroom", 2, 10, client(1, "hijack")));
    EXPECT_EQ(ChatClient::getById(1)->nickName(), "me");
    EXPECT_EQ(deliveries, QStringList{"notification.user.enterroom"});
}

TEST_F(ServerEventsTest, EnterRoomRegistersTheUserAndTakesHimOutOfEveryRoomBeforeAnySubscriber) {
    // "dave" (8) is not registered yet but stale entries of him sit in both rooms.
    auto staleDave = QSharedPointer<ChatClient>::create(client(8, "dave"));
    // The same object is put in both rooms and kept out of the registry, so the event has to
    // register the user and clear two lists.
    room10->addChatClient(staleDave);
    room11->addChatClient(staleDave);
    QStringList seen;
    // Above every model's priority, so the probe looks before the entered room adds him.
    events()->subscribe(
        "notification.user.enterroom", &subscriber,
        [&](ServerEvent& e) {
            // The sender is looked up in the registry at this moment. Getting "dave" and not
            // "none" shows that he was registered before the first subscriber ran.
            const auto dave = e.senderChatClient();
            seen << (dave ? dave->nickName() : "none");
            seen << (room10->hasChatClient(dave) ? "in 10" : "out of 10");
            seen << (room11->hasChatClient(dave) ? "in 11" : "out of 11");
        },
        3);
    events()->receiveEvent(event(2, "notification.user.enterroom", 8, 10, client(8, "dave")));
    EXPECT_EQ(seen, (QStringList{"dave", "out of 10", "out of 11"}));
    // After delivery the entered room lists the registered client exactly once, and the other room
    // no longer has him.
    EXPECT_EQ(room10->chatClients().count(ChatClient::getById(8)), 1);
    EXPECT_FALSE(room11->hasChatClientWithId(8));
}

// Higher priorities run first, equal ones in the order of subscribing, and a subscription without
// a priority comes after those with 1 or 2. The labels carry the priority, so b2 and d2 precede
// c1, and e0 is last.
TEST_F(ServerEventsTest, PriorityOrderReplacedBodyAndEndedSubscriptions) {
    QStringList order;
    auto a = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    QObject b, c, d, e0;
    const QString type = "notification.user.banned";
    // Taken before the test subscribes, so the later count does not depend on how many
    // subscriptions the models hold themselves.
    const int modelSubscriptions = events()->subscriptionCount(type); // the rooms' own
    events()->subscribe(type, a.get(), [&](ServerEvent& e) { order << "a0:" + e.body().toString(); });
    events()->subscribe(
        type, &b, [&](ServerEvent& e) { order << "b2:" + e.body().toString(); }, 2);
    events()->subscribe(
        type, gone.get(), [&](ServerEvent&) { order << "gone"; }, 1);
    // This subscriber acts in the middle of a delivery. It destroys a, which would have been
    // called next, so the manager must notice that the subscriber is gone before calling it, while
    // e0 behind it still gets its turn with the new body.
    events()->subscribe(
        type, &c,
        [&](ServerEvent& e) {
            order << "c1:" + e.body().toString();
            e.setBody(QVariant(QStringLiteral("7"))); // later subscribers see the replacement
            a.reset();                                // a subscriber destroyed mid-delivery
        },
        1);
    events()->subscribe(
        type, &d, [&](ServerEvent& e) { order << "d2:" + e.body().toString(); }, 2);
    events()->subscribe(type, &e0, [&](ServerEvent& e) { order << "e0:" + e.body().toString(); });
    // Ends a subscription before the event is sent, in contrast to the one that ends during
    // delivery.
    gone.reset();

    events()->receiveEvent(event(2, type, 3, 10, "obj"));
    EXPECT_EQ(order, (QStringList{"b2:obj", "d2:obj", "c1:obj", "e0:7"}));
    // Of the six subscriptions made here, those of b, c, d and e0 remain; the two destroyed
    // subscribers are no longer counted.
    EXPECT_EQ(events()->subscriptionCount(type), modelSubscriptions + 4);

    order.clear();
    events()->unsubscribe(type, &b);
    // The body is "obj" again for the first two subscribers, because the replacement belonged to
    // the previous event only. The second reset of a does nothing, as it is already empty.
    events()->receiveEvent(event(2, type, 3, 10, "obj"));
    EXPECT_EQ(order, (QStringList{"d2:obj", "c1:obj", "e0:7"}));
}

// Sends every combination of the listed types, bodies, scopes and ids, which makes 6 x 5 x 6 = 180
// events for each type. No particular result is expected for a single one; what counts is that
// handling and queries get through them all.
TEST_F(ServerEventsTest, RecordsOfAnyShapeAreHandledWithoutHarm) {
    int delivered = 0;
    QStringList types;
    for (const char* t : protocol::ServerEventTypes::ALL)
        types << QLatin1String(t);
    // The spy type is normally produced inside the client, so it is also tried as incoming input,
    // next to a type outside the known list.
    types << "spy.message"
          << "unknown.type";
    for (const QString& t : types)
        events()->subscribe(t, &subscriber, [&](ServerEvent& e) {
            ++delivered;
            // Every query must answer for every body.
            (void)e.bodyChatClient();
            (void)e.isBodyChatClientLocal();
            (void)e.isReceiverRoomCurrent();
            (void)e.isSenderChatClientNotExistsOrLocal();
            (void)e.getBodyAsString();
        });
    const QVariantList bodies = {QVariant(),
                                 "x",
                                 5,
                                 QVariantMap{{"id", "2"}},
                                 QVariantList{1, 2},
                                 QVariantMap{{"clientId", QVariantMap()}}};
    // Beside a real user's id as number and as text, the ids include a missing value, a word, a
    // number far beyond the int range and a list.
    const QVariantList ids = {2, "2", QVariant(), "junk", 1e300, QVariantList()};
    int sent = 0;
    for (const QString& t : types)
        for (const QVariant& body : bodies)
            for (const QVariant& scope : {QVariant(0), QVariant(1), QVariant(2), QVariant(9), QVariant("2")})
                for (const QVariant& id : ids) {
                    events()->receiveEvent(QVariantMap{
                        {"scope", scope}, {"type", t}, {"body", body}, {"sender", id}, {"receiver", id}});
                    ++sent;
                }
    EXPECT_GT(delivered, 0);
    // An event may reach this subscriber once at most, either as itself or as a spy event. A
    // larger count would mean that both were delivered.
    EXPECT_LE(delivered, sent);
    EXPECT_EQ(ChatClient::getById(1)->nickName(), "me") << "the local user's record must be untouched";
}

TEST_F(ServerEventsTest, QueriesLookUpTheRegistryAtTheTimeOfAsking) {
    struct BodyCase {
        QVariant body;
        int expectedClient; ///< 0: none
    };
    // Only a whole number, given as a number or as complete numeric text, names a client. "3abc"
    // and "3.5" must not be cut down to 3, a map is not searched for an id, and "999" is well
    // formed but belongs to nobody.
    const QList<BodyCase> bodies = {
        {QVariant(3), 3},     {QVariant("3"), 3},    {QVariant(3.0), 3},
        {QVariant("abc"), 0}, {QVariant(), 0},       {QVariant(QVariantMap{{"clientId", 3}}), 0},
        {QVariant("999"), 0}, {QVariant("3abc"), 0}, {QVariant("3.5"), 0},
    };
    for (const BodyCase& c : bodies) {
        // The constructor takes type, scope, body, sender and receiver, an order that differs from
        // the event() helper above.
        ServerEvent e("notification.user.kicked", 1, c.body, 2, 10);
        const auto found = e.bodyChatClient();
        EXPECT_EQ(found ? found->id() : 0, c.expectedClient) << c.body.toString().toStdString();
        EXPECT_EQ(e.isBodyChatClientExists(), c.expectedClient != 0);
    }
    ServerEvent toMe("message.private", 0, "1", 1, 1);
    EXPECT_TRUE(toMe.isBodyChatClientLocal());
    EXPECT_TRUE(toMe.isSenderChatClientLocal());
    EXPECT_TRUE(toMe.isReceiverChatClientLocal());
    EXPECT_EQ(toMe.getBodyAsString(), "1");
    // A body that is not text gives a null string; the number 5 is not turned into "5".
    EXPECT_TRUE(ServerEvent("x", 0, 5, 1, 1).getBodyAsString().isNull());

    // User 99 is unknown, so the combined query is true through absence alone, while the plain
    // local query stays false.
    ServerEvent fromUnknown("message.room", 1, {}, 99, 11);
    EXPECT_TRUE(fromUnknown.isSenderChatClientNotExistsOrLocal());
    EXPECT_FALSE(fromUnknown.isSenderChatClientLocal());
    EXPECT_TRUE(fromUnknown.isReceiverChatRoomExists()); // room 11 registered by setRooms
    EXPECT_FALSE(fromUnknown.isReceiverRoomCurrent());
    // The event object is not touched, yet its answer changes from false to true, so the current
    // room is read on each call and not kept from construction.
    RoomsManager::getInstance()->setCurrentRoom(room11);
    EXPECT_TRUE(fromUnknown.isReceiverRoomCurrent());

    SpyServerEvent spy(1, "b", 2, 11, "message.room");
    const auto copy = spy.clone();
    EXPECT_EQ(copy->type(), "spy.message");
    // The clone comes back through a base pointer. This assertion confirms its real type and stops
    // the test before the static cast below could be applied to a plain event.
    ASSERT_NE(dynamic_cast<SpyServerEvent*>(copy.get()), nullptr);
    EXPECT_EQ(static_cast<SpyServerEvent*>(copy.get())->serverEventType(), "message.room");
}

} // namespace
