/*
 * Calls the client's Red5 services against an RTMP server on the loopback address and compares
 * what arrives (method name, order of values and AMF types) with a table of expected rows. SetUp
 * points the client at that server and fills in the token, users and room that many rows expect;
 * expectOnWire then starts the connection, runs the rows and matches the recorded calls to them by
 * position. Client state lives in singletons, so it is reset before and after each test. With
 * BRIVO_WIRE_CHECKS_SERVER defined, the calls must also pass the server core's own argument check.
 */
#include "ClientTestSupport.h"
#include "RecordingServer.h"

#include "TestSupport.h"
#include "chat/client/ClientSettings.h"
#include "chat/client/Options.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoom.h"
#include "chat/client/service/red5/ChatClientRed5Service.h"
#include "chat/client/service/red5/ChatRoomRed5Service.h"
#include "chat/client/service/red5/ChatRoomsRed5Service.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "chat/client/service/red5/GroupsRed5Service.h"
#include "chat/client/service/red5/ProfileRed5Service.h"
#include "protocol/RemoteMethods.h"
#include "util/TimeSource.h"

#ifdef BRIVO_WIRE_CHECKS_SERVER
#include "server/ChatCore.h"
#include "server/storage/ChatStore.h"
#endif

#include <QDebug>
#include <QSet>
#include <gtest/gtest.h>

using namespace brivo;
using amf::Value;

namespace {

// Short makers for the expected values. The AMF type is part of the expectation: typeStart(9) must
// send the integer 9, while typeStop("9") must send the text "9", so choose the maker by what
// travels and not by what the value means.
Value I(qint32 i) {
    return Value::integer(i);
}
Value S(const QString& s) {
    return Value::string(s);
}
Value B(bool b) {
    return Value::boolean(b);
}
Value Null() {
    return Value::null();
}
// Needed only for an array inside the call's own array; a row's values are already the elements of
// the outer one. Without arguments it gives an empty array.
Value A(const amf::ValueList& items = {}) {
    return Value::array(items);
}

// Puts the type number before each value, so that a mismatch between the integer 9 and the text
// "9" can be told apart in the failure message.
QString describe(const amf::ValueList& values) {
    QString out;
    QDebug d(&out);
    for (const Value& v : values)
        d << int(v.type()) << v.toVariant();
    return out;
}

// One expected call. The operation is only a label for failure messages and may differ from the
// method: notifyCameraWatchOn, for instance, must arrive as DataService.postEvent. The invoke
// function runs later, inside expectOnWire, so whatever it captures by reference has to live until
// then.
struct WireRow {
    const char* operation;
    std::function<void()> invoke;
    QString method;
    amf::ValueList values; ///< the elements of the call's one array
};

#ifdef BRIVO_WIRE_CHECKS_SERVER
// The server's method table without a transport or a database: only its argument checks run.
struct ServerChecks : server::EventSink, server::ConnectionControl {
    // Events and closed connections go nowhere; these overrides exist only because the core has to
    // be given both interfaces.
    void deliverEvent(const QList<quint64>&, const amf::Value&) override {}
    void closeConnection(quint64) override {}
    server::ChatStore store;
    // Must stay below the store: members are initialised in the order of declaration, and the core
    // is built from the store. This object itself serves as both event sink and connection
    // control.
    server::ChatCore core{store, *this, *this};
};
#endif

// GoogleTest builds a new fixture for each test, so each one starts with its own server, port and
// empty list of calls. The rows' expected values depend on the constants set here; changing one
// means changing the rows too.
class WireTest : public ::testing::Test {
protected:
    // The reset comes first so that it cannot wipe the values set after it. The address can be
    // given only now, because the server listens on port 0 and learns its real port from the
    // system.
    void SetUp() override {
        test::resetClientCore();
        ASSERT_TRUE(server.listening);
        Options* o = Options::getInstance();
        o->setRealtimeRed5(server.url());
        o->setAccessToken("tok");
        o->setUserId(7);
        // User 7 is the local one, and its "far-7" must come back as the last value of
        // turnOnWebcam and turnOnMic. User 9 is the other party in the calls aimed at somebody.
        ChatClient::updateOrCreate(QVariantMap{{"id", 7}, {"login", "me"}, {"cirrus", "far-7"}});
        ChatClient::updateOrCreate(QVariantMap{{"id", 9}, {"login", "nine"}});
        RoomsManager::getInstance()->setCurrentRoom(
            QSharedPointer<ChatRoom>::create(QVariantMap{{"id", 10}}));
    }
    // Runs before the fixture's members are destroyed, so the client is reset while the server and
    // the clock still exist.
    void TearDown() override { test::resetClientCore(); }

