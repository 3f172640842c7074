// Ids are the tables' 64-bit row ids: values past 32 bits reach the observers and the events whole.
#include "server/SessionRegistry.h"
#include "server/EventRouter.h"
#include "server/RoomCounts.h"

#include <gtest/gtest.h>

using namespace brivo::server;
namespace amf = brivo::amf;

namespace {

constexpr Id kBigUser = Id{(qint64{1} << 32) + 5}; // its low 32 bits are 5: a truncation finds another user
constexpr Id kBigRoom = Id{(qint64{1} << 31) + 7}; // negative once narrowed to int
// Its low 32 bits are 1, so a truncated id would name another small room instead of failing
// outright.
constexpr Id kOtherRoom = Id{(qint64{1} << 40) + 1};

// Drops the recipient list and keeps each record in the order of delivery, so a test can count the
// records and read their members.
struct RecordingSink : EventSink {
    QList<amf::Value> records;
    void deliverEvent(const QList<quint64>&, const amf::Value& record) override { records.append(record); }
};

TEST(SessionRegistryTest, IdsPast32BitsReachTheObserversWhole) {
    SessionRegistry sessions;
    QList<Id> rooms, movers;
    sessions.setRoomObserver([&](Id roomId) { rooms.append(roomId); });
    sessions.setMoveObserver([&](Id userId) { movers.append(userId); });

    Session* s = sessions.create(kBigUser, 1);
    ASSERT_EQ(sessions.byUser(kBigUser), s);
    EXPECT_EQ(sessions.byUser(5), nullptr);

    sessions.setRoom(s, kBigRoom);
    sessions.setRoom(s, kOtherRoom);
    // Each move reports the room left and then the room entered. The first move leaves room 0, the
    // value for no room, so two moves give four calls, while the move observer is called once per
    // move.
    EXPECT_EQ(rooms, (QList<Id>{0, kBigRoom, kBigRoom, kOtherRoom}));
    EXPECT_EQ(movers, (QList<Id>{kBigUser, kBigUser}));
    EXPECT_TRUE(sessions.inRoom(kBigRoom).isEmpty());
    EXPECT_TRUE(sessions.inRoom(kOtherRoom).contains(s));
}

TEST(SessionRegistryTest, RoomCountsNameTheRoomWithItsWholeId) {
    SessionRegistry sessions;
    RecordingSink sink;
    EventRouter events(sessions, sink);
    RoomCounts counts(sessions, events, [](Id) { return true; });
    sessions.setRoomObserver([&](Id roomId) { counts.roomChanged(roomId); });

    Session* s = sessions.create(kBigUser, 1);
    s->visible = true;
    sessions.setRoom(s, kBigRoom);
    counts.flush();

    // The move touches room 0 and the big room, yet one record comes out of the flush, so room 0
    // gets no count of its own.
    ASSERT_EQ(sink.records.size(), 1);
    EXPECT_EQ(sink.records[0].member(QStringLiteral("receiver")).toInteger(), kBigRoom);
    EXPECT_EQ(sink.records[0].member(QStringLiteral("body")).toInteger(), 1);
}

} // namespace
