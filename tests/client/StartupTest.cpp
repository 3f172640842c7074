/*
 * Drives the application's start-up from the first connection to the handling of the start-up
 * reply, with a fake command connection and preference files in a temporary folder. A test starts
 * the app object, lets the connection succeed and answers the recorded settings request, or hands
 * a reply straight to handleStartupReply(). What the reply changed is then read from process-wide
 * objects such as Options and SkinPreferences, and from the preference store. Those objects
 * outlive a single test, so the fixture resets them before and after each one; a restart is the
 * same reset with the folder kept.
 */
#include "ClientTestSupport.h"

#include "BrivoAppStartup.h"
#include "chat/client/ClientSettings.h"
#include "chat/client/LocalPreferenceStore.h"
#include "chat/client/Options.h"
#include "chat/client/SkinPreferences.h"
#include "chat/client/managers/InfoMessagesManager.h"
#include "chat/client/managers/OutputVolume.h"
#include "chat/client/managers/ServerEventsManager.h"
#include "preloader/Config.h"
#include "util/TimeSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brivo;
using brivo::test::FakeCommandConnection;

namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        test::resetClientCore();
        FakeCommandConnection::install();
        LocalPreferenceStore::setStorageDirectory(dir.path());
    }
    void TearDown() override {
        test::resetClientCore();
        // The folder is deleted along with the fixture, so the process-wide store must stop
        // pointing at it.
        LocalPreferenceStore::setStorageDirectory({});
    }

    /// Starts, connects and returns the start-up request the server saw.
    FakeCommandConnection::Call startAndConnect() {
        startup.start();
        FakeCommandConnection* nc = FakeCommandConnection::made().value(0);
        EXPECT_NE(nc, nullptr);
        // EXPECT_NE lets the function run on, and ASSERT_NE cannot be used where a value is
        // returned, so the null case needs its own way out.
        if (!nc)
            return {};
        EXPECT_TRUE(nc->m_sent.isEmpty()) << "sent before the connection was established";
        nc->succeed();
        const auto calls = nc->sent(QStringLiteral("DataService.getStartupSettings"));
        EXPECT_EQ(calls.size(), 1);
        return calls.value(0);
    }

    /// A fresh process: everything forgotten except the files in the store folder.
    void restart() {
        // The fixture's startup object is not rebuilt here, so a test that starts again makes a
        // BrivoAppStartup of its own.
        test::resetClientCore();
        FakeCommandConnection::install();
        LocalPreferenceStore::setStorageDirectory(dir.path());
    }

    // Smallest reply of a user who is not banned. Video is off although its default is on, so a
    // test can tell a reply that was taken in from one that was ignored.
    static QVariantMap unbanned(const QVariantMap& options = {}) {
        return {{"banned", false},
                {"options", options},
                {"isVideoAllowed", false},
                {"isVoiceAllowed", true},
                {"clientsOnline", QVariantList{QVariantMap{{"id", 5}}}}};
    }

    ManualTimeSource clock;
    QTemporaryDir dir;
    // Built before SetUp() resets the core and destroyed after TearDown(), so its constructor and
    // destructor run outside the reset state.
    BrivoAppStartup startup;
};

TEST_F(StartupTest, BanTokenIsNullOnFirstStartAndEmptyTextAfterAnUnbannedReply) {
    auto request = startAndConnect();
    const QVariantList values = request.args.value(0).toList();
    ASSERT_EQ(values.size(), 1);
    EXPECT_FALSE(values[0].isValid()) << "first start must send null";
    ASSERT_TRUE(request.onResult);
    // The unbanned reply stores an empty token on disk, which the second start below must read and
    // send instead of null.
    request.onResult(unbanned());
    EXPECT_FALSE(startup.isBanned());

    restart();
    BrivoAppStartup second;
    second.start();
    FakeCommandConnection::made().value(0)->succeed();
    const auto again = FakeCommandConnection::made().value(0)->sent("DataService.getStartupSettings");
    ASSERT_EQ(again.size(), 1);
    const QVariant token = again[0].args.value(0).toList().value(0);
    // toString() gives empty text for an invalid value too, so the type check is what tells the
    // empty token from null.
    EXPECT_EQ(token.typeId(), QMetaType::QString);
    EXPECT_EQ(token.toString(), QString(""));
}

