// Room of 5,000 members: the switch reply taken into the registry and the sorted, filtered
// member list, and one enter and one leave event through the event manager (model work and
// list-model signals, no UI). Prints median, minimum and maximum per operation.
#include "chat/client/LocalCache.h"
#include "chat/client/Options.h"
#include "chat/client/managers/CommandConnection.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brivo;

namespace {

constexpr int kMembers = 5000;

// Swallows every call: the bench measures the model, not the wire.
class NullConnection : public CommandConnection {
public:
    void connectTo(const QString&) override {}
    bool isConnected() const override { return true; }
    void call(const QString&, const QVariantList&, ResultCallback) override { ++calls; }
    void registerMethod(const QString&, MethodHandler) override {}
    void openEventChannel(const QString&, bool, ChannelClient) override {}
    void close() override {}
    int calls = 0;
};

const char* kGroups[] = {"admins", "moderators", "members", "vip", "guests"};

QVariantMap record(int id) {
    return {{"id", id},
            {"login", QStringLiteral("user%1").arg((id * 7919) % 100000)},
            {"loginCensored", QStringLiteral("user%1").arg((id * 7919) % 100000)},
            {"group_name", kGroups[id % 5]},
            {"visible", id % 10 == 0 ? 0 : 1},
            {"status", id % 3 ? "Available" : "busy"},
            {"audio", id % 4 == 0 ? 1 : 0},
            {"video", id % 6 == 0 ? 1 : 0},
            {"cirrus", id % 4 == 0 ? QStringLiteral("far-%1").arg(id) : QString()},
            {"counter_all", id},
            {"localTime", QDateTime(QDate(2024, 1, 1), QTime(12, 0))},
            {"profile", QStringLiteral(R"({"gender":1,"yearBirth":1990,"city":"Oslo","avatarType":3,)"
                                       R"("avatarUrl":"a%1.png","setMood":"hello"})")
                            .arg(id)},
            {"settings", R"({"whoCanViewWebcam":-1,"fontSize":12,"fontColor":"000000"})"}};
}

struct Stats {
    std::vector<double> ms;
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        std::printf("%-44s median %9.3f ms   min %9.3f ms   max %9.3f ms   (n=%zu)\n", what,
                    ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
    }
};

double elapsedMs(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool withTester = app.arguments().contains(QStringLiteral("--tester"));
    Red5CommandNetConnectionManager::setConnectionFactory([] { return new NullConnection(); });
    Options::getInstance()->setUserId(1);
    Options::getInstance()->setServerAddress(QStringLiteral("http://web"));
    LoginManager::getInstance()->setLogged(true);
    QVariantList groups;
    for (int i = 0; i < 5; ++i)
        groups << QVariantMap{
            {"id", i + 1}, {"name", kGroups[i]}, {"permissions", i == 0 ? 32768 : (5 - i) * 10}};
    GroupsManager::getInstance()->setGroups(groups);
    RoomsManager::getInstance()->setRooms(
        QVariantList{QVariantMap{{"id", 10}, {"name", "Big"}, {"max_users", 0}}});
    const auto room = ChatRoom::getById(10);
    RoomsManager::getInstance()->setCurrentRoom(room);
    std::unique_ptr<QAbstractItemModelTester> tester;
    if (withTester)
        tester = std::make_unique<QAbstractItemModelTester>(room->clients());
    // Local user in "members" (no allowWatchInvisible): invisible members are filtered out.
    QVariantList reply;
    reply << QVariantMap{{"id", 1}, {"login", "me"}, {"group_name", "members"}, {"visible", 1}};
    for (int id = 2; id <= kMembers; ++id)
        reply << record(id);

    Stats fresh, again, enter, leave;
    for (int round = 0; round < 15; ++round) {
        LocalCache::getInstance()->reset(); // clients and rooms: the room goes back
        LocalCache::getInstance()->addChatRoom(room);
        // What the event loop does between two replies.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer t;
        t.start();
        room->setChatClients(reply);
        fresh.ms.push_back(elapsedMs(t));
        t.restart();
        room->setChatClients(reply);
        again.ms.push_back(elapsedMs(t));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const int shown = room->clients()->count();
    auto* events = ServerEventsManager::getInstance();
    for (int i = 0; i < 200; ++i) {
        const int id = 100000 + i;
        QVariantMap newcomer = record(id);
        newcomer.insert("visible", 1);
        QVariantMap in{{"scope", 2},
                       {"type", "notification.user.enterroom"},
                       {"sender", id},
                       {"receiver", 10},
                       {"body", newcomer}};
        QElapsedTimer t;
        t.start();
        events->receiveEvent(in);
        enter.ms.push_back(elapsedMs(t));
        if (!room->hasChatClientWithId(id)) {
            std::fprintf(stderr, "the enter event did not add the member\n");
            return 1;
        }
        QVariantMap out{{"scope", 1},
                        {"type", "notification.user.leaveroom"},
                        {"sender", id},
                        {"receiver", 10},
                        {"body", QVariant()}};
        t.restart();
        events->receiveEvent(out);
        leave.ms.push_back(elapsedMs(t));
        if (room->hasChatClientWithId(id) || ChatClient::getById(id)) {
            std::fprintf(stderr, "the leave event did not remove the member\n");
            return 1;
        }
    }
    std::printf("room of %d members, %d shown\n", kMembers, shown);
    fresh.print("switch reply, new clients (registry + list)");
    again.print("switch reply, clients already registered");
    enter.print("enter event");
    leave.print("leave event");
    return 0;
}
