/*
 * Pins down how ChatClient turns a server record and later server events into accessors, signals,
 * avatar images and stream control. Records enter through updateOrCreate() or update(), which keep
 * one shared object per id in the registry; events enter through ServerEventsManager and reach
 * clients ahead of ordinary subscribers. The fixture resets the model, registers user 1 as the
 * local client and fixes the clock, on which ages and ban dates depend. Groups, permissions, the
 * mute flag and the stream manager are process-wide, so a test that needs them sets them up
 * itself.
 */
#include "ModelTestSupport.h"

#include "amf/Amf3.h"
#include "amf/AmfRecords.h"
#include "chat/client/ChatGroup.h"
#include "chat/client/LocalCache.h"
#include "chat/client/ServerEventScope.h"
#include "chat/client/events/ServerEvent.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/managers/LoginManager.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "chat/client/models/ChatClient.h"
#include "util/TimeSource.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace brivo;
using test::clientRecord;

namespace {

class ChatClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetModel();
        Options::getInstance()->setUserId(1);
        ChatClient::updateOrCreate(clientRecord(1, "me"));
    }
    void TearDown() override { test::tearDownModel(); }

    // Called again with the same id, this updates the living object with a whole new record
    // instead of making a second one; many tests use that to play a server update. A new object
    // comes only after purgeChatClient().
    static QSharedPointer<ChatClient> make(int id, const QVariantMap& extra = {}) {
        return ChatClient::updateOrCreate(clientRecord(id, QStringLiteral("u%1").arg(id), {}, extra));
    }
    // The body comes last here so that it can be left out, whereas ServerEvent takes it before
    // sender and receiver. Tests look at the result straight after the call, so handling must be
    // finished when dispatch() returns.
    static void deliver(const QString& type, int scope, int sender, int receiver, const QVariant& body = {}) {
        ServerEvent e(type, scope, body, sender, receiver);
        ServerEventsManager::getInstance()->dispatch(e);
    }

    // Noon on 1 June 2024 UTC. Ages are worked out from this year, and ban times are placed a
    // minute before or after this moment.
    ManualTimeSource clock{QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC)};
};

TEST_F(ChatClientTest, IdentityAndProfileAccessors) {
    // One character over the limit: 26 are cut to 22 plus three dots, which makes 25, while a
    // country of 25 characters stays whole.
    const QString country26 = QString(26, 'c');
    const QString country25 = QString(25, 'd');
    // Gender -1 reads as Female, 1 as Male and 0 as empty text. Age is the clock's year less the
    // year of birth, 2024 - 1990 = 34, and a year of 0 gives no age. The last case passes the
    // profile as a map with numbers as text.
    const struct {
        QVariantMap record;
        QString status, country, gender, age;
    } cases[] = {
        {{{"status", "Available"}}, "", "", "", ""},
        {{{"status", "busy"},
          {"profile", R"({"country":")" + country26 + R"(","gender":-1,"yearBirth":1990})"}},
         "busy",
         country26.left(22) + "...",
         "Female",
         "34"},
        {{{"profile", R"({"country":")" + country25 + R"(","gender":1,"yearBirth":0})"}},
         "",
         country25,
         "Male",
         ""},
        {{{"profile", R"({"country":null,"gender":0})"}}, "", "", "", ""},
        {{{"profile", QVariantMap{{"gender", "-1"}, {"yearBirth", "2000"}}}}, "", "", "Female", "24"},
    };
    for (const auto& c : cases) {
        // Each case reuses client 5, so a field missing from the new record must not keep its old
        // value: the third case expects an empty status after "busy".
        const auto client = make(5, c.record);
        EXPECT_EQ(client->status(), c.status);
        EXPECT_EQ(client->profileCountry(), c.country);
        EXPECT_EQ(client->gender(), c.gender);
        EXPECT_EQ(client->age(), c.age);
    }
    const auto available = make(6, {{"status", "Available"}});
    // Read once before the record is looked at, because the check below is about what the record
    // holds after a read.
    available->status();
    EXPECT_EQ(available->record().value("status").toString(), "") << "the record then holds empty text";
    const auto plain = make(7, {{"address", "10.0.0.1"}, {"country_name", "NO"}, {"counter_all", 9}});
    EXPECT_EQ(plain->nickName(), "u7");
    EXPECT_EQ(plain->name(), "u7");
    EXPECT_EQ(plain->ip(), "10.0.0.1");
    EXPECT_EQ(plain->country(), "NO");
    EXPECT_EQ(plain->allVisitsCounter(), 9);
    // A counter missing from the record reads as 0.
    EXPECT_EQ(plain->todayVisitsCounter(), 0);
}