    /// Runs the rows in order on one connection and checks each recorded call against its row.
    void expectOnWire(const QList<WireRow>& rows) {
        // Nothing here waits for the connection to open before the rows run, so calls made early
        // must still arrive, and in the order they were made.
        Red5CommandNetConnectionManager::getInstance()->initialize();
        for (const WireRow& row : rows)
            row.invoke();
        // Guards the indexing below: with fewer calls than rows the function returns here. Calls
        // beyond the number of rows are not reported. As an ASSERT it ends only this function, so
        // a test with further steps goes on after a failure.
        ASSERT_TRUE(test::waitFor([&] { return server.app.calls.size() >= rows.size(); }, 10000))
            << "only " << server.app.calls.size() << " of " << rows.size() << " calls arrived";
        // Matching goes by position alone. If an operation sent two calls or none, each later row
        // would be compared with a neighbour's call, so look at the first failing row before the
        // others.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const WireRow& row = rows[i];
            const auto& call = server.app.calls[i];
            SCOPED_TRACE(row.operation);
            EXPECT_EQ(call.method, row.method);
            // The values travel inside one array, not as separate arguments. An operation without
            // values, such as getGroups, still sends an empty array. Both ASSERTs come before
            // list() is read, so the comparison below always works on an array.
            ASSERT_EQ(call.args.size(), 1) << "a call carries exactly one argument";
            ASSERT_EQ(call.args[0].type(), Value::Type::Array);
            EXPECT_EQ(call.args[0].list(), row.values)
                << "sent: " << describe(call.args[0].list()).toStdString()
                << "\nwanted: " << describe(row.values).toStdString();
#ifdef BRIVO_WIRE_CHECKS_SERVER
            // The row shows only that the client sends what this table says; this shows that the
            // server's method table agrees. The reason for a refusal is written to why and ends up
            // in the message.
            QString why;
            EXPECT_TRUE(serverChecks.core.acceptsArguments(call.method, call.args, &why))
                << "the server refuses what the client sends: " << why.toStdString();
#endif
        }
    }

    // Time stands still unless a test advances it, so a date computed in the test equals the one
    // the client sends. The odd 250 ms are there to be seen: the DataService.ping row expects
    // exactly I(250).
    ManualTimeSource clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0, 250), Qt::UTC)};
    test::RecordingServer server;
#ifdef BRIVO_WIRE_CHECKS_SERVER
    ServerChecks serverChecks;
#endif
};

