/*
 * Checks the order, filtering and row signals of the client lists. Clients live in a registry and
 * the models hold the same objects, so updating a record changes what a row shows at once, while
 * its place is settled by refresh(). Sorting and filtering also read the groups in GroupsManager,
 * which is why the fixture sets them before each test. ChatRoomMembersModel adds a visibility
 * filter that depends on the local user, and the list of BuddiesManager puts itself in order
 * without a call to refresh().
 */
#include "ModelTestSupport.h"

#include "TestSupport.h"

#include "chat/client/LocalCache.h"
#include "chat/client/managers/BuddiesManager.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatRoomMembersModel.h"
#include "chat/client/models/ClientListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace brivo;
using test::clientRecord;

namespace {

// Reads through rowCount() and data() as a view would, so rows hidden by a filter do not appear.
QStringList nicks(const ClientListModel& m) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.data(m.index(i), ClientListModel::NickNameRole).toString();
    return out;
}

class ListModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetModel();
        // The guests have id 4 and the highest value, 1000. Sorted by value alone they would come
        // first, which lets the member sort test tell its special rule from the plain order.
        GroupsManager::getInstance()->setGroups(
            {test::groupRecord(1, "admins", 100), test::groupRecord(2, "vip", 10),
             test::groupRecord(3, "members", 5), test::groupRecord(4, "guests", 1000)});
    }
    void TearDown() override { test::tearDownModel(); }

    // A second call with the same id updates the registered client in place, so the tests also use
    // this to change a record that a model already holds.
    static QSharedPointer<ChatClient> user(int id, const QString& nick, const QString& group,
                                           const QVariantMap& extra = {}) {
        return ChatClient::updateOrCreate(clientRecord(id, nick, group, extra));
    }
};