TEST_F(ChatClientTest, MalformedOrMissingJsonGivesEmptyProfileAndDefaultSettings) {
    Options::getInstance()->setDefaultFontSize(16);
    for (const QVariant& bad : {QVariant("{not json"), QVariant(""), QVariant(false),
                                QVariant::fromValue(nullptr), QVariant("[1,2]"), QVariant()}) {
        // The bad values include "[1,2]", which is valid JSON but not an object, and false, which
        // is not text at all. Each must give the same result as a missing field, with the font
        // size taken from Options.
        const auto c = make(5, {{"profile", bad}, {"settings", bad}});
        EXPECT_TRUE(c->city().isEmpty());
        EXPECT_TRUE(c->aboutMe().isEmpty());
        EXPECT_TRUE(c->maritalStatus().isEmpty());
        EXPECT_EQ(c->profile().value("moodSetTime"), QVariant()) << "only localTime, which is absent";
        ASSERT_TRUE(c->settings());
        EXPECT_EQ(c->settings()->fontSize(), 16);
        EXPECT_EQ(c->settings()->whoCanViewWebcam(), -1);
    }
    const auto screens = make(9, {{"settings", R"({"whoCanViewWebcam":-2})"}});
    auto* seen = qobject_cast<ClientSettings*>(screens->property("settings").value<QObject*>());
    ASSERT_TRUE(seen) << "the screens read the settings as an object property";
    EXPECT_EQ(seen->whoCanViewWebcam(), -2);
    // The mood time does not come from the profile itself: it is filled from the record's
    // localTime, here the clock's current time.
    const auto c = make(8, {{"profile", QVariantMap{{"city", "Oslo"}}}, {"localTime", clock.now()}});
    EXPECT_EQ(c->city(), "Oslo") << "an object stays";
    EXPECT_EQ(c->profile().value("moodSetTime").toDateTime(), clock.now());
}

// A record read straight from a reply's bytes (JSON kept as its bytes) reads as its map does.
TEST_F(ChatClientTest, FlatRecordFromTheWireReadsAsItsMap) {
    const QVariantMap map = clientRecord(5, "zoë", {},
                                         {{"profile", R"({"city":"Köln","gender":-1,"aboutMe":"ünïcode"})"},
                                          {"settings", R"({"whoCanViewWebcam":-2})"},
                                          {"visible", 1},
                                          {"extra", "kept"}});
    QVariant reply;
    // Packs the map into AMF3 bytes and decodes them with the client schema, which applies to the
    // list under kClientsOnline.
    ASSERT_TRUE(
        amf::decodeAmf3Reply(amf::encodeAmf3(amf::Value::object(
                                 {{"clientsOnline", amf::Value::array({amf::Value::fromVariant(map)})}})),
                             ClientRecord::kClientsOnline, ClientRecord::schema(), reply));
    const QVariant flat = reply.toMap().value("clientsOnline").toList().value(0);
    // Makes sure the decoder really produced a flat record; with an ordinary map the rest of the
    // test would pass without proving anything.
    ASSERT_EQ(flat.metaType(), QMetaType::fromType<amf::FlatRecord>());
    const auto fromWire = ChatClient::updateOrCreate(flat);
    ASSERT_TRUE(fromWire);
    EXPECT_EQ(fromWire->nickName(), "zoë");
    EXPECT_EQ(fromWire->city(), "Köln");
    EXPECT_EQ(fromWire->aboutMe(), "ünïcode");
    EXPECT_EQ(fromWire->gender(), "Female");
    EXPECT_EQ(fromWire->settings()->whoCanViewWebcam(), -2);
    EXPECT_TRUE(fromWire->visible());
    // Copied before the purge, to be compared with the record of the object built from the map.
    // The key "extra" is read by no accessor here, so the comparison also shows that it survives.
    const QVariantMap kept = fromWire->record();
    // Without the purge the next call would update the same object, and the record would be
    // compared with itself.
    LocalCache::getInstance()->purgeChatClient(5);
    const auto fromMap = ChatClient::updateOrCreate(map);
    EXPECT_EQ(kept, fromMap->record());
}

