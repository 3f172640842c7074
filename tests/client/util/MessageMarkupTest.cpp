/*
 * Checks the way a chat message takes from typed text to what the screen shows. compose turns text
 * and font into markup, a nickname is put in at an offset found in that markup, and toRichText
 * reads the result and writes it anew from a small set of elements, with smiley codes turned into
 * pictures on request. Reading gives no value when the markup is malformed or beyond the limits,
 * which differs from an empty list of paragraphs. Offsets count characters of the raw markup, so
 * one found for a message holds only for that very text. Most tests are tables whose rows carry a
 * name that is printed on failure.
 */
#include "util/MessageMarkup.h"
#include "util/MessageWithNickname.h"
#include "util/ParagraphBuilder.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using brivo::MessageFont;
using brivo::MessageMarkup;

namespace {

QString joined(const std::optional<QStringList>& p) {
    return p ? p->join("|") : QStringLiteral("<none>");
}

} // namespace

// Only the subset reaches the renderer: whatever a hostile sender puts in, what comes out is the
// subset's own elements, or nothing.
TEST(MessageMarkup, HostileMarkupTable) {
    // The rows fall into three outcomes. A script, style or image element goes together with its
    // content, while an unknown element such as BLINK goes but leaves its text. Attributes are
    // rebuilt from their checked values: size 100000 becomes 72, and the face "Arial';x:y" loses
    // quote, semicolon and colon and becomes Arialxy. Anything that isn't well formed, or declares
    // a document type, is refused as a whole instead of being repaired. Names of characters are
    // matched by case, so &nbsp; is a space and &NBSP; stays text.
    const struct {
        const char* name;
        QString markup;
        QString expected; // paragraphs joined by '|', or "<none>" for nothing shown
    } cases[] = {
        {"plain message", R"~(<HTML><P><FONT COLOR="#FF0000" SIZE="14"><B>hi</B></FONT></P></HTML>)~",
         R"~(<span style="color:#ff0000;font-size:14px"><b>hi</b></span>)~"},
        {"two paragraphs", "<HTML><P>a</P><P>b</P></HTML>", "a|b"},
        {"script dropped with its text", "<HTML><P>x<SCRIPT>alert(1)</SCRIPT>y</P></HTML>", "xy"},
        {"lower-case script", "<html><p><script>alert(1)</script>ok</p></html>", "ok"},
        {"image never reaches the renderer", R"~(<HTML><P><IMG SRC="http://evil/x.png"/>t</P></HTML>)~", "t"},
        {"image inside a link", R"~(<P><A HREF="http://a.b/"><IMG SRC="http://x/y"/></A></P>)~",
         R"~(<a href="http://a.b/"></a>)~"},
        {"javascript link loses its link", R"~(<P><A HREF="javascript:alert(1)">c</A></P>)~", "c"},
        {"data link loses its link", R"~(<P><A HREF="data:text/html,x">c</A></P>)~", "c"},
        {"https link kept", R"~(<P><A HREF="https://example.org/a?b=1&amp;c=2" TARGET="_blank">l</A></P>)~",
         R"~(<a href="https://example.org/a?b=1&amp;c=2">l</a>)~"},
        {"unknown attributes dropped", R"~(<P><B ONCLICK="x()" STYLE="background:url(http://x)">b</B></P>)~",
         "<b>b</b>"},
        {"style injection in colour", R"~(<P><FONT COLOR="red;background:url(http://x)">c</FONT></P>)~",
         "<span>c</span>"},
        {"face reduced to a family name", R"~(<P><FONT FACE="Arial';x:y">f</FONT></P>)~",
         R"~(<span style="font-family:'Arialxy'">f</span>)~"},
        {"huge size clamped", R"~(<P><FONT SIZE="100000">s</FONT></P>)~",
         R"~(<span style="font-size:72px">s</span>)~"},
        {"escaped text stays text", "<P>&lt;b&gt;not bold&lt;/b&gt; &amp; &#60;i&#62;</P>",
         "&lt;b&gt;not bold&lt;/b&gt; &amp; &lt;i&gt;"},
        {"unknown element keeps its text", "<HTML><P><BLINK>t</BLINK></P></HTML>", "t"},
        {"style element dropped", "<HTML><STYLE>p{color:red}</STYLE><P>t</P></HTML>", "t"},
        {"CDATA is text", "<P><![CDATA[<IMG SRC=x>]]></P>", "&lt;IMG SRC=x&gt;"},
        {"unbalanced tags", "<HTML><P><B>x</P></HTML>", "<none>"},
        {"unclosed root", "<HTML><P>x</P>", "<none>"},
        {"lone less-than", "<HTML><P>a < b</P></HTML>", "<none>"},
        {"HTML named characters",
         "<P>a&nbsp;b &copy;&eacute;&Eacute;&yuml; &mdash;&hellip;&ldquo;q&rdquo;&euro;&trade;</P>",
         u"a\u00a0b \u00a9\u00e9\u00c9\u00ff \u2014\u2026\u201cq\u201d\u20ac\u2122"_qs},
        {"unknown name stays text", "<P>x &bogus; &NBSP; y</P>", "x &amp;bogus; &amp;NBSP; y"},
        {"doctype with entities",
         R"~(<!DOCTYPE x [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]><P>&b;</P>)~", "<none>"},
        {"wrapper cannot be closed early", "</BRIVO-FRAGMENT><P>x</P><BRIVO-FRAGMENT>", "<none>"},
        {"text outside a paragraph", "<HTML>loose <B>b</B></HTML>", "loose <b>b</b>"},
        {"break", "<P>a<BR/>b</P>", "a<br/>b"},
        {"empty markup", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joined(MessageMarkup::toRichText(c.markup)), c.expected) << c.name;
}

// One input for each limit, built so that the other limits aren't what the case is about, plus one
// just inside the depth limit to show that the limits don't refuse too early.
TEST(MessageMarkup, HostileSizesCostBoundedWork) {
    QString deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<B>";
    deep += "x";
    for (int i = 0; i < 10000; ++i)
        deep += "</B>";
    // Only a few levels deep but with 5000 elements side by side, so a check of depth alone would
    // let it through.
    QString wide = "<HTML><P>";
    for (int i = 0; i < 5000; ++i)
        wide += "<B/>";
    wide += "</P></HTML>";
    // Almost no elements, but 1,048,576 characters of text in a single paragraph.
    const QString big = "<HTML><P>" + QString(1024 * 1024, 'a') + "</P></HTML>";
    const QString nearDepthLimit = QString("<I>").repeated(MessageMarkup::kMaxDepth - 1) + "x" +
                                   QString("</I>").repeated(MessageMarkup::kMaxDepth - 1);

    // Started after the strings are built, so only the reading is timed.
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(MessageMarkup::toRichText(deep)) << "deep nesting";
    EXPECT_FALSE(MessageMarkup::toRichText(wide)) << "too many elements";
    EXPECT_FALSE(MessageMarkup::toRichText(big)) << "1 MB body";
    // The way through the nickname has to keep the same bounds, since a received message takes it
    // too.
    EXPECT_FALSE(brivo::ParagraphBuilder::getHtmlWithNickname("n", big));
    EXPECT_TRUE(MessageMarkup::toRichText(nearDepthLimit));
    // Not a speed assertion: a guard against a runaway parse (seconds, not milliseconds).
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(MessageMarkup, ComposeCarriesFontAndTypedSubset) {
    const struct {
        const char* name;
        QString typed;
        MessageFont font;
        QString expected;
    } cases[] = {
        {"bold default",
         "hello",
         {"000000", 12, true, false, false},
         R"~(<HTML><P><FONT COLOR="#000000" SIZE="12"><B>hello</B></FONT></P></HTML>)~"},
        {"0x prefix same colour",
         "x",
         {"0x0a00ff", 14, false, true, true},
         R"~(<HTML><P><FONT COLOR="#0a00ff" SIZE="14"><I><U>x</U></I></FONT></P></HTML>)~"},
        {"no prefix same colour",
         "x",
         {"0a00ff", 14, false, true, true},
         R"~(<HTML><P><FONT COLOR="#0a00ff" SIZE="14"><I><U>x</U></I></FONT></P></HTML>)~"},
        {"typed tags are text",
         "a <b>b</b> <U>c</U>",
         {"ff0000", 10, false, false, false},
         R"~(<HTML><P><FONT COLOR="#ff0000" SIZE="10">a &lt;b&gt;b&lt;/b&gt; &lt;U&gt;c&lt;/U&gt;</FONT></P></HTML>)~"},
        {"typed script is text",
         "<script>x</script>ok",
         {"", 12, false, false, false},
         R"~(<HTML><P><FONT COLOR="#000000" SIZE="12">&lt;script&gt;x&lt;/script&gt;ok</FONT></P></HTML>)~"},
        {"lone less-than sent as text",
         "a < b & c",
         {"000000", 12, false, false, false},
         R"~(<HTML><P><FONT COLOR="#000000" SIZE="12">a &lt; b &amp; c</FONT></P></HTML>)~"},
        {"line breaks",
         "a\nb",
         {"000000", 12, false, false, false},
         R"~(<HTML><P><FONT COLOR="#000000" SIZE="12">a<BR/>b</FONT></P></HTML>)~"},
    };
    for (const auto& c : cases) {
        const QString markup = MessageMarkup::compose(c.typed, c.font);
        EXPECT_EQ(markup, c.expected) << c.name;
        // What compose writes must be accepted by the same strict reader that refuses hostile
        // input, or a user's own message would show nothing.
        EXPECT_TRUE(MessageMarkup::parses(markup)) << c.name;
        // What a peer inserts the nickname into and renders.
        EXPECT_TRUE(brivo::ParagraphBuilder::getHtmlWithNickname("nick", markup)) << c.name;
    }
}

TEST(MessageMarkup, HistoryRebuildsTheSameParagraphs) {
    const QString msg = R"~(<HTML><P><FONT COLOR="#112233"><B>n: hi</B></FONT></P></HTML>)~";
    // Welcome line, the empty line after it, a message, a broken message, and a cleared-screen line.
    const QString history = "Welcome a&b\n\n" + msg + "<HTML><P><B>broken</P></HTML>" + "x cleared\n";
    // The empty line is kept as an empty paragraph, but the final line break adds none. The broken
    // message vanishes without taking along the line that follows it.
    EXPECT_EQ(MessageMarkup::historyToRichText(history),
              QStringList({"Welcome a&amp;b", "", R"~(<span style="color:#112233"><b>n: hi</b></span>)~",
                           "x cleared"}));
    EXPECT_TRUE(MessageMarkup::historyToRichText("").isEmpty());
}

TEST(MessageMarkup, NormalizeColor) {
    // The digits are read as a number and written with six places, so "ff" is padded on the left
    // to #0000ff. More than six digits, a word, or a prefix with nothing behind it give an empty
    // string, which callers can tell from a colour.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"FF0000", "#ff0000"},
                 {"0xFF0000", "#ff0000"},
                 {"#00ff00", "#00ff00"},
                 {"ff", "#0000ff"},
                 {"", ""},
                 {"red", ""},
                 {"1234567", ""},
                 {"0x", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(MessageMarkup::normalizeColor(c.in), QString(c.out)) << c.in;
}

// Codes become pictures only in the text, longest code first; tags, attributes, the nickname and
// a message's own images are left as they were.
TEST(MessageMarkup, SmileyCodesTable) {
    brivo::SmileyPictures smileys;
    // ":)" is the start of ":))", which tests the choice of the longer code. "<3" reaches the
    // reader only in escaped form. "x" is a plain letter that also turns up in attribute values
    // and nicknames, where it must not be replaced.
    smileys.pictures = {{":)", "http://site/s/smile.gif"},
                        {":))", "http://site/s/laugh.gif"},
                        {"<3", "http://site/s/heart.gif"},
                        {"x", "http://site/s/x.gif"}};
    // The alt text is the code as it stands in markup, so the caller passes "<3" already escaped.
    // The height is 16 when the message sets no size, and 25 for a font of 20.
    const auto img = [](const char* file, const char* alt, int h = 16) {
        return QStringLiteral(R"~(<img src="http://site/s/%1" height="%2" alt="%3"/>)~")
            .arg(file)
            .arg(h)
            .arg(alt);
    };
    // Matching goes from left to right and takes the longest code at each place. In ":)))" that is
    // ":))", leaving one ")" as text. In ":):))" the first place fits only ":)", and the next one
    // starts a full ":))". Text is matched after its entities are resolved, so "&lt;3" counts as
    // "<3", while an "&amp;" that belongs to no code is escaped again.
    const struct {
        const char* name;
        QString markup;
        QString expected;
    } cases[] = {
        {"code at both edges", "<P>:)a:)</P>", img("smile.gif", ":)") + "a" + img("smile.gif", ":)")},
        {"longest code first", "<P>:)))</P>", img("laugh.gif", ":))") + ")"},
        {"overlapping codes", "<P>:):))</P>", img("smile.gif", ":)") + img("laugh.gif", ":))")},
        {"escaped code matched as typed", "<P>&lt;3 &amp;</P>", img("heart.gif", "&lt;3") + " &amp;"},
        {"unknown code stays text", "<P>:( ;)</P>", ":( ;)"},
        {"sized to the font", R"~(<P><FONT SIZE="20">:)</FONT></P>)~",
         R"~(<span style="font-size:20px">)~" + img("smile.gif", ":)", 25) + "</span>"},
        {"attributes untouched", R"~(<P><FONT FACE="x" COLOR="#000000">y</FONT></P>)~",
         R"~(<span style="color:#000000;font-family:'x'">y</span>)~"},
        {"link address untouched", R"~(<P><A HREF="http://a.b/x:)">t</A></P>)~",
         R"~(<a href="http://a.b/x:)">t</a>)~"},
        {"message's own image still refused", R"~(<P><IMG SRC="http://evil/x.png"/>:)</P>)~",
         img("smile.gif", ":)")},
        {"broken markup shows nothing", "<P>:)", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joined(MessageMarkup::toRichText(c.markup, smileys)), c.expected) << c.name;
}

// The nickname is shown as written even when it holds a code; the message after it is not.
TEST(MessageMarkup, SmileyCodesSkipTheNickname) {
    brivo::SmileyPictures smileys;
    smileys.pictures = {{"x", "http://site/x.gif"}};
    // Three places for the nickname: inside the bold of a composed message, directly after the
    // paragraph tag, and at the start of a text without tags.
    for (const QString message : {"<HTML><P><FONT COLOR=\"#000000\"><B>x&amp;x</B></FONT></P></HTML>",
                                  "<HTML><P>x&amp;x</P></HTML>", "x&amp;x"}) {
        const QString nick = "max&x";
        // Taken from the message before the nickname goes in, which is the position where it will
        // begin. Each of these three messages has such a place, so the optional is read without a
        // check.
        smileys.exemptAt = *brivo::ParagraphBuilder::nicknameOffset(message);
        // Counted in characters as read, not as escaped: "max&x" has 5, and the colon and space
        // make 7, although "&amp;" takes more room in the markup. Counting the escaped form would
        // also exempt the start of the message.
        smileys.exemptLength = nick.size() + 2;
        const QString out = joined(
            MessageMarkup::toRichText(*brivo::ParagraphBuilder::getHtmlWithNickname(nick, message), smileys));
        const QString pic = R"~(<img src="http://site/x.gif" height="16" alt="x"/>)~";
        // Both letters x of the nickname stay letters, and both in the message become pictures.
        EXPECT_TRUE(out.contains("max&amp;x: " + pic + "&amp;" + pic)) << out.toStdString();
    }
}

// A message is read once with its nickname put into the reading; the screen shows what reading
// the markup with the nickname written into it shows, wherever the nickname lands.
TEST(MessageMarkup, OneReadingShowsWhatTheMarkupWithTheNicknameShows) {
    brivo::SmileyPictures smileys;
    smileys.pictures = {
        {":)", "http://site/s/smile.gif"}, {"<3", "http://site/s/heart.gif"}, {"x", "http://x.gif"}};
    // Within the bounds alone, beyond them with "bob: ".
    const QString longText(MessageMarkup::kMaxLength - 8, 'a');
    // The nickname goes where a search in the raw text finds a tag, whatever that tag means to the
    // reader. Bold in the second paragraph is chosen before italic in the first, giving "<b>bob:
    // b</b>". A <B> inside a comment or a dropped script is found as well, and the nickname is
    // then not shown. Such odd results are expected here, because the single reading must agree
    // with them.
    const struct {
        const char* name;
        QString nickname;
        QString message;
        QString shows; // found in what is shown, or "" for nothing shown
    } cases[] = {
        {"composed bold", "bob",
         R"~(<HTML><P><FONT COLOR="#000000" SIZE="12"><B>hi :)</B></FONT></P></HTML>)~", "<b>bob: hi <img"},
        {"italic only", "bob", "<HTML><P><FONT><I>x</I></FONT></P></HTML>", "<i>bob: <img"},
        {"a code right after a nickname made of codes", ":)x", R"~(<FONT COLOR="#FF0000">:)x</FONT>)~",
         ":)x: <img"},
        {"after the paragraph tag", "bob", R"~(<HTML><P ALIGN="center">x</P></HTML>)~", "bob: "},
        {"plain text", "bob", "hello :)", "bob: hello <img"},
        {"after the root tag", "bob", "<HTML>x<P>y</P></HTML>", "bob: "},
        {"bold in the second paragraph", "bob", "<HTML><P><I>a</I></P><P><B>b</B></P></HTML>",
         "<b>bob: b</b>"},
        {"lower-case b", "bob", "<HTML><FONT><b>x</b></FONT></HTML>", "bob: "},
        {"empty bold", "bob", "<HTML><P><B></B></P></HTML>", "<b>bob: </b>"},
        {"entities after the nickname", "bob", "<B>&amp;x &lt;3</B>", "bob: &amp;<img"},
        {"nickname of markup characters", "a<b>&\"c", "<B>x</B>", "a&lt;b&gt;&amp;&quot;c: "},
        {"nickname with a tab", "a\tb", "<B>x</B>", "a\tb: "},
        {"bold inside a dropped script", "bob", "<P><SCRIPT><B>x</B></SCRIPT>y</P>", "y"},
        // The nickname lands outside the text: in a comment, an attribute, after a self-closed
        // tag, before the declaration.
        {"bold inside a comment", "bob", "<HTML><!-- <B> --><P>x</P></HTML>", "x"},
        {"bold inside character data", "bob", "<P><![CDATA[<B>]]>x</P>", "x"},
        {"a closing angle in an attribute", "bob", R"~(<FONT FACE="a>b">x</FONT>)~", "x"},
        {"self-closed font", "bob", R"~(<P><FONT SIZE="20"/>x</P>)~", "</span>bob: "},
        {"declaration and text", "bob", R"~(<?xml version="1.0"?>hello)~", ""},
        // Nicknames that do not read back as written.
        {"nickname with a carriage return", "a\rb", "<B>x</B>", "b: "},
        {"nickname with a control character", QString("a") + QChar(1), "<B>x</B>", ""},
        {"broken message", "bob", "<P><B>x</P>", ""},
        {"too long with the nickname", "bob", "<B>" + longText + "</B>", ""},
    };
    for (const auto& c : cases) {
        // The short way under test: it takes nickname and message apart and reads only once. All
        // below is the long way, rebuilt by hand to compare with it.
        const brivo::MessageWithNickname once(c.nickname, c.message);
        // The markup with the nickname written in, read afresh.
        const auto at = brivo::ParagraphBuilder::nicknameOffset(c.message);
        std::optional<QString> markup;
        // Without a place for the nickname there is no markup either, and both ways have to agree
        // on that too.
        if (at)
            markup = QString(c.message).insert(*at, MessageMarkup::escape(c.nickname) + ": ");
        EXPECT_EQ(once.markup(), markup) << c.name;
        EXPECT_EQ(once.nicknameOffset(), at) << c.name;
        // Run once without pictures and once with them, because the nickname matters for codes
        // only in the second case. The loop works on copies, so the exemption set on one doesn't
        // reach smileys.
        for (brivo::SmileyPictures pictures : {brivo::SmileyPictures{}, smileys}) {
            // A position of -1 is used when there is no nickname in the markup.
            pictures.exemptAt = at.value_or(-1);
            pictures.exemptLength = c.nickname.size() + 2;
            // A refused message becomes an empty list here, since the short way answers with a
            // plain list and has no separate value for a refusal.
            const QStringList afresh =
                markup ? MessageMarkup::toRichText(*markup, pictures).value_or(QStringList()) : QStringList();
            // The pictures are passed without an exemption: the object knows where it put the
            // nickname and must leave it alone by itself.
            EXPECT_EQ(once.toRichText(pictures.pictures.isEmpty() ? brivo::SmileyPictures{} : smileys),
                      afresh)
                << c.name;
        }
        // The comparison above would also hold if both ways were wrong alike, so a piece of the
        // expected result is looked for as well.
        const QString shown = once.toRichText(smileys).join('|');
        if (QString(c.shows).isEmpty())
            EXPECT_FALSE(shown.contains("bob")) << c.name << ": " << shown.left(200).toStdString();
        else
            EXPECT_TRUE(shown.contains(c.shows)) << c.name << ": " << shown.left(200).toStdString();
    }
}
