#include "ScreenFixture.h"

#include "chat/client/ClientSettings.h"
#include "chat/client/managers/SmiliesManager.h"
#include "views/support/ChatInputGroup.h"

using namespace brivo;

namespace {

class ChatInputGroupTest : public test::ScreenFixture {
protected:
    // One press of Enter as the input reports it: the paragraph-splitting edit, then the release.
    void pressEnter(const QString& typed) {
        input.input()->setText(typed);
        input.enterPressed();
        input.keyReleased(true);
    }
    ChatInputGroup input;
    QSignalSpy sent{&input, &ChatInputGroup::messageSent};
};

} // namespace

TEST_F(ChatInputGroupTest, FloodSuspendsForTenSecondsThenTwenty) {
    for (int i = 0; i < 4; ++i)
        pressEnter("hi");
    EXPECT_EQ(sent.count(), 4);
    EXPECT_EQ(input.floodCount(), 8);
    EXPECT_TRUE(input.sendEnabled());
    clock->advance(1000); // the next tick: 7 > 5
    EXPECT_FALSE(input.sendEnabled());

    // While suspended Enter sends nothing, says why, and keeps the text.
    pressEnter("kept");
    EXPECT_EQ(sent.count(), 4);
    EXPECT_EQ(input.input()->text(), "kept");
    EXPECT_EQ(input.refusal(), "Too many messages: sending is paused for a moment.");

    clock->advance(9999);
    EXPECT_FALSE(input.sendEnabled());
    clock->advance(1);
    EXPECT_TRUE(input.sendEnabled()) << "the first suspension lasts 10 s";
    input.enterPressed(); // the kept text goes out now
    EXPECT_EQ(sent.count(), 5);
    EXPECT_TRUE(input.input()->text().isEmpty());
    EXPECT_TRUE(input.refusal().isEmpty());

    for (int i = 0; i < 4; ++i)
        pressEnter("again");
    clock->advance(1000);
    ASSERT_FALSE(input.sendEnabled());
    clock->advance(19999);
    EXPECT_FALSE(input.sendEnabled());
    clock->advance(1);
    EXPECT_TRUE(input.sendEnabled()) << "the second suspension lasts 20 s";
}

TEST_F(ChatInputGroupTest, SendChecks) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* refusal; // empty: sent
    };
    const Case cases[] = {
        {"allowed", [] {}, ""},
        {"gagged", [] { Globals::getInstance()->setBGagged(true); },
         "You are gagged: your messages are not sent for now."},
        {"group may not send", [] { ChatClient::updateOrCreate(client(kLocalId, "alice", "mutes")); },
         "Your group may not send messages."},
        {"no current room", [] { RoomsManager::getInstance()->setCurrentRoom({}); },
         "You are not in a room: choose one to send messages."},
    };
    for (const Case& c : cases) {
        SetUp();
        ChatInputGroup group;
        QSignalSpy spy(&group, &ChatInputGroup::messageSent);
        c.arrange();
        group.input()->setText("hello");
        group.enterPressed();
        const bool sends = QString(c.refusal).isEmpty();
        EXPECT_EQ(spy.count(), sends ? 1 : 0) << c.name;
        EXPECT_EQ(group.refusal(), c.refusal) << c.name;
        EXPECT_EQ(group.input()->text(), sends ? "" : "hello") << c.name << ": refused text stays";
        if (sends) {
            EXPECT_EQ(spy.at(0).at(1).toString(), "alice");
            EXPECT_TRUE(spy.at(0).at(0).toString().contains("hello"));
        }
    }
}

// The gag's refusal goes when the gag ends; another refusal stays.
TEST_F(ChatInputGroupTest, GagRefusalEndsWithTheGag) {
    ChatInputGroup group; // made after the session's singletons
    Globals::getInstance()->setBGagged(true);
    group.input()->setText("hello");
    group.enterPressed();
    ASSERT_FALSE(group.refusal().isEmpty());
    Globals::getInstance()->setBGagged(false);
    EXPECT_EQ(group.refusal(), "");
    RoomsManager::getInstance()->setCurrentRoom({});
    group.enterPressed();
    Globals::getInstance()->setBGagged(true);
    Globals::getInstance()->setBGagged(false);
    EXPECT_EQ(group.refusal(), "You are not in a room: choose one to send messages.");
}