TEST_F(ChatClientTest, UpdateOrCreateKeepsOneObjectPerId) {
    const auto first = make(5, {{"status", "one"}, {"cirrus", "far-5"}});
    EXPECT_EQ(first->farId(), "far-5");
    const auto second = ChatClient::updateOrCreate(clientRecord(5, "renamed", {}, {{"status", "two"}}));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->nickName(), "renamed");
    EXPECT_EQ(first->status(), "two");
    // A new record replaces the old one and is not merged into it, so the missing "cirrus" field
    // clears the far id.
    EXPECT_FALSE(first->hasValidFarId()) << "the newer record has no far id";

    ChatClientError error;
    // update() does not create: for an unknown id it returns null, fills the error and leaves the
    // registry without client 99.
    EXPECT_FALSE(ChatClient::update(clientRecord(99, "ghost"), &error));
    EXPECT_EQ(error.message(), "Cannot find client to update");
    EXPECT_FALSE(ChatClient::getById(99));
    EXPECT_FALSE(ChatClient::updateOrCreate(QVariant("not a record")));
    EXPECT_EQ(ChatClient::update(clientRecord(5, "again")), first);
}

TEST_F(ChatClientTest, TakingInARecordRaisesEveryEventInOrder) {
    const auto c = make(5);
    test::SignalOrder order(c.data());
    // Only the profile differs from the first record, yet the events for video, group, visibility
    // and the rest are raised too; they do not depend on what changed.
    ChatClient::updateOrCreate(clientRecord(5, "u5", {}, {{"profile", R"({"city":"Rome"})"}}));
    const QStringList expected{"chatClientAvatarSmallChanged",   "chatClientAvatarMediumChanged",
                               "chatClientAvatarMedium2Changed", "chatClientVideoChanged",
                               "chatClientSpeakChanged",         "chatClientAudioChanged",
                               "chatClientAllowAudio",           "chatClientStatusChanged",
                               "chatClientIsPausedChanged",      "chatClientGroupChanged",
                               "chatClientVisibilityChanged",    "groupAvatarSmallChange",
                               "mediumAvatarUrlChanged",         "profileInfoChanged",
                               "groupBuddySmallChange",          "groupBlockedSmallChange"};
    // Compares the first 16 signals only, so more may follow them, but none may come in between.
    ASSERT_GE(order.names.size(), expected.size());
    EXPECT_EQ(order.names.mid(0, expected.size()), expected);
    EXPECT_EQ(c->city(), "Rome");
}

TEST_F(ChatClientTest, ProfileReadDuringTheEventsIsAlreadyTheNewOne) {
    const auto c = make(5);
    QString seen;
    // This is the first signal raised for a record, so seeing the new city here means the record
    // was in place before any listener ran.
    QObject::connect(c.data(), &ChatClient::chatClientAvatarSmallChanged, c.data(),
                     [&] { seen = c->city(); });
    ChatClient::updateOrCreate(clientRecord(5, "u5", {}, {{"profile", R"({"city":"Rome"})"}}));
    EXPECT_EQ(seen, "Rome");
}

TEST_F(ChatClientTest, SettingsEventIsParsedOnTheNextRead) {
    const auto c = make(5, {{"settings", R"({"whoCanViewWebcam":-1,"fontSize":11})"}});
    ClientSettings* before = c->settings();
    EXPECT_EQ(before->fontSize(), 11);
    test::SignalOrder order(c.data());
    // The body is kept as JSON text by this event and turned into a settings object when
    // settings() is next called.
    deliver(ServerEvent::NOTIFICATION_USER_SETTINGS_CHANGED, 2, 5, 0,
            R"({"whoCanViewWebcam":-3,"fontSize":20,"fontColor":"ff0000"})");
    EXPECT_TRUE(order.names.isEmpty()) << "no event for a settings change";
    ClientSettings* after = c->settings();
    // The old object is compared by address and not read again, as the test holds no ownership
    // that would keep it alive.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->fontSize(), 20);
    EXPECT_EQ(after->whoCanViewWebcam(), -3);
    EXPECT_EQ(c->settings(), after) << "parsed once";
    deliver(ServerEvent::NOTIFICATION_USER_SETTINGS_CHANGED, 2, 6, 0, R"({"whoCanViewWebcam":-2})");
    // The event came from user 6, so the parsed object stays as it is and client 5 is not parsed
    // anew.
    EXPECT_EQ(c->settings(), after) << "another user's settings";
}