// Several rows pin down conversions. The ban lengths 0, -4 and "ten" must all go out as 1, and
// group colours go out as lower-case hex text without leading zeros, so 0x00ff00 becomes "ff00"
// and 0x0000ff becomes "ff". The two isBuddy rows share a method: the first fills in the local
// user as 7, 9 and the second sends the pair it is given, 9, 7.
TEST_F(WireTest, EveryOperationSendsItsValuesInOrderWithTheirTypes) {
    // An AMF date is a double counting milliseconds since 1970 in UTC; the fixed clock gives
    // 1709294400250. Taking it once is enough because no row moves the clock.
    const Value now = Value::dateMs(double(clock.now().toMSecsSinceEpoch()));
    // Read from the client's own function instead of written as a number, so the login rows hold
    // in whatever time zone the test runs.
    const Value tz = I(BaseRed5Service::timezoneOffset());
    // The rows show who does the hashing. loginBrivo and changePassword take the plain password
    // and hash it themselves, while registerAccount and switchRoom are handed a finished hash and
    // must pass it on unchanged; hashing there again would break the match. The hash function
    // itself is not tested, since both sides use it.
    const QString pw = BaseRed5Service::passwordHash("pässword");
    const QString pw2 = BaseRed5Service::passwordHash("new");
    // The saveSettings row captures this by reference and also takes its expected JSON text from
    // it, so it must neither change nor go out of scope before the rows have run.
    ClientSettings settings(QVariantMap{{"whoCanViewWebcam", -2}, {"fontColor", "ff0000"}});
    // The order of these fields is not the order on the wire. Here "info" comes before 3 and the
    // greeting after it; changeRoom must send the greeting, then 3, then "info". Unlike a group's
    // colour, the room's colour stays an integer.
    ChatRoomChanges changes{"Lobby", 50, "pw", "info", 3, "hi %username%", "http://x/i.png", 0xff8800};
    using CC = ChatClientRed5Service;
    using RS = ChatRoomsRed5Service;
    using R = ChatRoomRed5Service;
    using D = DataRed5Service;
    using G = GroupsRed5Service;
    using P = ProfileRed5Service;

    // One row per operation. Token "tok", user id 7, current room 10, local far id "far-7".
    const QList<WireRow> rows = {
        // ChatClientService
        {"loginBrivo",
         [] { CC().loginBrivo("alice", "pässword"); },
         "ChatClientService.loginBrivo",
         {S("alice"), S(pw), tz, S("false")}},
        {"loginBrivo silent",
         [] { CC().loginBrivo("alice", "pässword", true); },
         "ChatClientService.loginBrivo",
         {S("alice"), S(pw), tz, S("true")}},
        {"loginGuest",
         [] { CC().loginGuest("bob"); },
         "ChatClientService.loginGuest",
         {S("bob"), tz, S("false")}},
        {"loginSocial",
         [] { CC().loginSocial("fb1", "carol", QString()); },
         "ChatClientService.loginSocial",
         {S("fb1"), S("carol"), S(""), tz, S("false")}},
        {"getInitialData", [] { CC().getInitialData(); }, "ChatClientService.getInitialData", {S("tok")}},
        {"registerChatClient",
         [] { CC().registerChatClient(); },
         "ChatClientService.registerChatClient",
         {S("tok"), I(7), B(false), now}},
        {"logout", [] { CC().logout(); }, "ChatClientService.logout", {S("tok")}},
        {"register",
         [pw] { CC().registerAccount("dora", pw, "d@example.org"); },
         "ChatClientService.register",
         {S("dora"), S(pw), S("d@example.org")}},
        {"startSpeak", [] { CC().startSpeak(); }, "ChatClientService.startSpeak", {S("tok"), I(10), I(7)}},
        {"stopSpeak", [] { CC().stopSpeak(); }, "ChatClientService.stopSpeak", {S("tok"), I(10), I(7)}},
        {"turnOnWebcam",
         [] { CC().turnOnWebcam(); },
         "ChatClientService.turnOnWebcam",
         {S("tok"), I(10), I(7), S("far-7")}},
        {"turnOffWebcam",
         [] { CC().turnOffWebcam(); },
         "ChatClientService.turnOffWebcam",
         {S("tok"), I(10), I(7)}},
        {"turnOnMic",
         [] { CC().turnOnMic(); },
         "ChatClientService.turnOnMic",
         {S("tok"), I(10), I(7), S("far-7")}},
        {"turnOffMic", [] { CC().turnOffMic(); }, "ChatClientService.turnOffMic", {S("tok"), I(10), I(7)}},
        {"setFarId",
         [] { CC().setFarId("near-1"); },
         "ChatClientService.setFarId",
         {S("tok"), I(10), I(7), S("near-1")}},
        {"canWebcam", [] { CC().canWebcam(); }, "ChatClientService.canWebcam", {S("tok"), I(7)}},
        {"setStatus",
         [] { CC().setStatus("away"); },
         "ChatClientService.setStatus",
         {S("tok"), I(10), I(7), S("away")}},
        {"typeStart", [] { CC().typeStart(9); }, "ChatClientService.typeStart", {S("tok"), I(7), I(9)}},
        {"typeStop", [] { CC().typeStop("9"); }, "ChatClientService.typeStop", {S("tok"), I(7), S("9")}},
        {"changeVisibility",
         [] { CC().changeVisibility(false); },
         "ChatClientService.changeVisibility",
         {S("tok"), I(10), I(7), B(false)}},
        {"getActivePermissions",
         [] { CC().getActivePermissions(9); },
         "ChatClientService.getActivePermissions",
         {S("tok"), I(7), I(9)}},
        {"addBuddy", [] { CC().addBuddy(9); }, "ChatClientService.addBuddy", {S("tok"), I(7), I(9)}},
        {"removeBuddy", [] { CC().removeBuddy(9); }, "ChatClientService.removeBuddy", {S("tok"), I(7), I(9)}},
        {"addBlocked", [] { CC().addBlocked(9); }, "ChatClientService.addBlocked", {S("tok"), I(7), I(9)}},
        {"removeBlocked",
         [] { CC().removeBlocked(9); },
         "ChatClientService.removeBlocked",
         {S("tok"), I(7), I(9)}},
        {"isBuddy", [] { CC().isBuddy(9); }, "ChatClientService.isBuddy", {S("tok"), I(7), I(9)}},
        {"isBuddy2", [] { CC().isBuddy2(9, 7); }, "ChatClientService.isBuddy", {S("tok"), I(9), I(7)}},
        // ChatRoomsService
        {"switchRoom",
         [] { RS().switchRoom(11); },
         "ChatRoomsService.switchRoom",
         {S("tok"), I(7), I(10), I(11), now}},
        {"switchRoom with a password",
         [] { RS().switchRoom(11, BaseRed5Service::passwordHash("open sesame")); },
         "ChatRoomsService.switchRoom",
         {S("tok"), I(7), I(10), I(11), now, S(BaseRed5Service::passwordHash("open sesame"))}},
        {"createRoom",
         [] { RS().createRoom("New", "25"); },
         "ChatRoomsService.createRoom",
         {S("tok"), I(7), S("New"), S("25")}},
        {"setDefaultRoom",
         [] { RS().setDefaultRoom(11); },
         "ChatRoomsService.setDefaultRoom",
         {S("tok"), I(7), I(11)}},
        {"deleteRoom", [] { RS().deleteRoom(11); }, "ChatRoomsService.deleteRoom", {S("tok"), I(7), I(11)}},
        {"changeRoom",
         [changes] { RS().changeRoom(11, changes); },
         "ChatRoomsService.changeRoom",
         {S("tok"), I(7), I(11), S("Lobby"), I(50), S("pw"), S("hi %username%"), I(3), S("info"),
          S("http://x/i.png"), I(0xff8800)}},
        // ChatRoomService
        {"sendMessage",
         [] { R().sendMessage("<P>hi</P>"); },
         "ChatRoomService.sendMessage",
         {S("tok"), I(10), S("<P>hi</P>")}},
        {"sendPrivateMessage",
         [] { R().sendPrivateMessage("psst", 9); },
         "ChatRoomService.sendPrivateMessage",
         {S("tok"), I(7), S("psst"), I(9)}},
        {"requestClientsCount",
         [] { R().requestClientsCount(11); },
         "ChatRoomService.requestClientsCount",
         {S("tok"), I(7), I(11)}},
        {"kickClient",
         [] { R().kickClient(9); },
         "ChatRoomService.kickClient",
         {S("tok"), I(10), I(7), I(9)}},
        {"banClient",
         [] { R().banClient(9, 30); },
         "ChatRoomService.banClient",
         {S("tok"), I(10), I(7), I(9), I(30)}},
        {"banAudio",
         [] { R().banAudio(9, 0); },
         "ChatRoomService.banAudio",
         {S("tok"), I(10), I(7), I(9), I(1)}},
        {"banVideo",
         [] { R().banVideo(9, -4); },
         "ChatRoomService.banVideo",
         {S("tok"), I(10), I(7), I(9), I(1)}},
        {"banText",
         [] { R().banText(9, "ten"); },
         "ChatRoomService.banText",
         {S("tok"), I(10), I(7), I(9), I(1)}},
        {"getLoginPageLastMessages",
         [] { R().getLoginPageLastMessages(); },
         "ChatRoomService.getLoginPageLastMessages",
         {}},
        {"bannedIPs", [] { R().bannedIPs(); }, "ChatRoomService.bannedIPs", {}},
        {"selectManageUsers",
         [] { R().selectManageUsers("ann"); },
         "ChatRoomService.selectManageUsers",
         {S("ann")}},
        {"isBanned", [] { R().isBanned(9); }, "ChatRoomService.isBanned", {I(9)}},
        {"unbanClient", [] { R().unbanClient(9); }, "ChatRoomService.unbanClient", {I(7), I(9)}},
        {"unbanIP", [] { R().unbanIP("10.0.0.1"); }, "ChatRoomService.unbanIP", {S("10.0.0.1")}},
        {"getMessagesTill",
         [] { R().getMessagesTill(20); },
         "ChatRoomService.getMessagesTill",
         {I(10), I(20)}},
        // DataService
        {"getStartupSettings",
         [] { D().getStartupSettings(QVariant()); },
         "DataService.getStartupSettings",
         {Null()}},
        {"getMultipleOptionValues",
         [] {
             // The list of names is a single value: it goes as an array inside the call's array,
             // with the names in the order given. Sent flat, it would arrive as ten separate
             // values.
             D().getMultipleOptionValues(
                 {"videoAvatarHeight", "videoAvatarWidth", "videoAvatarFps", "videoAvatarQuality",
                  "videoAvatarBandwidth", "videoAvatarAutoBandwidth", "videoAvatarAutoQuality",
                  "videoAvatarMaxLen", "isVideoAvatarRecordEnabled", "userAboutMeLimit"});
         },
         "DataService.getMultipleOptionValues",
         {A({S("videoAvatarHeight"), S("videoAvatarWidth"), S("videoAvatarFps"), S("videoAvatarQuality"),
             S("videoAvatarBandwidth"), S("videoAvatarAutoBandwidth"), S("videoAvatarAutoQuality"),
             S("videoAvatarMaxLen"), S("isVideoAvatarRecordEnabled"), S("userAboutMeLimit")})}},
        {"setMultipleOptionValues",
         [] {
             // The whole map travels as one object, and each value keeps its own type: the text
             // "1" stays text and the number 2 stays an integer.
             D().setMultipleOptionValues({{"voice", "1"}, {"log_level", 2}});
         },
         "DataService.setMultipleOptionValues",
         {Value::object({{"log_level", I(2)}, {"voice", S("1")}})}},
        {"postEvent room",
         [] { D().postEvent(1, "notification.user.stream.republish", "{}", 7, 10); },
         "DataService.postEvent",
         {S("tok"), I(1), S("notification.user.stream.republish"), S("{}"), I(7), I(10)}},
        {"postEvent personal",
         [] { D().postEvent(0, "notification.invite.room", "10", 7, 9); },
         "DataService.postEvent",
         {S("tok"), I(0), S("notification.invite.room"), S("10"), I(7), I(9)}},
        {"sendGlobalPrivateMessage",
         [] { D().sendGlobalPrivateMessage("Me", "all hands"); },
         "DataService.sendGlobalPrivateMessage",
         {S("tok"), I(7), S("Me"), S("all hands")}},
        {"changeClientRoom",
         [] { D().changeClientRoom(9, 11); },
         "DataService.changeClientRoom",
         {S("tok"), I(7), I(9), I(11)}},
        {"ping", [] { D().ping(); }, "DataService.ping", {I(250)}},
        {"getAllVisibleClientsOnline",
         [] { D().getAllVisibleClientsOnline(); },
         "DataService.getAllVisibleClientsOnline",
         {}},
        {"getMostVisitedAllTime",
         [] { D().getMostVisitedAllTime(5); },
         "DataService.getMostVisitedAllTime",
         {I(5)}},
        {"getMostVisitedToday",
         [] { D().getMostVisitedToday(6); },
         "DataService.getMostVisitedToday",
         {I(6)}},
        {"getLatestRegisteredUsers",
         [] { D().getLatestRegisteredUsers(8); },
         "DataService.getLatestRegisteredUsers",
         {I(8)}},
        {"setChatClientGroup",
         [] { D().setChatClientGroup(9, 4, "Mods", "nine", "Users", "me", "Admins"); },
         "DataService.setChatClientGroup",
         {I(9), I(4), S("Mods"), S("nine"), S("Users"), S("me"), S("Admins")}},
        {"changePassword",
         [] { D().changePassword("pässword", "new"); },
         "DataService.changePassword",
         {S("tok"), I(7), S(pw), S(pw2)}},
        {"saveTemplate",
         [] { D().saveTemplate("{\"banner\":\"b.png\"}"); },
         "DataService.saveTemplate",
         {S("{\"banner\":\"b.png\"}")}},
        {"searchClients", [] { D().searchClients("an"); }, "DataService.searchClients", {S("an")}},
        {"getModerationLog", [] { D().getModerationLog(2); }, "DataService.getModerationLog", {I(2)}},
        {"addSmiley",
         [] { D().addSmiley(":)", "smile.gif"); },
         "DataService.addSmiley",
         {S(":)"), S("smile.gif")}},
        {"changeSmiley",
         [] { D().changeSmiley(":)", ":-)"); },
         "DataService.changeSmiley",
         {S(":)"), S(":-)")}},
        {"removeSmiley", [] { D().removeSmiley(":)"); }, "DataService.removeSmiley", {S(":)")}},
        {"deleteChatClient",
         [] { D().deleteChatClient(9); },
         "DataService.deleteChatClient",
         {S("tok"), I(7), I(9), I(7)}},
        {"notifyCameraWatchOn",
         [] { D().notifyCameraWatchOn(9); },
         "DataService.postEvent",
         {S("tok"), I(0), S("notification.user.startwatchvideo"), Null(), I(7), I(9)}},
        {"notifyCameraWatchOff",
         [] { D().notifyCameraWatchOff(9); },
         "DataService.postEvent",
         {S("tok"), I(0), S("notification.user.stopwatchvideo"), Null(), I(7), I(9)}},
        // GroupsService
        {"getGroups", [] { G().getGroups(); }, "GroupsService.getGroups", {}},
        {"createGroup", [] { G().createGroup("VIP"); }, "GroupsService.createGroup", {S("VIP")}},
        {"deleteGroup", [] { G().deleteGroup(4); }, "GroupsService.deleteGroup", {I(4)}},
        {"setGroupPermissions",
         [] { G().setGroupPermissions(4, 8193); },
         "GroupsService.setGroupPermissions",
         {I(4), I(8193)}},
        {"setGroupImage",
         [] { G().setGroupImage(4, "vip.png"); },
         "GroupsService.setGroupImage",
         {I(4), S("vip.png")}},
        {"setGroupColor green",
         [] { G().setGroupColor(4, 0x00ff00); },
         "GroupsService.setGroupColor",
         {I(4), S("ff00")}},
        {"setGroupColor blue",
         [] { G().setGroupColor(4, 0x0000ff); },
         "GroupsService.setGroupColor",
         {I(4), S("ff")}},
        {"setGroupColor",
         [] { G().setGroupColor(4, 0xA0B1C2); },
         "GroupsService.setGroupColor",
         {I(4), S("a0b1c2")}},
        {"getRuledGroupsIds", [] { G().getRuledGroupsIds(4); }, "GroupsService.getRuledGroupsIds", {I(4)}},
        {"setRuledGroupsIds",
         [] {
             // Two values go out, the group and a nested array of ids. The nesting keeps the
             // group's own id 4 apart from the ids it rules.
             G().setRuledGroupsIds(4, {1, 2, 3});
         },
         "GroupsService.setRuledGroupsIds",
         {I(4), A({I(1), I(2), I(3)})}},
        {"selectManageUsersGroup",
         [] { G().selectManageUsersGroup("x"); },
         "GroupsService.selectManageUsersGroup",
         {S("x")}},
        // ProfileService
        {"getProfile", [] { P().getProfile(9); }, "ProfileService.getProfile", {I(9)}},
        {"saveProfile",
         [] { P().saveProfile(7, "{\"city\":\"Oslo\"}"); },
         "ProfileService.saveProfile",
         {S("tok"), I(7), S("{\"city\":\"Oslo\"}")}},
        {"saveSettings",
         [&settings] { P().saveSettings(settings); },
         "ProfileService.saveSettings",
         {I(7), S(settings.toJson())}},
    };

    // Every remote method of the catalogue has at least one row.
    QSet<QString> covered;
    // A set, because several rows may share a method: postEvent alone is expected by four of them.
    for (const WireRow& r : rows)
        covered.insert(r.method);
    // A method added to the catalogue fails here until it gets a row. The check works one way
    // only: a row whose method is missing from the catalogue is not reported. It needs no
    // connection, so it gives its result even when the calls below do not arrive.
    for (const char* m : protocol::ALL_SERVICE_METHODS)
        EXPECT_TRUE(covered.contains(QLatin1String(m))) << "no wire row for " << m;

    // The rows share one client state, so their order counts. turnOnWebcam and turnOnMic expect
    // "far-7" and stand before setFarId("near-1"). Rows after logout still expect the token "tok",
    // and rows after switchRoom(11) still expect room 10, so merely sending these calls, or
    // getting the server's plain text answer, must not change either.
    expectOnWire(rows);
}