TEST_F(ChatInputGroupTest, BlankInputIsNotSentButCountsAFloodStep) {
    input.input()->setText("   ");
    input.send();
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(input.input()->text().isEmpty());
    EXPECT_EQ(input.floodCount(), 1);
    // The send button with text counts two steps: its own check and sendMessage's.
    input.input()->setText("x");
    input.send();
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(input.floodCount(), 3);
}

TEST_F(ChatInputGroupTest, TypingStartsOnceAndStopsThreeSecondsAfterTheLastKey) {
    QSignalSpy start(&input, &ChatInputGroup::typeStart);
    QSignalSpy stop(&input, &ChatInputGroup::typeStop);
    input.keyReleased(false);
    clock->advance(2000);
    input.textEdited();
    input.keyReleased(false);
    EXPECT_EQ(start.count(), 1);
    clock->advance(2999);
    EXPECT_EQ(stop.count(), 0);
    clock->advance(1);
    EXPECT_EQ(stop.count(), 1);
    clock->advance(10000);
    EXPECT_EQ(stop.count(), 1);
    input.keyReleased(false);
    EXPECT_EQ(start.count(), 2);
}

TEST_F(ChatInputGroupTest, SmileyCodeIsAppended) {
    input.input()->setText("typed");
    input.insertSmiley(":)");
    EXPECT_EQ(input.input()->text(), "typed:)");
}

TEST_F(ChatInputGroupTest, FontColourWithOrWithoutPrefixIsTheSame) {
    ClientSettings* settings = ChatClient::getLocalChatClient()->settings();
    ASSERT_NE(settings, nullptr);
    settings->setFontBold(false);
    settings->setFontItalic(true);
    input.input()->setText("x");
    settings->setFontColor("0x0a00ff");
    input.applyFontSettings();
    const QString withPrefix = input.input()->getHTMLMessage();
    const QString colourWithPrefix = input.inputColor();
    settings->setFontColor("0a00ff");
    input.applyFontSettings();
    EXPECT_EQ(input.input()->getHTMLMessage(), withPrefix);
    EXPECT_EQ(input.inputColor(), colourWithPrefix);
    EXPECT_EQ(colourWithPrefix, "#0a00ff");
    EXPECT_TRUE(input.inputItalic());
    EXPECT_FALSE(input.inputBold());
    EXPECT_TRUE(withPrefix.contains(R"(<FONT COLOR="#0a00ff")")) << withPrefix.toStdString();
    EXPECT_TRUE(withPrefix.contains("<I>x</I>"));
}

TEST_F(ChatInputGroupTest, SmiliesReplacedPerLoginAndPicturesCached) {
    auto* smilies = SmiliesManager::getInstance();
    Options::getInstance()->setServerAddress("http://127.0.0.1:9/server");
    smilies->setSmileys(
        {QVariantMap{{"text", ":)"}, {"image", "smile.png"}}, QVariantMap{{"text", ":("}, {"image", ""}}});
    ASSERT_EQ(smilies->smilies().size(), 2);
    EXPECT_EQ(smilies->smilies()[1].imageUrl(), "");
    smilies->registerImages();
    EXPECT_TRUE(LocalCache::getInstance()->getImageByUrl(smilies->smilies()[0].imageUrl()));
    smilies->setSmileys({QVariantMap{{"text", ";)"}}});
    ASSERT_EQ(smilies->smilies().size(), 1);
    EXPECT_EQ(smilies->smilies()[0].text(), ";)");
    smilies->setSmileys({});
    EXPECT_TRUE(smilies->smilies().isEmpty());
}