TEST_F(ChatClientTest, StatusAndVisibilityEventsForThisUserOnly) {
    const auto c = make(5);
    QSignalSpy visibility(c.data(), &ChatClient::chatClientVisibilityChanged);
    QSignalSpy status(c.data(), &ChatClient::chatClientStatusChanged);
    // The sender names the user whose state changed, and a body of 0 means hidden. Both of these
    // come from user 6 and must leave client 5 alone.
    deliver(ServerEvent::NOTIFICATION_USER_VISIBILITY_CHANGED, 1, 6, 10, 0);
    deliver(ServerEvent::NOTIFICATION_USER_STATUS_CHANGED, 1, 6, 10, "away");
    EXPECT_TRUE(c->visible());
    EXPECT_EQ(visibility.count(), 0);
    deliver(ServerEvent::NOTIFICATION_USER_VISIBILITY_CHANGED, 1, 5, 10, 0);
    EXPECT_FALSE(c->visible());
    EXPECT_EQ(visibility.count(), 1);
    deliver(ServerEvent::NOTIFICATION_USER_STATUS_CHANGED, 1, 5, 10, "away");
    EXPECT_EQ(c->status(), "away");
    EXPECT_EQ(status.count(), 1);
    c->setVisible(true);
    // The setter writes the number 1, not true, into the record, in the form the server sends it.
    EXPECT_EQ(c->record().value("visible"), 1);
    EXPECT_EQ(visibility.count(), 2);
}

TEST_F(ChatClientTest, VisibilityIsTakenBeforeOrdinarySubscribers) {
    const auto c = make(5);
    QObject late;
    // Starts as true so that a handler that runs too early, or not at all, fails the check at the
    // end.
    bool seenVisible = true;
    // Subscribed before the client router? No: the router subscribed when the first client was
    // made; priority 1 must still win over this priority 0 subscription.
    ServerEventsManager::getInstance()->subscribe(ServerEvent::NOTIFICATION_USER_VISIBILITY_CHANGED, &late,
                                                  [&](ServerEvent&) { seenVisible = c->visible(); });
    deliver(ServerEvent::NOTIFICATION_USER_VISIBILITY_CHANGED, 1, 5, 10, 0);
    EXPECT_FALSE(seenVisible);
}

TEST_F(ChatClientTest, MediaEventsCheckSenderAndScope) {
    const auto me = ChatClient::getLocalChatClient();
    // Turning the camera or microphone on counts in scope 1 but not in the other scope tried for
    // it, 0 for the camera and 2 for the microphone. A body that is not text still turns the
    // camera on but gives no far id. Speaking is accepted in scope 0.
    const struct {
        const char* what;
        QString type;
        int scope, sender;
        QVariant body;
        bool video, audio, speak;
        QString far;
    } cases[] = {
        {"camera on, room scope", ServerEvent::NOTIFICATION_CAMERA_TURN_ON, 1, 5, "far-a", true, false, false,
         "far-a"},
        {"camera on, personal scope", ServerEvent::NOTIFICATION_CAMERA_TURN_ON, 0, 5, "far-a", false, false,
         false, ""},
        {"camera on, other sender", ServerEvent::NOTIFICATION_CAMERA_TURN_ON, 1, 6, "far-a", false, false,
         false, ""},
        {"camera on, body not text", ServerEvent::NOTIFICATION_CAMERA_TURN_ON, 1, 5, 42, true, false, false,
         ""},
        {"mic on", ServerEvent::NOTIFICATION_MIC_TURN_ON, 1, 5, "far-m", false, true, false, "far-m"},
        {"mic on, global scope", ServerEvent::NOTIFICATION_MIC_TURN_ON, 2, 5, "far-m", false, false, false,
         ""},
        {"speak on", ServerEvent::NOTIFICATION_MIC_SPEAK_ON, 0, 5, {}, false, false, true, ""},
    };
    for (const auto& c : cases) {
        // Takes in a plain record again, so flags and far id from the previous case are cleared.
        const auto u = ChatClient::updateOrCreate(clientRecord(5, "u5"));
        deliver(c.type, c.scope, c.sender, 10, c.body);
        EXPECT_EQ(u->video(), c.video) << c.what;
        EXPECT_EQ(u->audio(), c.audio) << c.what;
        EXPECT_EQ(u->isSpeak(), c.speak) << c.what;
        EXPECT_EQ(u->farId(), c.far) << c.what;
    }
    const auto u = make(5, {{"audio", 1}, {"video", 1}, {"speak", 1}});
    // Turning off is accepted in scope 0, where turning the camera on is ignored.
    deliver(ServerEvent::NOTIFICATION_CAMERA_TURN_OFF, 0, 5, 10);
    deliver(ServerEvent::NOTIFICATION_MIC_TURN_OFF, 0, 5, 10);
    deliver(ServerEvent::NOTIFICATION_MIC_SPEAK_OFF, 0, 5, 10);
    EXPECT_FALSE(u->video());
    EXPECT_FALSE(u->audio());
    EXPECT_FALSE(u->isSpeak());

    // An event from the server could arrive late and clear a flag the local media layer has just
    // set, so events about the local user's speaking are ignored.
    me->setIsSpeak(true);
    deliver(ServerEvent::NOTIFICATION_MIC_SPEAK_OFF, 1, 1, 10);
    EXPECT_TRUE(me->isSpeak()) << "the local user's speaking flag is the media layer's";
}