// Covers the two forms in which a missing room is sent: switchRoom puts null in the place of the
// room being left, while setStatus sends the room id 0. The types differ, so one cannot stand in
// for the other.
TEST_F(WireTest, SwitchRoomWithoutCurrentRoomSendsNullAndResultsComeBackUnchanged) {
    // An empty pointer takes away the room 10 that SetUp had chosen.
    RoomsManager::getInstance()->setCurrentRoom({});
    QVariant result;
    const Value now = Value::dateMs(double(clock.now().toMSecsSinceEpoch()));
    // Only the first row passes a result handler. It writes into the local variable above, which
    // therefore has to outlive the answer.
    expectOnWire({
        {"switchRoom with no current room",
         [&] { ChatRoomsRed5Service([&](const QVariant& r) { result = r; }).switchRoom(12); },
         "ChatRoomsService.switchRoom",
         {S("tok"), I(7), Null(), I(12), now}},
        {"setStatus with no current room",
         [] { ChatClientRed5Service().setStatus("x"); },
         "ChatClientService.setStatus",
         {S("tok"), I(0), I(7), S("x")}},
    });
    // A second wait is needed because expectOnWire finishes once the server has recorded the
    // calls, when the answer may still be on its way back.
    ASSERT_TRUE(test::waitFor([&] { return result.isValid(); }));
    // The recording server answers with text naming the method, so this shows both that the answer
    // reached the right call and that the service did not alter it.
    EXPECT_EQ(result, QVariant("result of ChatRoomsService.switchRoom"));
}

// This is the connection's own "ping", not DataService.ping, which carries a number in an array.
// It has no arguments at all, so expectOnWire, which demands exactly one, cannot be used here.
TEST_F(WireTest, PingTravelsWithoutAnyArgument) {
    Red5CommandNetConnectionManager::getInstance()->initialize();
    // The clock may move only once the connection is up, so that the whole 3000 ms pass while it
    // is open.
    ASSERT_TRUE(
        test::waitFor([] { return !Red5CommandNetConnectionManager::getInstance()->isDisconnected(); }));
    // The test calls no service: the ping must come from the client by itself as time passes.
    clock.advance(3000);
    // Has to be an ASSERT, since the lines below read the first recorded call.
    ASSERT_TRUE(test::waitFor([&] { return !server.app.calls.isEmpty(); }));
    EXPECT_EQ(server.app.calls[0].method, "ping");
    EXPECT_TRUE(server.app.calls[0].args.isEmpty());
}

} // namespace
