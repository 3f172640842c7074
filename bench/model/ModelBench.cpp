// Room of 5,000 members. The switch as the user waits for it: the reply's bytes (the server's
// AMF3 form of the fixture's full records, grown to 5,000 users) decoded as the connection does
// (records straight from the bytes),
// handed to the rooms manager, the member list filled and sorted, and the previous occupants'
// clients released and destroyed, all in one timed window; then one enter and one leave event
// through the event manager. Prints median, minimum and maximum per operation.
//   bench_model [--tester] [--rounds N]
#include "RoomSwitchFixture.h"
#include "amf/Amf0.h"
#include "amf/Amf3.h"
#include "chat/client/LocalCache.h"
#include "chat/client/Options.h"
#include "chat/client/managers/CommandConnection.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/managers/rtmp/RtmpCommandConnection.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "protocol/RemoteMethods.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brivo;

namespace {

constexpr int kCopies = 10; // of the fixture's 500 records

// Answers the room switch at once with the prepared bytes, decoded as the RTMP connection
// decodes a result (the switch reply's records straight into flat records); swallows every
// other call.
class ReplyingConnection : public CommandConnection {
public:
    void connectTo(const QString&) override {}
    bool isConnected() const override { return true; }
    void call(const QString&, const QVariantList&, ResultCallback) override {}
    void callForRecords(const QString& method, const QVariantList&, const RecordList& records,
                        ResultCallback onResult, FaultCallback) override {
        if (method != QLatin1String(protocol::ChatRoomsService::SWITCH_ROOM) || !onResult)
            return;
        QVariant v;
        if (!RtmpCommandConnection::decodeResult(*reply, records, v))
            std::fprintf(stderr, "cannot decode the reply\n");
        onResult(v);
    }
    void registerMethod(const QString&, MethodHandler) override {}
    void openEventChannel(const QString&, bool, ChannelClient) override {}
    void close() override {}
    /// The result's bytes as they follow the command object: 0x11 and the AMF3 reply.
    static inline const QByteArray* reply = nullptr;
};

struct Stats {
    std::vector<double> ms;
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        std::printf("%-52s median %9.3f ms   min %9.3f ms   max %9.3f ms   (n=%zu)\n", what,
                    ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
    }
};

double elapsedMs(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

QVariantMap newcomer(int id) {
    return {{"id", id},
            {"login", QStringLiteral("new%1").arg(id)},
            {"visible", 1},
            {"group_name", "Member"},
            {"status", "Available"},
            {"profile", R"({"gender":1,"avatarType":3,"avatarUrl":"a.png"})"},
            {"settings", R"({"whoCanViewWebcam":-1})"}};
}

/// The reply as the local user (id 1) receives it: he is among the occupants.
amf::Value withLocalUser(const amf::Value& reply) {
    amf::MemberList top;
    for (const auto& [name, value] : reply.members()) {
        if (name != QLatin1String("clientsOnline")) {
            top.append({name, value});
            continue;
        }
        amf::ValueList clients{amf::Value::object({{"id", amf::Value::number(1)},
                                                   {"login", amf::Value::string("me")},
                                                   {"group_name", amf::Value::string("Member")},
                                                   {"visible", amf::Value::number(1)}})};
        clients.append(value.list());
        top.append({name, amf::Value::array(clients)});
    }
    return amf::Value::object(top);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool withTester = args.contains(QStringLiteral("--tester"));
    const qsizetype r = args.indexOf(QStringLiteral("--rounds"));
    const int rounds = r > 0 && r + 1 < args.size() ? args[r + 1].toInt() : 15;

    amf::Value base;
    if (!amf::decodeAmf0(bench::loadRoomSwitchFixture({}), base)) {
        std::fprintf(stderr, "cannot load or decode %s\n", bench::kRoomSwitchFixture);
        return 1;
    }
    // Two replies with different occupants, so that each switch replaces every member.
    const QByteArray replies[2] = {
        QByteArray(1, 0x11) + amf::encodeAmf3(withLocalUser(bench::scaledRoomSwitch(base, kCopies, 0))),
        QByteArray(1, 0x11) +
            amf::encodeAmf3(withLocalUser(bench::scaledRoomSwitch(base, kCopies, kCopies)))};

    Red5CommandNetConnectionManager::setConnectionFactory([] { return new ReplyingConnection(); });
    Options::getInstance()->setUserId(1);
    Options::getInstance()->setServerAddress(QStringLiteral("http://web"));
    LoginManager::getInstance()->setLogged(true);
    QVariantList groups;
    const char* names[] = {"Admin", "Moderator", "Member", "Guest"};
    for (int i = 0; i < 4; ++i)
        groups << QVariantMap{
            {"id", i + 1}, {"name", names[i]}, {"permissions", i == 0 ? 32768 : (4 - i) * 10}};
    GroupsManager::getInstance()->setGroups(groups);
    RoomsManager::getInstance()->setRooms(
        QVariantList{QVariantMap{{"id", 10}, {"name", "Big"}, {"max_users", 0}},
                     QVariantMap{{"id", 11}, {"name", "Lobby"}, {"max_users", 0}}});
    const auto big = ChatRoom::getById(10);
    const auto lobby = ChatRoom::getById(11);
    std::unique_ptr<QAbstractItemModelTester> tester;
    if (withTester)
        tester = std::make_unique<QAbstractItemModelTester>(big->clients());

    // Where the switch's time goes: the decode alone, and the records' release alone.
    Stats decoding, releasing;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        QVariant v;
        RtmpCommandConnection::decodeResult(replies[round % 2],
                                            {ClientRecord::kClientsOnline, &ClientRecord::schema()}, v);
        decoding.ms.push_back(elapsedMs(t));
        t.restart();
        v = QVariant();
        releasing.ms.push_back(elapsedMs(t));
    }

    Stats switching;
    for (int round = 0; round < rounds; ++round) {
        // From the lobby into the big room, whose last visit saw the other occupants.
        RoomsManager::getInstance()->setCurrentRoom(lobby);
        ReplyingConnection::reply = &replies[round % 2];
        QElapsedTimer t;
        t.start();
        // The previous occupants leave the registry (as their leave events would have done),
        // the new reply replaces the list, and what nobody holds any more is destroyed.
        for (const auto& c : big->chatClients())
            if (!c->isLocal())
                LocalCache::getInstance()->purgeChatClient(c->id());
        RoomsManager::getInstance()->switchRoom(big);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        switching.ms.push_back(elapsedMs(t));
        if (RoomsManager::getInstance()->currentRoom() != big || big->chatClients().size() < 5000) {
            std::fprintf(stderr, "the switch did not fill the room (%lld members)\n",
                         qlonglong(big->chatClients().size()));
            return 1;
        }
    }
    const int shown = big->clients()->count();

    Stats enter, leave;
    auto* events = ServerEventsManager::getInstance();
    for (int i = 0; i < 200; ++i) {
        const int id = 5000000 + i;
        QVariantMap in{{"scope", 2},
                       {"type", "notification.user.enterroom"},
                       {"sender", id},
                       {"receiver", 10},
                       {"body", newcomer(id)}};
        QElapsedTimer t;
        t.start();
        events->receiveEvent(in);
        enter.ms.push_back(elapsedMs(t));
        if (!big->hasChatClientWithId(id)) {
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
        if (big->hasChatClientWithId(id) || ChatClient::getById(id)) {
            std::fprintf(stderr, "the leave event did not remove the member\n");
            return 1;
        }
    }
    std::printf("room of %lld members (%d shown), reply of %lld bytes in AMF3\n",
                qlonglong(big->chatClients().size()), shown, qlonglong(replies[0].size()));
    switching.print("switch: bytes to list, old occupants destroyed");
    decoding.print("  of which alike: decoding the reply alone");
    releasing.print("  and releasing the decoded reply alone");
    enter.print("enter event");
    leave.print("leave event");
    return 0;
}