TEST_F(ChatClientTest, FarIdAndFlagsAreSetBeforeTheMediaLayerLooks) {
    const auto u = make(5);
    QObject mediaLayer;
    QString seen;
    ServerEventsManager::getInstance()->subscribe(
        ServerEvent::NOTIFICATION_CAMERA_TURN_ON, &mediaLayer,
        [&](ServerEvent&) { seen = u->farId() + (u->video() ? "+v" : ""); });
    deliver(ServerEvent::NOTIFICATION_CAMERA_TURN_ON, 1, 5, 10, "far-x");
    EXPECT_EQ(seen, "far-x+v");
}

TEST_F(ChatClientTest, BanFlagsFromTheRecordAndFromEvents) {
    const QDateTime now = clock.now();
    // The audio ban is a start time: with the clock at 12:00, 11:59 blocks and 12:01 does not yet.
    // Null or text that is no date does not block. The video ban is a plain flag for which 1 and
    // "yes" block and 0 does not, and the text ban is read from a differently spelled key.
    const struct {
        QVariantMap record;
        bool audio, video, text;
    } cases[] = {
        {{}, true, true, true},
        {{{"ban_audio", now.addSecs(-60)}}, false, true, true},
        {{{"ban_audio", now.addSecs(60)}}, true, true, true},
        {{{"ban_audio", QVariant::fromValue(nullptr)}}, true, true, true},
        {{{"ban_audio", "soon"}}, true, true, true},
        {{{"ban_video", 1}}, true, false, true},
        {{{"ban_video", "yes"}}, true, false, true},
        {{{"ban_video", 0}}, true, true, true},
        {{{"banText", true}}, true, true, false},
        {{{"banText", 1}}, true, true, false},
    };
    for (const auto& c : cases) {
        const auto u = make(5, c.record);
        EXPECT_EQ(u->allowAudio(), c.audio);
        EXPECT_EQ(u->allowVideo(), c.video);
        EXPECT_EQ(u->allowText(), c.text);
    }
    const auto u = make(5);
    QSignalSpy allow(u.data(), &ChatClient::chatClientAllowAudio);
    QSignalSpy gag(u.data(), &ChatClient::gagIgnoreCommandFromServer);
    // For a ban the user is named by the body, not by the sender or receiver, and may come as a
    // number or as text.
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_AUDIO, 1, 1, 10, 6);
    EXPECT_TRUE(u->allowAudio()) << "the body names another user";
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_AUDIO, 1, 1, 10, "5");
    EXPECT_FALSE(u->allowAudio());
    // When a ban runs out the user is named by the receiver, since this event carries no body.
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_AUDIO_EXPIRED, 0, 1, 6);
    EXPECT_FALSE(u->allowAudio()) << "the receiver is another user";
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_AUDIO_EXPIRED, 0, 1, 5);
    EXPECT_TRUE(u->allowAudio());
    // One signal for the ban and one for its end; the two events about user 6 raised none.
    EXPECT_EQ(allow.count(), 2);
    deliver(ServerEvent::NOTIFICATION_USER_BANNED_TEXT, 1, 5, 10, 5);
    EXPECT_EQ(gag.count(), 1);
    EXPECT_TRUE(u->allowText()) << "nothing else changes";
}

TEST_F(ChatClientTest, MediaQueries) {
    const auto u = make(5, {{"audio", 1}, {"video", 0}, {"cirrus", ""}});
    EXPECT_TRUE(u->isMediaActive());
    // Audio alone makes the client active, but without a far id there is no stream others could
    // reach.
    EXPECT_FALSE(u->canProduceMedia());
    u->setFarId("far");
    EXPECT_TRUE(u->canProduceMedia());
    EXPECT_TRUE(u->micOn());
    u->setIsSpeak(true);
    EXPECT_TRUE(u->micSpeak());
    // The two microphone states exclude each other: speaking moves the client from micOn() to
    // micSpeak() while audio stays on.
    EXPECT_FALSE(u->micOn());
}

