#include "server/CallArgs.h"
#include "server/ChatCore.h"

#include <gtest/gtest.h>

using brivo::amf::Value;
using brivo::server::CallArgs;
using brivo::server::ChatCore;

namespace {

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
    };
    for (const Case& c : cases) {
        CallArgs a = argsOf(c.values);
        EXPECT_EQ(a.matches(c.shape), c.fits) << c.name;
    }
}

TEST(CallArgs, NonArrayArgumentIsRefused) {
    CallArgs two({Value::string("a"), Value::string("b")});
    EXPECT_FALSE(two.matches("ss"));
    CallArgs scalar({Value::string("a")});
    EXPECT_FALSE(scalar.matches("s"));
    CallArgs none(brivo::amf::ValueList{});
    EXPECT_TRUE(none.matches(""));
}

TEST(ChatCore, NicknameRule) {
    struct Case {
        QString nick;
        bool valid;
    };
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatCore::isValidNickname(c.nick), c.valid) << c.nick.toStdString();
}

} // namespace