TEST_F(StartupTest, BannedReplyStoresNothingAndKeepsTheToken) {
    auto* ban = LocalPreferenceStore::getStore("banInfo");
    ban->setValue("ban_token", QStringLiteral("tok-1"));
    // Writes the token to the file, since restart() below keeps nothing but files.
    ASSERT_TRUE(ban->flush());
    auto request = startAndConnect();
    EXPECT_EQ(request.args.value(0).toList().value(0), QVariant("tok-1"));

    // Options an unbanned reply would apply: if the ban were checked too late, the font size would
    // be 20 and the ENTER_ROOM template would exist.
    QVariantMap reply = unbanned({{"default_font_size", 20}, {"message_enter_room", "hello %username%"}});
    reply["banned"] = true;
    request.onResult(reply);
    EXPECT_TRUE(startup.isBanned());
    EXPECT_FALSE(Options::getInstance()->allOptions().isValid());
    EXPECT_EQ(Options::getInstance()->defaultFontSize(), 0);
    EXPECT_TRUE(Options::getInstance()->video()) << "VIDEO must stay at its default";
    EXPECT_FALSE(InfoMessagesManager::getInstance()->getMessage("ENTER_ROOM").isValid());
    EXPECT_TRUE(startup.startupOnlineUsers().isEmpty());
    restart();
    EXPECT_EQ(LocalPreferenceStore::getStore("banInfo")->value("ban_token"), QVariant("tok-1"));

    // A reply that is not a record counts as no reply: the token stays, nothing is set.
    BrivoAppStartup other;
    // Null, bare text and a list all fail to be a record; the text "banned" must not be read as a
    // ban either way.
    for (const QVariant& junk : {QVariant(), QVariant("banned"), QVariant(QVariantList{1})})
        other.handleStartupReply(junk);
    EXPECT_FALSE(Options::getInstance()->allOptions().isValid());
    // Drops the stores held in memory, so the next line reads the token from its file.
    LocalPreferenceStore::resetAll();
    EXPECT_EQ(LocalPreferenceStore::getStore("banInfo")->value("ban_token"), QVariant("tok-1"));
}

TEST_F(StartupTest, DefaultFontSizeRules) {
    struct Case {
        QVariant option; ///< invalid: missing
        int expected;
    };
    // Numbers and numeric text above zero are kept, with the fraction cut off, so 20.7 gives 20.
    // Zero, negative, missing, non-numeric and map values fall back to 16.
    const QList<Case> cases = {{"0", 16}, {-5, 16},    {QVariant(), 16}, {"14", 14},
                               {14, 14},  {"abc", 16}, {20.7, 20},       {QVariantMap(), 16}};
    for (const Case& c : cases) {
        // Without a new Options each time, a case that sets nothing would pass on the size left by
        // the one before it.
        Options::resetInstance();
        QVariantMap options;
        if (c.option.isValid())
            options["default_font_size"] = c.option;
        startup.handleStartupReply(unbanned(options));
        EXPECT_EQ(Options::getInstance()->defaultFontSize(), c.expected) << c.option.toString().toStdString();
    }
    // Settings built after the reply take the font size; built before, they have 0.
    Options::resetInstance();
    // Takes its font size when it is built, while Options still holds 0, and does not follow the
    // later reply.
    ClientSettings before;
    startup.handleStartupReply(unbanned({{"default_font_size", "18"}}));
    ClientSettings after;
    EXPECT_EQ(before.fontSize(), 0);
    EXPECT_EQ(after.fontSize(), 18);
}