TEST_F(ChatClientTest, AvatarAddresses) {
    // Type 2 puts a size mark before the file ending, so "me.png" becomes "me-small.png" or
    // "me-med.png". Type 3 uses one picture for both sizes. An empty name, type 1 and a profile
    // that cannot be parsed all lead to the placeholder picture.
    const struct {
        QString profile;
        QString small, medium;
    } cases[] = {
        {R"({"avatarType":2,"avatarUrl":"me.png"})", "http://web/images/me-small.png",
         "http://web/images/me-med.png"},
        {R"({"avatarType":3,"avatarUrl":"cat.jpg"})", "http://web/images-avatar/cat.jpg",
         "http://web/images-avatar/cat.jpg"},
        {R"({"avatarType":3,"avatarUrl":""})", "http://web/images-common/noimage.jpg",
         "http://web/images-common/noimage.jpg"},
        {R"({"avatarType":1,"avatarUrl":"x.png"})", "http://web/images-common/noimage.jpg",
         "http://web/images-common/noimage.jpg"},
        {"garbage", "http://web/images-common/noimage.jpg", "http://web/images-common/noimage.jpg"},
    };
    for (const auto& c : cases) {
        const auto u = make(17, {{"profile", c.profile}});
        EXPECT_EQ(u->smallAvatarUrl(), c.small) << c.profile.toStdString();
        EXPECT_EQ(u->mediumAvatarUrl(), c.medium) << c.profile.toStdString();
    }
}

