/*
 * Table tests for three checks on client input: whether a call's arguments fit a shape string,
 * whether a nickname is allowed, and whether two spellings of a name share a look-alike key. Rows
 * are fed straight to the code under test and compared with the result written beside them. No
 * server runs and the tests share no state, so their order does not matter.
 */
#include "server/CallArgs.h"
#include "server/ChatCore.h"
#include "server/NameRules.h"

#include <gtest/gtest.h>

using brivo::amf::Value;
using brivo::server::CallArgs;
using brivo::server::ChatCore;

namespace {

// Wraps the values in one outer array, because matches() looks for the arguments inside a single
// array value.
CallArgs argsOf(const brivo::amf::ValueList& values) {
    return CallArgs({Value::array(values)});
}

TEST(CallArgs, ShapesCheckCountAndTypes) {
    struct Case {
        const char* name;
        brivo::amf::ValueList values;
        const char* shape;
        bool fits;
    };
    const Case cases[] = {
        {"exact", {Value::string("t"), Value::number(3)}, "si", true},
        {"too few", {Value::string("t")}, "si", false},
        {"too many", {Value::string("t"), Value::number(3), Value::null()}, "si", false},
        {"id as digits", {Value::string("42")}, "i", true},
        {"id not whole", {Value::number(1.5)}, "i", false},
        {"id text", {Value::string("4x")}, "i", false},
        {"id null allowed", {Value::null()}, "I", true},
        {"text null refused", {Value::null()}, "s", false},
        {"text null allowed", {Value::null()}, "S", true},
        {"flag as text", {Value::string("true")}, "f", true},
        {"flag bad text", {Value::string("yes")}, "f", false},
        {"boolean strict", {Value::string("true")}, "b", false},
        {"date", {Value::date(QDateTime::currentDateTimeUtc())}, "d", true},
        {"list", {Value::array({Value::string("a")})}, "l", true},
        {"object", {Value::object({{"a", Value::number(1)}})}, "o", true},
        {"number text", {Value::string("-2.5")}, "n", true},
        {"anything", {Value::undefined()}, "*", true},
        {"empty", {}, "", true},
        {"optional left out", {Value::string("t")}, "s|S", true},
        {"optional given", {Value::string("t"), Value::string("p")}, "s|S", true},
        {"optional checked", {Value::string("t"), Value::number(1)}, "s|S", false},
        {"beyond the optional", {Value::string("t"), Value::null(), Value::null()}, "s|S", false},
        {"required before optional", {}, "s|S", false},
    };
    for (const Case& c : cases) {
        CallArgs a = argsOf(c.values);
        // Several rows use the same shape, so the row's name is what tells a failure apart.
        EXPECT_EQ(a.matches(c.shape), c.fits) << c.name;
    }
}

// Two bare texts fail "ss" although count and types agree, since they are not inside an array. A
// list with nothing in it still fits the empty shape.
TEST(CallArgs, NonArrayArgumentIsRefused) {
    CallArgs two({Value::string("a"), Value::string("b")});
    EXPECT_FALSE(two.matches("ss"));
    CallArgs scalar({Value::string("a")});
    EXPECT_FALSE(scalar.matches("s"));
    CallArgs none(brivo::amf::ValueList{});
    EXPECT_TRUE(none.matches(""));
}

// The length limit lies between 20 and 21 characters. Plain blanks may stand inside a name but not
// at its ends, and markup, quotes and characters that draw nothing are refused.
TEST(ChatCore, NicknameRule) {
    struct Case {
        QString nick;
        bool valid;
    };
    // The byte 0xff is not valid UTF-8, so fromUtf8 hands the rule a replacement character in its
    // place.
    const Case cases[] = {
        {"a", true},
        {"Anna Maria", true},
        {QString(20, 'x'), true},
        {QString(21, 'x'), false},
        {"", false},
        {" lead", false},
        {"trail ", false},
        {"tab\tname", false},
        {"new\nline", false},
        {QString::fromUtf8("zero\u200Bwidth"), false},
        {QString::fromUtf8("\u00a0\u00a0"), false},
        {QString::fromUtf8("J\u00fcrgen"), true},
        {QString::fromUtf8("Fran\u00e7oise"), true},
        {QString::fromUtf8("\u738b\u5c0f\u660e"), true}, // CJK
        {QString::fromUtf8("cat \U0001F431"), true},     // emoji
        {QString::fromUtf8("line\u2028sep"), false},     // line separator
        {QString::fromUtf8("para\u2029sep"), false},     // paragraph separator
        {QString::fromUtf8("evil\u202Eexe.txt"), false}, // right-to-left override
        {QString::fromUtf8("iso\u2066late"), false},     // bidirectional isolate
        {QString::fromUtf8("soft\u00ADhyphen"), false},  // invisible format character
        {QString::fromUtf8("ideo\u3000space"), false},   // a blank that is not the blank
        {"<b>x</b>", false},
        {"x</FONT>", false},
        {"&amp;", false},
        {"say \"hi\"", false},
        {QString::fromUtf8("bad\xff"), false}, // undecodable input
        {QString::fromUtf8("\u3164"), false},  // Hangul filler: a letter that draws nothing
        {QString::fromUtf8("\u3164\u3164x"), false},
        {QString::fromUtf8("\u2800\u2800"), false}, // blank Braille pattern
        {QString::fromUtf8("\u0301\u0301"), false}, // combining marks alone
        {QString::fromUtf8("Zo\u00eb"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatCore::isValidNickname(c.nick), c.valid) << c.nick.toStdString();
}

TEST(NameRules, LookAlikesShareASkeleton) {
    using brivo::server::NameRules;
    const QStringList alice = NameRules::lookAlikeKeys("alice");
    // With no keys at all, sharesAKey would be false for every name and the two negative checks
    // below would pass for nothing.
    ASSERT_FALSE(alice.isEmpty());
    // One key in common is enough; the lists need not be equal.
    const auto sharesAKey = [&](const QString& name) {
        for (const QString& k : NameRules::lookAlikeKeys(name))
            if (alice.contains(k))
                return true;
        return false;
    };
    const char* const lookAlikes[] = {
        "\u0430lice",                                         // Cyrillic a
        "\uff41\uff4c\uff49\uff43\uff45",                     // full width
        "\uff21\uff2c\uff29\uff23\uff25",                     // full width capitals
        "\u1d00\u029f\u026a\u1d04\u1d07",                     // small capitals
        "\u24d0\u24db\u24d8\u24d2\u24d4",                     // circled
        "\U0001d41a\U0001d425\U0001d422\U0001d41c\U0001d41e", // mathematical bold
        "ALICE",
        "aIice", // capital i for l
        "a1ice", // digit for letter
        "aiice", // letter for letter
        "al1ce",
    };
    for (const char* name : lookAlikes)
        EXPECT_TRUE(sharesAKey(QString::fromUtf8(name))) << name;
    // Near misses: most letters agree, but no key may be shared.
    EXPECT_FALSE(sharesAKey("alicia"));
    EXPECT_FALSE(sharesAKey("alike"));
    // An accent makes a different name, so the skeleton must not fold ü into u.
    EXPECT_NE(NameRules::skeleton(QString::fromUtf8("J\u00fcrgen")), NameRules::skeleton("Jurgen"));
}

} // namespace
