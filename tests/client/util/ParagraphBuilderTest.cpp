#include "util/ParagraphBuilder.h"
#include "chat/client/Options.h"

#include <gtest/gtest.h>

using brivo::NoticeParagraph;
using brivo::ParagraphBuilder;

namespace {

class RecordingInput : public brivo::MessageInputField {
public:
    QString text;
    void appendText(const QString& t) override { text += t; }
};

} // namespace

TEST(ParagraphBuilder, NicknameInsertion) {
    const struct {
        const char* name;
        QString markup;
        QString expected; // "<none>" when there is no result
    } cases[] = {
        {"after first B even when I comes first", "<HTML><P><FONT><I>i</I><B>b</B></FONT></P></HTML>",
         "<HTML><P><FONT><I>i</I><B>N: b</B></FONT></P></HTML>"},
        {"italic only", "<HTML><P><FONT SIZE=\"12\"><I>x</I></FONT></P></HTML>",
         "<HTML><P><FONT SIZE=\"12\"><I>N: x</I></FONT></P></HTML>"},
        {"first FONT tag of two paragraphs",
         "<HTML><P><FONT COLOR=\"#000000\">a</FONT></P><P><FONT COLOR=\"#000000\">b</FONT></P></HTML>",
         "<HTML><P><FONT COLOR=\"#000000\">N: a</FONT></P><P><FONT COLOR=\"#000000\">b</FONT></P></HTML>"},
        {"markup beginning with FONT", "<FONT COLOR=\"#FF0000\">x</FONT>",
         "<FONT COLOR=\"#FF0000\">N: x</FONT>"},
        {"none of the three: after the paragraph tag", "<HTML><P ALIGN=\"LEFT\">x</P></HTML>",
         "<HTML><P ALIGN=\"LEFT\">N: x</P></HTML>"},
        {"plain text: in front", "hello", "N: hello"},
        {"broken markup", "<HTML><P><B>x</P></HTML>", "<none>"},
        {"lower-case b is not the bold tag", "<HTML><FONT><b>x</b></FONT></HTML>",
         "<HTML><FONT>N: <b>x</b></FONT></HTML>"},
    };
    for (const auto& c : cases) {
        const auto got = ParagraphBuilder::getHtmlWithNickname("N", c.markup);
        EXPECT_EQ(got.value_or("<none>"), c.expected) << c.name;
    }
    // A nickname cannot smuggle markup into the message.
    const auto hostile = ParagraphBuilder::getHtmlWithNickname("<A HREF=\"http://x\">adm</A>", "<B>x</B>");
    ASSERT_TRUE(hostile);
    EXPECT_EQ(*hostile, "<B>&lt;A HREF=&quot;http://x&quot;&gt;adm&lt;/A&gt;: x</B>");
}

TEST(ParagraphBuilder, NoticeWithOneNickname) {
    brivo::Options::getInstance()->setDefaultFontSize(13);
    RecordingInput input;
    const struct {
        const char* name;
        QString tmpl;
        QString country;
        QString shown;
    } cases[] = {
        {"placeholder in the middle", "User %username% has entered", "", "User bob has entered"},
        {"no placeholder: nickname last", "Entered:", "", "Entered:bob"},
        {"placeholder twice: up to the second", "a %username% b %username% c", "", "a bob b "},
        {"country run", "%username% joined", "Norway", "bob joined - Norway"},
        {"empty country adds nothing", "%username% joined", "", "bob joined"},
    };
    for (const auto& c : cases) {
        const NoticeParagraph p =
            ParagraphBuilder::getServiceMessageWithNickname("bob", c.tmpl, &input, c.country);
        EXPECT_EQ(p.plainText(), c.shown) << c.name;
        EXPECT_EQ(p.fontSize, 13);
        int links = 0;
        for (const auto& run : p.runs)
            links += run.nickname;
        EXPECT_EQ(links, 1) << c.name;
    }
    const NoticeParagraph p =
        ParagraphBuilder::getServiceMessageWithNickname("b<o>b", "%username% in", &input);
    const QString rich = p.toRichText();
    EXPECT_TRUE(rich.startsWith("<span style=\"font-weight:bold;font-size:13px\">")) << rich.toStdString();
    EXPECT_TRUE(rich.contains("b&lt;o&gt;b")) << rich.toStdString();
    EXPECT_TRUE(rich.contains("\" style=\"text-decoration:none\"><span")) << rich.toStdString();
    EXPECT_FALSE(rich.contains("color:")) << "the screen colours the nickname";
}

TEST(ParagraphBuilder, NicknameLinksAppendToTheInput) {
    RecordingInput input;
    input.text = "hello ";
    const NoticeParagraph p =
        ParagraphBuilder::getServiceMessageWithTwoNicknames("alice", "bob", " kicked by ", &input);
    EXPECT_EQ(p.plainText(), "alice kicked by bob");
    EXPECT_TRUE(p.activateLink("brivo-nick:0"));
    EXPECT_TRUE(p.activateLink("brivo-nick:0"));
    EXPECT_TRUE(p.activateLink("brivo-nick:2"));
    EXPECT_EQ(input.text, "hello alice: alice: bob: ");
    // Runs that are not links, foreign links and nonsense are refused.
    for (const char* href : {"brivo-nick:1", "brivo-nick:9", "brivo-nick:-1", "brivo-nick:x", "http://x/"})
        EXPECT_FALSE(p.activateLink(href)) << href;
    EXPECT_EQ(input.text, "hello alice: alice: bob: ");
}