TEST_F(ChatClientTest, VideoAvatarAddressCarriesAFreshTokenAfterEachUpdate) {
    // For type 4 the address given in the profile is not used; the file name is built from the
    // client's id, 17.
    const QVariantMap extra{{"profile", R"({"avatarType":4,"avatarUrl":"http://elsewhere/v.flv"})"}};
    const auto u = make(17, extra);
    const QString first = u->smallAvatarUrl();
    EXPECT_EQ(first, "http://web/static/videoavatar/videoavatar17.flv?rand=" + u->avatarToken());
    EXPECT_EQ(u->mediumAvatarUrl(), first);
    // The same record again still renews the token, so the changed address makes a picture loader
    // fetch the video anew.
    make(17, extra);
    EXPECT_NE(u->smallAvatarUrl(), first);
}

TEST_F(ChatClientTest, SlotAIsOneContainerForThreeAccessors) {
    const auto u = make(5, {{"profile", R"({"avatarType":3,"avatarUrl":"a.png"})"}});
    // The first of the three accessors to be called fills the container and fixes the size, here
    // 45 wide.
    ImageContainer* medium = u->avatarMediumSize();
    ASSERT_TRUE(medium->content());
    EXPECT_EQ(medium->content()->width(), 45);
    EXPECT_EQ(medium->content()->source().toString(), "http://web/images-avatar/a.png");
    // Remembered to show that the other accessors return this image and do not build one of their
    // own size.
    SuperImage* image = medium->content();
    EXPECT_EQ(u->avatarSmall(), medium);
    EXPECT_EQ(u->avatarBig(), medium);
    EXPECT_EQ(u->avatarSmall()->content(), image) << "the first size stays until the slot is dropped";
    EXPECT_NE(u->avatarSmallBuddy(), medium) << "own slot";

    QSignalSpy replaced(medium, &ImageContainer::contentChanged);
    // The new record drops the image but not the container. The next accessor called is
    // avatarSmall(), so the fresh image has its width of 27.
    make(5, {{"profile", R"({"avatarType":3,"avatarUrl":"b.png"})"}});
    EXPECT_EQ(u->avatarSmall(), medium) << "the same container for the client's life";
    // Dropping the old image and filling in the new one are seen as a single change.
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(medium->content()->width(), 27);
    EXPECT_EQ(medium->content()->source().toString(), "http://web/images-avatar/b.png");
}

TEST_F(ChatClientTest, MediumContainersFillTheirSpace) {
    const auto u = make(5);
    ImageContainer* c = u->avatarMedium();
    EXPECT_TRUE(c->fills());
    // The image follows the container's size, unlike the fixed widths of the shared slot.
    c->resize(120, 90);
    EXPECT_EQ(c->content()->width(), 120);
    EXPECT_EQ(c->content()->height(), 90);
    // A new record replaces the image, and it must take over 120 by 90 without another resize().
    make(5);
    EXPECT_EQ(u->avatarMedium()->content()->width(), 120) << "a new image starts at the container's size";
    EXPECT_NE(u->avatarMedium2(), c);
}

TEST_F(ChatClientTest, GroupIconFollowsTheGroup) {
    // Groups are known before the client is made, so its group name can be looked up at once.
    GroupsManager::getInstance()->setGroups(
        {test::groupRecord(1, "mods", 1, {{"image", "mod.png"}}), test::groupRecord(2, "plain", 0)});
    const auto u = make(5, {{"group_name", "mods"}, {"smallGroupAvatarLoaderWidth", 1}});
    // The properties win over the width of 1 given in the record and decide the size of the icon.
    u->setProperty("smallGroupAvatarLoaderWidth", 16);
    u->setProperty("smallGroupAvatarLoaderHeight", 12);
    ImageContainer* icon = u->groupAvatarSmall();
    ASSERT_TRUE(icon->content());
    EXPECT_EQ(icon->content()->source().toString(), "http://web/images/mod-small.png");
    EXPECT_EQ(icon->content()->width(), 16);
    EXPECT_EQ(icon->content()->height(), 12);
    EXPECT_EQ(u->group()->id(), 1);

    // Listens to these four signals only, so others raised by the change do not disturb the
    // comparison.
    test::SignalOrder order(u.data(), {"groupAvatarSmallChange", "chatClientGroupChanged",
                                       "groupBuddySmallChange", "groupBlockedSmallChange"});
    const QString token = u->avatarToken();
    u->setGroupName("plain");
    EXPECT_EQ(order.names, (QStringList{"groupAvatarSmallChange", "chatClientGroupChanged",
                                        "groupBuddySmallChange", "groupBlockedSmallChange"}));
    EXPECT_NE(u->avatarToken(), token);
    // The icon's container stays the same object when the group changes, so a view holding it sees
    // it emptied.
    EXPECT_EQ(u->groupAvatarSmall(), icon);
    EXPECT_TRUE(icon->isEmpty()) << "a group without an image shows no icon";
    // A name that matches no group leaves the client without one, and its icons are empty rather
    // than left over from the last group.
    u->setGroupName("nobody-knows");
    EXPECT_FALSE(u->group());
    EXPECT_TRUE(u->groupBuddySmall()->isEmpty());
}

TEST_F(ChatClientTest, GroupsReplacedMoveClientsToTheNewObjects) {
    GroupsManager::getInstance()->setGroups({test::groupRecord(1, "VIP", 10)});
    const auto u = make(5, {{"group_name", "VIP"}});
    ASSERT_TRUE(u->group());
    // The whole list is replaced. The client's record still says "VIP", but the name no longer
    // finds a group, so the old object must be let go without a new record arriving.
    GroupsManager::getInstance()->setGroups({test::groupRecord(2, "Other", 10)});
    EXPECT_FALSE(u->group());
}

TEST_F(ChatClientTest, MuteGoesThroughTheLivePublicStream) {
    const auto me = ChatClient::getLocalChatClient();
    const auto u = make(5);
    QSignalSpy mePaused(me.data(), &ChatClient::chatClientIsPausedChanged);
    QSignalSpy paused(u.data(), &ChatClient::chatClientIsPausedChanged);

    // No stream manager yet: nothing exists to pause.
    u->toggleMute();
    me->toggleMute();
    EXPECT_FALSE(u->isPaused());
    EXPECT_EQ(paused.count(), 0);

    // From here on a stream manager exists, and the fake keeps the streams it creates by client
    // id.
    test::FakeStreams streams;
    me->toggleMute();
    EXPECT_EQ(mePaused.count(), 0) << "the local user has no incoming stream";
    Options::getInstance()->setIsMuted(true);
    EXPECT_FALSE(u->isPaused()) << "no live stream, even while everything is muted";
    // Unlike toggleMute() below, mute() does not create a stream, so there is nothing to pause and
    // no signal.
    u->mute();
    EXPECT_EQ(paused.count(), 0);

    u->toggleMute(); // creates the stream; muted by the process-wide mute, so it unpauses
    // Checked before the lookup below, which would otherwise hand a null stream to the checks that
    // follow.
    ASSERT_EQ(streams.publicStreams.count(5), 1u);
    test::FakeStream* s = streams.publicStreams[5].get();
    EXPECT_FALSE(s->muted);
    EXPECT_EQ(paused.count(), 1);
    Options::getInstance()->setIsMuted(false);
    u->toggleMute();
    EXPECT_TRUE(s->muted);
    EXPECT_TRUE(u->isPaused());
    u->unmute();
    EXPECT_FALSE(u->isPaused());
    // The three changes are the unpause when the stream was created, the mute by toggleMute() and
    // the final unmute().
    EXPECT_EQ(paused.count(), 3);
    RemoteStreamControl* priv = u->createPrivateStream();
    ASSERT_TRUE(priv);
    EXPECT_EQ(priv, streams.privateStreams[5].get());
    EXPECT_EQ(u->createPrivateStream(), priv) << "the live one";
    // The local user gets null for both kinds of stream, so callers must check before using the
    // result.
    EXPECT_FALSE(me->createPrivateStream());
    EXPECT_FALSE(me->publicStream());
}

TEST_F(ChatClientTest, LocalFarIdIsTheOutgoingStreamsNearId) {
    const auto me = ChatClient::getLocalChatClient();
    me->setFarId("stored");
    EXPECT_EQ(me->farId(), "stored") << "no stream manager yet: the record's value";
    test::FakeStreams streams;
    streams.near = "near-1";
    // As soon as there is a stream manager, the outgoing stream's id takes the place of the
    // "stored" value in the record. Other clients keep reading their far id from the record.
    EXPECT_EQ(me->farId(), "near-1");
    EXPECT_EQ(make(5, {{"cirrus", "far-5"}})->farId(), "far-5");
    EXPECT_TRUE(me->isLocal());
    EXPECT_FALSE(ChatClient::getById(5)->isLocal());
}

TEST_F(ChatClientTest, RuleQueriesReadTheActivePermissionTable) {
    GroupsManager::getInstance()->setGroups({test::groupRecord(1, "guests", 0),
                                             test::groupRecord(2, "members", 0),
                                             test::groupRecord(3, "mods", 0)});
    // Maps a group id to a mask of rights over members of that group. In the table below 1 | 4
    // allows kicking and muting text, 8192 allows moving to another room, and 16 | 32 allows none
    // of the actions asked about.
    Options::getInstance()->setActivePermissions({{1, 1 | 4}, {2, 8192}, {3, 16 | 32}});
    const auto me = ChatClient::getLocalChatClient();
    const struct {
        const char* group;
        bool kick, ban, text, mic, room, rule;
    } cases[] = {
        {"guests", true, false, true, false, false, true},
        {"members", false, false, false, false, true, true},
        {"mods", false, false, false, false, false, false},
        {"unknown", false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The target's group name is looked up to find the group id, and that id finds the mask.
        // An unknown name finds no group and so gives no rights.
        const auto target = make(5, {{"group_name", c.group}});
        EXPECT_EQ(me->canKick(target.data()), c.kick) << c.group;
        EXPECT_EQ(me->canBan(target.data()), c.ban) << c.group;
        EXPECT_EQ(me->canMuteText(target.data()), c.text) << c.group;
        EXPECT_EQ(me->canMuteMic(target.data()), c.mic) << c.group;
        EXPECT_EQ(me->canSwitchRoom(target.data()), c.room) << c.group;
        // In each of these cases canRule() is true exactly when one of the five single rights is.
        EXPECT_EQ(me->canRule(target.data()), c.rule) << c.group;
    }
    // A null target is allowed and gives no rights.
    EXPECT_FALSE(me->canRule(nullptr));
    Options::getInstance()->setActivePermissions({});
    EXPECT_FALSE(me->canRule(make(5, {{"group_name", "guests"}}).data())) << "no table entry";
}

TEST_F(ChatClientTest, AClientNobodyHoldsHearsNothing) {
    // A QPointer turns null when its object is destroyed, so it can watch the client without
    // keeping it alive.
    QPointer<ChatClient> watched;
    {
        const auto u = make(5);
        watched = u.data();
        // Removes the registry's reference; the local one is then the last, and the client dies at
        // the closing brace.
        LocalCache::getInstance()->purgeChatClient(5);
    }
    EXPECT_TRUE(watched.isNull());
    deliver(ServerEvent::NOTIFICATION_USER_STATUS_CHANGED, 1, 5, 10, "x"); // must not touch a dead client
    // A client made later under the same id must get events again, so the dead one may not leave
    // the id unusable.
    const auto again = make(5);
    deliver(ServerEvent::NOTIFICATION_USER_STATUS_CHANGED, 1, 5, 10, "back");
    EXPECT_EQ(again->status(), "back");
}

TEST_F(ChatClientTest, AClientOutOfTheRegistryStillFollowsItsEvents) {
    const auto held = make(5);
    LocalCache::getInstance()->purgeChatClient(5);
    // With the id purged from the registry this makes a second object, while the test still holds
    // the first.
    const auto fresh = make(5);
    EXPECT_NE(held, fresh);
    deliver(ServerEvent::NOTIFICATION_USER_STATUS_CHANGED, 1, 5, 10, "both");
    // Events go to every living client with the id, not just to the one the registry knows; a view
    // that still holds the old object stays up to date.
    EXPECT_EQ(held->status(), "both");
    EXPECT_EQ(fresh->status(), "both");
}

TEST_F(ChatClientTest, TimezoneOffsetSetterNotifies) {
    const auto u = make(5, {{"getTimezoneOffset", -120}});
    EXPECT_EQ(u->getTimezoneOffset(), -120);
    QSignalSpy spy(u.data(), &ChatClient::getTimezoneOffsetChanged);
    // The setter writes to the same record key the getter reads, and raises one signal.
    u->setTimezoneOffset(60);
    EXPECT_EQ(u->record().value("getTimezoneOffset"), 60);
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
