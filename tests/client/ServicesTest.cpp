/*
 * Checks the Red5 service classes against a fake command connection that records sent calls, so no
 * server is involved. The fixture resets the client core, installs the fake, sets user id 7,
 * registers client 9 and lets the connection succeed. Tests then compare the recorded method names
 * in order, or run a recorded call's result handler to play the server's answer.
 */
#include "ClientTestSupport.h"

#include "chat/client/Options.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/service/red5/ChatRoomRed5Service.h"
#include "chat/client/service/red5/DataRed5Service.h"
#include "chat/client/service/red5/GroupsRed5Service.h"
#include "util/PrivateMessageSendCheck.h"
#include "util/TimeSource.h"

#include <gtest/gtest.h>
#include <memory>

using namespace brivo;
using brivo::test::FakeCommandConnection;

namespace {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetClientCore();
        // Must come before initialize() below, which makes the connection that nc() looks up.
        FakeCommandConnection::install();
        Options::getInstance()->setAccessToken("tok");
        Options::getInstance()->setUserId(7);
        ChatClient::updateOrCreate(QVariantMap{{"id", 9}, {"login", "nine"}});
        Red5CommandNetConnectionManager::getInstance()->initialize();
        nc()->succeed();
    }
    void TearDown() override { test::resetClientCore(); }

    // Gives null while no connection has been made, so it can be used only after initialize().
    FakeCommandConnection* nc() { return FakeCommandConnection::made().value(0); }
    QStringList methods() const {
        QStringList out;
        for (const auto& c : FakeCommandConnection::made().value(0)->m_sent)
            out << c.method;
        return out;
    }

    ManualTimeSource clock;
};

TEST_F(ServicesTest, PasswordDigestIsLowerCaseHexOfTheUtf8Bytes) {
    EXPECT_EQ(BaseRed5Service::passwordHash("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The letter ä is two bytes in UTF-8 and one in Latin-1, so this digest fails if the text is
    // converted another way; "abc" has the same bytes in both.
    EXPECT_EQ(BaseRed5Service::passwordHash(QString::fromUtf8("pässword")),
              "3478267b5612791b40988906b3a7897eb6ab501e04b95ed32f99d0afdf669d9c");
}

TEST_F(ServicesTest, SelectManageUsersSendsNothingForEmptyText) {
    ChatRoomRed5Service().selectManageUsers(QString());
    ChatRoomRed5Service().selectManageUsers("");
    EXPECT_TRUE(methods().isEmpty());
    // A single space counts as text: the argument is not trimmed before the check for empty.
    ChatRoomRed5Service().selectManageUsers(" ");
    EXPECT_EQ(methods(), QStringList{"ChatRoomService.selectManageUsers"});
}

TEST_F(ServicesTest, PersonalPostsWaitForThePrivateMessageCheck) {
    // Unregistered receiver: dropped without asking.
    int asked = 0;
    // Keeps the answer callback so that the test decides when the check is answered.
    PrivateMessageSendCheck::Answer pending;
    PrivateMessageSendCheck::setCheck(
        [&](const QSharedPointer<ChatClient>& remote, PrivateMessageSendCheck::Answer a) {
            ++asked;
            EXPECT_EQ(remote->id(), 9);
            pending = std::move(a);
        });
    DataRed5Service().postEvent(0, "invite.privatevoice", "", 7, 404);
    EXPECT_EQ(asked, 0);

    // A refusal sends nothing.
    DataRed5Service().notifyCameraWatchOn(9);
    ASSERT_EQ(asked, 1);
    pending(false);
    EXPECT_TRUE(methods().isEmpty());

    // An answer that comes later lets the post leave after calls made meanwhile; other scopes
    // never wait.
    DataRed5Service().postEvent(0, "invite.privatevoice", "", 7, 9);
    // Scope 1 goes out at once, while the scope 0 post above is still held.
    DataRed5Service().postEvent(1, "notification.user.stream.republish", "{}", 7, 10);
    GroupsRed5Service().getGroups();
    pending(true);
    EXPECT_EQ(methods(),
              (QStringList{"DataService.postEvent", "GroupsService.getGroups", "DataService.postEvent"}));
    // The last call sent is the held one; index 2 of its argument list is the event type.
    EXPECT_EQ(nc()->m_sent.last().args[0].toList().value(2), QVariant("invite.privatevoice"));
}

TEST_F(ServicesTest, ResultGoesToTheCallbackOnlyWhileItsContextLives) {
    int results = 0;
    auto context = std::make_unique<QObject>();
    GroupsRed5Service(context.get(), [&](const QVariant&) { ++results; }).getGroups();
    GroupsRed5Service(context.get(), [&](const QVariant&) { ++results; }).getGroups();
    // The service objects were temporaries and are gone by now, so the handler must not depend on
    // them.
    nc()->m_sent[0].onResult(QVariantList());
    context.reset();
    // The second answer arrives after its context was destroyed and is dropped, so the count stays
    // at 1.
    nc()->m_sent[1].onResult(QVariantList());
    EXPECT_EQ(results, 1);
}

} // namespace