TEST_F(StartupTest, UnbannedReplyFillsOptionsTemplatesAndAppearance) {
    auto request = startAndConnect();
    // Starting resets the skin once, before a reply has arrived.
    EXPECT_EQ(SkinPreferences::getInstance()->resetCount(), 1);
    QVariantMap reply = unbanned({{"log_level", "5"},
                                  {"message_enter_room", "%username% entered"},
                                  {"message_timedout", "%username% timed out"},
                                  {"voice", 1}});
    // The template is JSON text beside the options in the reply, not one of the options.
    reply["template"] = R"({"banner":"top.png","backgroundImage":""})";
    request.onResult(reply);

    Options* o = Options::getInstance();
    EXPECT_EQ(o->logLevel(), 5);
    EXPECT_FALSE(o->video());
    EXPECT_TRUE(o->voice());
    EXPECT_TRUE(o->optionIsOne("voice"));
    auto* info = InfoMessagesManager::getInstance();
    // Templates are stored with their %username% placeholder unreplaced.
    EXPECT_EQ(info->getMessage("ENTER_ROOM"), QVariant("%username% entered"));
    EXPECT_EQ(info->getMessage("TIMED_ROOM"), QVariant("%username% timed out"));
    EXPECT_FALSE(info->getMessage("LEAVE_ROOM").isValid()) << "a missing option registers an absent template";
    EXPECT_EQ(startup.startupOnlineUsers().size(), 1);
    EXPECT_EQ(startup.imageBannerSource(), Config::DEFAULT_SERVER_ADDRESS + "/images/top.png");
    EXPECT_TRUE(startup.backgroundImageSource().isEmpty()) << "an empty name gives no address";

    // An empty, absent or broken template changes nothing.
    for (const QVariant& t : {QVariant(""), QVariant(), QVariant(false), QVariant("{broken")}) {
        startup.processLoadedTemplate(t);
        EXPECT_EQ(startup.imageBannerSource(), Config::DEFAULT_SERVER_ADDRESS + "/images/top.png");
    }
    // An empty banner name differs from an empty background name above: the banner set earlier
    // stays.
    startup.processLoadedTemplate(R"({"banner":""})");
    EXPECT_EQ(startup.imageBannerSource(), Config::DEFAULT_SERVER_ADDRESS + "/images/top.png");

    // Without a site template a dark system gets the dark look; a light one keeps the reset values.
    auto* skin = SkinPreferences::getInstance();
    // Brings back the state without a site template, as the template applied earlier in this test
    // would otherwise still decide the look.
    skin->reset();
    startup.processLoadedTemplate(QVariant(""));
    EXPECT_FALSE(skin->isDark());
    skin->setSystemDark(true);
    EXPECT_TRUE(skin->isDark()) << "the look follows the system while the site has no template";
    EXPECT_EQ(skin->textColor(), "#e6eaf2");
    skin->setSystemDark(false);
    EXPECT_FALSE(skin->isDark());
    // Read after going dark and back, so returning to light must leave the reset colour in place.
    EXPECT_EQ(skin->value("webcamColor1"), 0x93B5DBu);
    // A site's template is kept whatever the system does.
    skin->setSystemDark(true);
    startup.processLoadedTemplate(R"({"webcamColor1":255})");
    EXPECT_FALSE(skin->isDark());
    // Switches the system to light and dark again, since a change of the system setting is what
    // could bring the dark look back over the site's colours.
    skin->setSystemDark(false);
    skin->setSystemDark(true);
    EXPECT_EQ(skin->value("webcamColor1"), 255u);
    EXPECT_FALSE(skin->isDark());
}

TEST_F(StartupTest, StoredSpeakerLevelIsAppliedFirst) {
    EXPECT_FALSE(OutputVolume::getInstance()->isSet());
    startup.start();
    EXPECT_FALSE(OutputVolume::getInstance()->isSet()) << "absent: the device's volume stays";

    restart();
    auto* store = LocalPreferenceStore::getStore("tesk_chat");
    // Zero is a real level and must not be taken for a missing one, which a plain test for
    // non-zero would do.
    store->setValue("speakerLevel", 0.0);
    ASSERT_TRUE(store->flush());
    // A second restart makes the start below load the level from its file and not from memory.
    restart();
    BrivoAppStartup second;
    second.start();
    EXPECT_TRUE(OutputVolume::getInstance()->isSet());
    EXPECT_EQ(OutputVolume::getInstance()->volume(), 0.0);
}

TEST_F(StartupTest, StartUsesTheConfiguredAddressesAndSubscribesTheShell) {
    // Both addresses have to be set before start(), which hands them to the connection and to
    // Options.
    Config::getInstance()->setRed5Address("rtmp://chat.example:1936/brivo");
    Config::getInstance()->setServerAddress("https://web.example/server");
    QObject root;
    startup.start(&root);
    EXPECT_EQ(FakeCommandConnection::made().value(0)->m_url, "rtmp://chat.example:1936/brivo");
    EXPECT_EQ(Options::getInstance()->serverAddress(), "https://web.example/server");
    EXPECT_EQ(Options::getInstance()->rootDisplayObject(), &root);
    for (const QString& type : BrivoAppStartup::sessionEventTypes())
        EXPECT_EQ(ServerEventsManager::getInstance()->subscriptionCount(type), 1) << type.toStdString();
    startup.start(); // once only
    // A second start() must not open another connection.
    EXPECT_EQ(FakeCommandConnection::made().size(), 1);
}

} // namespace