TEST_F(ListModelTest, BuddySortByValueThenNicknameIgnoringCaseUnknownGroupLast) {
    ClientListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The vip group (10) comes before members (5), and inside a group the case is ignored: amy,
    // Bob, then carl, zoe. A group name that is unknown or empty has no value and goes last, again
    // by nickname: Al, ann.
    m.setClients({user(1, "zoe", "members"), user(2, "Bob", "vip"), user(3, "amy", "vip"),
                  user(4, "ann", "nogroup"), user(5, "carl", "members"), user(6, "Al", "")});
    EXPECT_EQ(nicks(m), (QStringList{"amy", "Bob", "carl", "zoe", "Al", "ann"}));
    // Sorted insertion keeps the order without a reset.
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    m.add(user(7, "BEA", "vip"));
    EXPECT_EQ(nicks(m), (QStringList{"amy", "BEA", "Bob", "carl", "zoe", "Al", "ann"}));
    EXPECT_EQ(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row: BEA lands between amy and Bob, at row 1.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(m.data(m.index(0), ClientListModel::ClientIdRole).toInt(), 3);
    EXPECT_EQ(m.data(m.index(0), ClientListModel::ChatClientRole).value<QObject*>(),
              ChatClient::getById(3).data());
}

TEST_F(ListModelTest, ChangedRecordsMoveByRowSignalsOnRefresh) {
    ClientListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.setClients(
        {user(1, "a", "members"), user(2, "b", "members"), user(3, "c", "members"), user(4, "d", "vip")});
    EXPECT_EQ(nicks(m), (QStringList{"d", "a", "b", "c"}));
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    user(1, "z", "members"); // renamed: moves to the end of its group
    // The row already reads "z" because the model shares the renamed object, but it still stands
    // where "a" was.
    EXPECT_EQ(nicks(m), (QStringList{"d", "z", "b", "c"})) << "positions wait for refresh";
    m.refresh();
    EXPECT_EQ(nicks(m), (QStringList{"d", "b", "c", "z"}));
    // Groups replaced with new values: every position is checked again.
    GroupsManager::getInstance()->setGroups(
        {test::groupRecord(2, "vip", 1), test::groupRecord(3, "members", 50)});
    // With vip at 1 and members at 50 the two groups change places, so d goes from first to last.
    m.refresh();
    EXPECT_EQ(nicks(m), (QStringList{"b", "c", "z", "d"}));
    // Covers both refreshes: a reset would make views lose their selection and scroll position.
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(ListModelTest, RemovalIsByObjectAndFindsByIdOrNickname) {
    ClientListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto a = user(1, "a", "vip");
    m.setClients({a, user(2, "b", "vip"), a, nullptr});
    EXPECT_EQ(m.count(), 2) << "repeats and nulls are skipped";
    // The same id and nickname but another object, made outside the registry; remove() compares
    // objects, so it finds nothing.
    const auto copy = QSharedPointer<ChatClient>::create(clientRecord(1, "a", "vip"));
    EXPECT_FALSE(m.remove(copy.data()));
    EXPECT_EQ(m.findByIdOrNick(1, {}), a);
    // No client has id 99, so the search falls back to the nickname. An empty nickname matches
    // nobody.
    EXPECT_EQ(m.findByIdOrNick(99, "a"), a);
    EXPECT_FALSE(m.findByIdOrNick(99, ""));
    EXPECT_TRUE(m.remove(a.data()));
    EXPECT_EQ(nicks(m), QStringList{"b"});
    EXPECT_FALSE(m.findByIdOrNick(1, "a"));
}

TEST_F(ListModelTest, ChangesFromARowSignalHandlerAreRefused) {
    ClientListModel m;
    m.setClients({user(1, "a", "vip")});
    bool refused = false;
    // The handler runs while add() is still announcing its row. A removal there would change the
    // rows under the other listeners, so remove() returns false and client 1 stays.
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, &m,
                     [&] { refused = !m.remove(ChatClient::getById(1).data()); });
    const quint64 revision = m.revision();
    m.add(user(2, "b", "vip"));
    EXPECT_TRUE(refused);
    EXPECT_GT(m.revision(), revision);
    EXPECT_EQ(m.count(), 2);
}

TEST_F(ListModelTest, MemberFilterFollowsTheLocalUsersGroup) {
    // Client "me" is invisible in each case and still shown, as its own row is not hidden from the
    // local user. The invisible ghost drops out just when the local user has a known group without
    // the right to watch.
    const struct {
        const char* what;
        int localId;
        const char* localGroup;
        QStringList shown;
    } cases[] = {
        {"no local client", 0, "", {"me", "ann", "ghost"}},
        {"local without group", 1, "", {"me", "ann", "ghost"}},
        {"group without watch right", 1, "members", {"me", "ann"}},
        {"group with watch right", 1, "admins", {"me", "ann", "ghost"}},
    };
    // 32768 is the allowWatchInvisible bit; 5 is 4 + 1 and lacks it.
    GroupsManager::getInstance()->setGroups(
        {test::groupRecord(1, "admins", 32768), test::groupRecord(3, "members", 5)});
    for (const auto& c : cases) {
        LocalCache::getInstance()->reset();
        Options::getInstance()->setUserId(c.localId);
        ChatRoomMembersModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
        m.setClients({user(1, "me", c.localGroup, {{"visible", 0}}), user(2, "ann", "members"),
                      user(3, "ghost", "members", {{"visible", 0}})});
        // Drops the client from the cache while the model still holds it, so there is no local
        // user to filter for.
        if (c.localId == 0)
            LocalCache::getInstance()->purgeChatClient(1);
        // The purge came after the rows were built, so the filter has to run again.
        m.refresh();
        QStringList shown = nicks(m);
        // Just who is shown matters here, so both sides are sorted before they are compared.
        shown.sort();
        QStringList want = c.shown;
        want.sort();
        EXPECT_EQ(shown, want) << c.what;
        // Hidden clients stay in the model, which is what lets them return without being added
        // again.
        EXPECT_EQ(m.all().size(), 3) << c.what;
    }
}

TEST_F(ListModelTest, MemberSortPutsGroupFourLast) {
    // Without a local user nothing is filtered, so the result shows the sort alone.
    Options::getInstance()->setUserId(0);
    ChatRoomMembersModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.setClients({user(1, "g1", "guests"), user(2, "m1", "members"), user(3, "a1", "admins"),
                  user(4, "v1", "vip"), user(5, "x1", "none"), user(6, "A0", "admins")});
    EXPECT_EQ(nicks(m), (QStringList{"A0", "a1", "v1", "m1", "g1", "x1"}))
        << "group 4 after every other group whatever its value; unknown groups last";
}

TEST_F(ListModelTest, VisibilityChangeInsertsAndRemovesOneRow) {
    // The value 5 has no watch right, so a client turning invisible must vanish from the list of
    // local user 1.
    GroupsManager::getInstance()->setGroups({test::groupRecord(3, "members", 5)});
    Options::getInstance()->setUserId(1);
    ChatRoomMembersModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.setClients({user(1, "me", "members"), user(2, "ann", "members"), user(3, "bob", "members")});
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    ChatClient::updateOrCreate(clientRecord(2, "ann", "members", {{"visible", 0}}));
    m.refresh();
    EXPECT_EQ(nicks(m), (QStringList{"bob", "me"}));
    // One signal for one row: the other two rows are not taken out and put back.
    EXPECT_EQ(removed.count(), 1);
    ChatClient::updateOrCreate(clientRecord(2, "ann", "members", {{"visible", 1}}));
    m.refresh();
    EXPECT_EQ(nicks(m), (QStringList{"ann", "bob", "me"}));
    EXPECT_EQ(inserted.count(), 1);
}

TEST_F(ListModelTest, BuddiesAreRegisteredClientsWithoutDuplicates) {
    auto* buddies = BuddiesManager::getInstance();
    QAbstractItemModelTester tester(buddies->users(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(buddies, &BuddiesManager::buddiesManagerUsersChanged);
    // The repeated id 2 gives one row and the number, which is not a record, gives none; the whole
    // list raises a single event.
    buddies->setBuddies({clientRecord(2, "bob", "members"), clientRecord(3, "amy", "vip"),
                         clientRecord(2, "bob", "members"), QVariant(7)});
    EXPECT_EQ(nicks(*buddies->users()), (QStringList{"amy", "bob"}));
    EXPECT_EQ(buddies->users()->at(0), ChatClient::getById(3)) << "the registered object";
    EXPECT_EQ(changed.count(), 1);

    buddies->addBuddy(ChatClient::getById(2));
    EXPECT_EQ(buddies->users()->count(), 2);
    EXPECT_EQ(changed.count(), 1) << "already a buddy: no event";
    buddies->addBuddy(user(4, "cid", "vip"));
    EXPECT_EQ(nicks(*buddies->users()), (QStringList{"amy", "cid", "bob"}));
    EXPECT_EQ(changed.count(), 2);

    buddies->removeBuddy(99); // not a buddy
    EXPECT_EQ(buddies->users()->count(), 3);
    buddies->removeBuddy(4);
    EXPECT_FALSE(buddies->isBuddy(ChatClient::getById(4)));
    EXPECT_EQ(changed.count(), 2) << "no event after a removal";
    EXPECT_FALSE(buddies->isBuddy(QSharedPointer<ChatClient>()));
    // Removal from the list leaves the client registered, so it can be fetched by id and added
    // again.
    buddies->addBuddy(ChatClient::getById(4));
    EXPECT_EQ(buddies->users()->count(), 3);
}

TEST_F(ListModelTest, BuddyListKeepsItsOrderWhenRecordsOrGroupsChange) {
    auto* buddies = BuddiesManager::getInstance();
    QAbstractItemModelTester tester(buddies->users(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    buddies->setBuddies({clientRecord(2, "bob", "members"), clientRecord(3, "amy", "vip")});
    ASSERT_EQ(nicks(*buddies->users()), (QStringList{"amy", "bob"}));
    ChatClient::getById(2)->setGroupName("admins");
    // The list reorders itself after the change, not necessarily before the setter returns, so the
    // test waits. Bob's new group has 100 against 10 for vip, which puts him first.
    EXPECT_TRUE(test::waitFor([&] { return nicks(*buddies->users()) == QStringList{"bob", "amy"}; }));
    // New values alone, with no client touched, must turn the order again: admins now has 1 and
    // vip 10.
    GroupsManager::getInstance()->setGroups(
        {test::groupRecord(1, "admins", 1), test::groupRecord(2, "vip", 10)});
    EXPECT_TRUE(test::waitFor([&] { return nicks(*buddies->users()) == QStringList{"amy", "bob"}; }));
}

} // namespace
