/*
 * Checks how group records from the server become objects of the client model, from single
 * permission bits up to the manager's lists. Records built by test::groupRecord go straight into a
 * ChatGroup or through GroupsManager::setGroups, after which groups are found by id, name or
 * position. The flag tests work through Qt's property system, so they cover the declared names and
 * notify signals as well as the stored bits. GroupsManager is shared by the whole process, so the
 * fixture resets the model around each test.
 */
#include "ModelTestSupport.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/Permissions.h"
#include "chat/client/TabsPermissions.h"
#include "chat/client/managers/GroupsManager.h"

#include <QAbstractItemModelTester>
#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <thread>

using namespace brivo;

namespace {

class GroupsTest : public ::testing::Test {
protected:
    // The reset also installs the fake connection on which the update test finds its recorded
    // call.
    void SetUp() override { test::resetModel(); }
    void TearDown() override { test::tearDownModel(); }
};

// Every flag by its property name, so a bit typed twice or a signal wired to the wrong flag shows.
TEST_F(GroupsTest, EveryPermissionFlagOwnsItsBit) {
    // Seventeen flags whose bits double from 1 to 65536. The names must match the declared
    // properties exactly, because they are looked up as strings.
    const struct {
        const char* flag;
        int bit;
    } flags[] = {
        {"allowKick", 1},
        {"allowBan", 2},
        {"allowMuteText", 4},
        {"allowMuteMic", 8},
        {"allowClearText", 16},
        {"allowUseChat", 32},
        {"allowSendMessage", 64},
        {"allowUseMic", 128},
        {"allowCreateRoom", 256},
        {"allowMutedSpeak", 512},
        {"allowChangeSettings", 1024},
        {"allowGlobalMessages", 2048},
        {"allowUseIP2C", 4096},
        {"allowSwitchRoom", 8192},
        {"allowInvisibility", 16384},
        {"allowWatchInvisible", 32768},
        {"allowSpyChat", 65536},
    };
    for (const auto& f : flags) {
        Permissions p(f.bit);
        // With one bit set, exactly one of the seventeen flags may read true, which catches two
        // flags sharing a bit.
        for (const auto& other : flags)
            EXPECT_EQ(p.property(other.flag).toBool(), other.bit == f.bit) << f.flag << " vs " << other.flag;
        // property() gives an invalid variant for an unknown name, which reads as false; the index
        // check tells a missing property from a cleared flag.
        const int at = p.metaObject()->indexOfProperty(f.flag);
        ASSERT_GE(at, 0) << f.flag;
        // The signal is taken from the property's own declaration, so a flag that names another
        // flag's signal leaves this spy empty.
        QSignalSpy spy(&p, p.metaObject()->property(at).notifySignal());
        EXPECT_TRUE(p.setProperty(f.flag, false));
        EXPECT_EQ(p.value(), 0) << f.flag;
        EXPECT_EQ(spy.count(), 1) << f.flag;
        p.setProperty(f.flag, true);
        EXPECT_EQ(p.value(), f.bit);
    }
}

TEST_F(GroupsTest, PermissionValueReadsAndWritesSeveralBits) {
    // 98 = 2 + 32 + 64, that is ban, use chat and send message.
    Permissions p(98);
    EXPECT_TRUE(p.allowBan());
    EXPECT_TRUE(p.allowUseChat());
    EXPECT_TRUE(p.allowSendMessage());
    EXPECT_FALSE(p.allowKick());
    EXPECT_FALSE(p.allowWatchInvisible());

    Permissions kick(1);
    QSignalSpy kickSpy(&kick, &Permissions::allowKickChanged);
    // Watches a neighbouring flag: changing the kick bit must not announce a change of the ban
    // bit.
    QSignalSpy banSpy(&kick, &Permissions::allowBanChanged);
    kick.setAllowKick(false);
    EXPECT_EQ(kick.value(), 0);
    kick.setAllowKick(false);
    EXPECT_EQ(kickSpy.count(), 1) << "no notice without a change";
    kick.setAllowKick(true);
    EXPECT_EQ(kick.value(), 1);
    EXPECT_EQ(banSpy.count(), 0);
}

TEST_F(GroupsTest, EveryTabFlagRaisesItsOwnEvent) {
    // The signal name has its own column because it does not always follow the flag: emoticons
    // raises emoticonChanged, templateTab raises templateChanged and changePassword raises
    // passwordChanged.
    const struct {
        const char* flag;
        int bit;
        const char* event;
    } tabs[] = {
        {"profile", 1, "profileChanged"},
        {"settings", 2, "settingsChanged"},
        {"groups", 4, "groupsChanged"},
        {"users", 8, "usersChanged"},
        {"chat", 16, "chatChanged"},
        {"emoticons", 32, "emoticonChanged"},
        {"templateTab", 64, "templateChanged"},
        {"bannedip", 128, "bannedipChanged"},
        {"rooms", 256, "roomsChanged"},
        {"chatOptions", 512, "chatOptionsChanged"},
        {"twitterFacebook", 1024, "twitterFacebookChanged"},
        {"advertisement", 2048, "advertisementChanged"},
        {"changePassword", 4096, "passwordChanged"},
        {"logs", 8192, "logsChanged"},
    };
    for (const auto& t : tabs) {
        // Starting from zero, the value after one set must be exactly that flag's bit, so a stray
        // second bit shows too.
        TabsPermissions p(0);
        const int at = p.metaObject()->indexOfProperty(t.flag);
        ASSERT_GE(at, 0) << t.flag;
        const QMetaMethod notify = p.metaObject()->property(at).notifySignal();
        EXPECT_EQ(notify.name(), QByteArray(t.event)) << t.flag;
        QSignalSpy spy(&p, notify);
        p.setProperty(t.flag, true);
        EXPECT_EQ(p.value(), t.bit) << t.flag;
        EXPECT_EQ(spy.count(), 1) << t.flag;
    }
}

TEST_F(GroupsTest, ColourParsesHexWithMissingZerosAndWritesBack) {
    // Short strings count as the low digits: "ff00" is 255 * 256 = 65280, the same as "0x00ff00".
    // A missing, empty or non-hex colour gives 0.
    const struct {
        QVariant color;
        quint32 value;
    } cases[] = {
        {"FFFFFF", 0xFFFFFF}, {"ff", 255}, {"ff00", 0xFF00}, {"0x00ff00", 0xFF00},
        {QVariant(), 0},      {"zz", 0},   {"", 0},
    };
    for (const auto& c : cases) {
        QVariantMap r = test::groupRecord(1, "g", 0);
        if (c.color.isValid())
            r.insert("color", c.color);
        EXPECT_EQ(ChatGroup(r).color(), c.value) << c.color.toString().toStdString();
    }
    ChatGroup g(test::groupRecord(1, "g", 0));
    QSignalSpy spy(&g, &ChatGroup::colorChanged);
    // The record gets "ff", without leading zeros, a form the parser above also accepts.
    g.setColor(255);
    EXPECT_EQ(g.color(), 255u);
    EXPECT_EQ(g.record().value("color").toString(), "ff");
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(GroupsTest, ImageGivesSmallAddressAndAnnouncesItsChange) {
    ChatGroup none(test::groupRecord(1, "g", 0, {{"image", ""}}));
    EXPECT_FALSE(none.hasAvatar());
    EXPECT_TRUE(none.smallAvatarUrl().isNull());

    ChatGroup g(test::groupRecord(1, "g", 0, {{"image", "mod.png"}}));
    // A png gets "-small" before its extension under images; the gif below keeps its name and
    // comes from static/swf. The host is the one set by resetModel().
    EXPECT_EQ(g.smallAvatarUrl(), "http://web/images/mod-small.png");
    // One list shared by both handlers records the order between the two signals, which separate
    // spies would not show.
    QStringList order;
    QObject::connect(&g, &ChatGroup::chatGroupImageChanged, [&] { order << "image"; });
    QObject::connect(&g, &ChatGroup::smallAvatarUrlChanged, [&] { order << "url"; });
    g.setImage("vip.gif");
    EXPECT_EQ(order, (QStringList{"image", "url"}));
    EXPECT_EQ(g.smallAvatarUrl(), "http://web/static/swf/vip.gif");
}

TEST_F(GroupsTest, BitSetsAreBuiltOnceAndKept) {
    // 5 = 1 + 4 for the permissions and 6 = 2 + 4 for the tabs, so mixing up the two sets would
    // show.
    ChatGroup g(test::groupRecord(3, "mods", 5, {{"tabs_permissions", 6}}));
    // Kept to compare addresses later: the same object must be handed out after the record
    // changes, so that pointers and connections held elsewhere stay good.
    Permissions* p = g.permissions();
    EXPECT_EQ(p->value(), 5);
    EXPECT_EQ(g.tabsPermissions()->value(), 6);
    g.setColor(1); // a record change does not rebuild
    EXPECT_EQ(g.permissions(), p);
    // A record without tab permissions counts as 0. The temporary group lives until the end of the
    // statement, long enough for its bit set to be read.
    EXPECT_EQ(ChatGroup(test::groupRecord(3, "x", 0)).tabsPermissions()->value(), 0);
}

TEST_F(GroupsTest, SetGroupsReplacesListsAndLookups) {
    auto* groups = GroupsManager::getInstance();
    // The testers are attached before the first change, so they follow both replacements below; in
    // fatal mode a broken model rule ends the program.
    QAbstractItemModelTester tester(groups->groups(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester tester2(groups->groupsFiltered(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The third item is a string, not a record, and is skipped: three items in, two groups out.
    groups->setGroups({test::groupRecord(1, "VIP", 10), test::groupRecord(2, "Guests", 0), QVariant("junk")});
    ASSERT_EQ(groups->groups()->count(), 2);
    EXPECT_EQ(groups->groupsFiltered()->count(), 2);
    EXPECT_EQ(groups->groups()->at(0)->name(), "VIP");
    EXPECT_EQ(groups->groups()->data(groups->groups()->index(1), Qt::DisplayRole), "Guests");
    const auto vip = groups->getGroupByName("VIP");
    ASSERT_TRUE(vip);
    EXPECT_EQ(groups->getGroupById(1), vip);
    EXPECT_EQ(groups->groupsFiltered()->at(0), vip) << "both lists hold the same objects";

    const quint64 epoch = GroupsManager::rankEpoch();
    // Both records are named "Guests". By name the later one, id 7, is found, while id 2 is still
    // reachable by its id.
    groups->setGroups({test::groupRecord(2, "Guests", 0), test::groupRecord(7, "Guests", 3)});
    EXPECT_FALSE(groups->getGroupByName("VIP"));
    EXPECT_FALSE(groups->getGroupById(1));
    EXPECT_EQ(groups->getGroupByName("Guests")->id(), 7) << "a later record takes the lookup entry";
    EXPECT_NE(groups->getGroupById(2), vip);
    EXPECT_NE(GroupsManager::rankEpoch(), epoch);
}

TEST_F(GroupsTest, UpdateFetchesTheGroupsThenCallsBack) {
    auto* groups = GroupsManager::getInstance();
    int done = 0;
    groups->update([&] { ++done; });
    const auto calls = test::connection()->sent("GroupsService.getGroups");
    ASSERT_EQ(calls.size(), 1);
    // An absent argument also converts to an empty list, so this holds whether an empty list or
    // nothing was sent.
    EXPECT_EQ(calls[0].args.value(0).toList(), QVariantList{});
    EXPECT_EQ(done, 0);
    // The test answers in the server's place; until then the callback must not have run.
    calls[0].onResult(QVariantList{test::groupRecord(5, "new", 1)});
    EXPECT_EQ(done, 1);
    EXPECT_EQ(groups->getGroupById(5)->name(), "new");
}

TEST_F(GroupsTest, EditingAGroupValueMovesTheRankEpoch) {
    GroupsManager::getInstance()->setGroups({test::groupRecord(1, "VIP", 10)});
    // Read after setGroups, which moves the epoch itself; otherwise the check below would pass
    // without the edit counting.
    const quint64 epoch = GroupsManager::rankEpoch();
    // 10 = 2 + 8 lacks the kick bit, so this is a real change, to 11. Setting a flag to the value
    // it has raises no signal.
    GroupsManager::getInstance()->getGroupById(1)->permissions()->setAllowKick(true);
    EXPECT_NE(GroupsManager::rankEpoch(), epoch);

    // Another session's thread moves its own epoch only.
    const quint64 mine = GroupsManager::rankEpoch();
    std::thread other([] {
        for (int i = 0; i < 1000; ++i)
            GroupsManager::bumpRankEpoch();
    });
    // Joining first makes sure all 1000 bumps are done before this thread's epoch is compared; an
    // epoch shared between threads would have moved by then.
    other.join();
    EXPECT_EQ(GroupsManager::rankEpoch(), mine);
}

} // namespace
