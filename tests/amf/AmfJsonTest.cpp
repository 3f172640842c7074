/*
 * Checks the JSON form of AMF values from three sides: the exact compact text of hand-picked
 * values, round trips that start from values or from AMF bytes, and the offset and reason reported
 * for bad text. Single values go through toJson() and fromJson(), whole byte streams through
 * amfToJson() and jsonToAmf(). The tests loop over tables or the samples from everyType(), and
 * SCOPED_TRACE names the entry that failed.
 */
#include "amf/AmfJson.h"
#include "amf/Amf0.h"
#include "amf/Amf3.h"

#include "AmfPrint.h"
#include "AmfSamples.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

using namespace brivo::amf;
using namespace brivo::amf::samples;
using brivo::test::fromHex;

TEST(AmfJson, KnownForms) {
    // Placed twice in one array below. The array takes index 0 and this object index 1, so its
    // second appearance is written as a $ref to 1, not as another empty object.
    const Value shared = Value::object();
    Value sealed = Value::object({{"x", Value::integer(1)}, {"y", Value::integer(2)}}, "P");
    // Both members are sealed and no dynamic ones are allowed; the text has to carry both facts
    // for the value to come back equal.
    sealed.setTraits(2, false);
    // The text has to keep types apart: 5 is an integer, 5.0 a number, and -0.0 keeps its sign.
    // NaN and infinity have no JSON number and go under a tag. A member really called $x gets a
    // second dollar sign, or it would be read as a tag.
    const struct {
        Value value;
        const char* json;
    } cases[] = {
        {Value::undefined(), R"({"$undefined":true})"},
        {Value::unsupported(), R"({"$unsupported":true})"},
        {Value::null(), "null"},
        {Value::boolean(false), "false"},
        {Value::integer(5), "5"},
        {Value::number(5), "5.0"},
        {Value::number(-0.0), "-0.0"},
        {Value::number(0.1), "0.1"},
        {Value::number(1e300), "1e+300"},
        {Value::number(std::nan("")), R"({"$number":"NaN"})"},
        {Value::number(-HUGE_VAL), R"({"$number":"-Infinity"})"},
        {Value::string("a\"b\\\n\x01"), R"("a\"b\\\n\u0001")"},
        {Value::string(QString::fromUtf8("\xC3\xA4\xF0\x9F\x98\x80")), "\"\xC3\xA4\xF0\x9F\x98\x80\""},
        {Value::string(QString(QChar(0xD800))), R"("\ud800")"},
        {Value::dateMs(1000, -60), R"({"$date":1000.0,"tz":-60})"},
        {Value::xmlDocument("<a/>"), R"({"$xml":"<a/>"})"},
        {Value::xml("<a/>"), R"({"$e4x":"<a/>"})"},
        {Value::byteArray("\x01\x02"), R"({"$bytes":"AQI="})"},
        {Value::object({{"b", Value::null()}}, "Foo"), R"({"$class":"Foo","b":null})"},
        {sealed, R"({"$class":"P","$sealed":2,"$dynamic":false,"x":1,"y":2})"},
        {Value::object({{"$x", Value::integer(1)}}), R"({"$$x":1})"},
        {Value::ecmaArray({{"x", Value::boolean(true)}}), R"({"$ecma":{"x":true}})"},
        {Value::array({Value::integer(1), Value::string("a")}), R"([1,"a"])"},
        {Value::array({Value::integer(7)}, {{"k", Value::boolean(true)}}),
         R"({"$array":[7],"$members":{"k":true}})"},
        {Value::vectorOfInt({1, -1}), R"({"$vector":"int","fixed":false,"items":[1,-1]})"},
        {Value::vectorOfDouble({1}, true), R"({"$vector":"number","fixed":true,"items":[1.0]})"},
        {Value::vectorOfObject({Value::null()}, false, "*"),
         R"({"$vector":"object","type":"*","fixed":false,"items":[null]})"},
        {Value::dictionary({{Value::string("k"), Value::boolean(true)}}),
         R"({"$dictionary":[["k",true]],"weak":false})"},
        {Value::externalizable("flex.messaging.io.ArrayCollection", Value::array({Value::integer(1)})),
         R"({"$class":"flex.messaging.io.ArrayCollection","$externalizable":[1]})"},
        {Value::array({shared, shared}), R"([{},{"$ref":1}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(toJson(c.value, false).toStdString(), c.json);
        Value back;
        DecodeError err;
        ASSERT_TRUE(fromJson(c.json, back, &err)) << err.offset << ": " << err.reason.toStdString();
        // Uses the comparison of Value itself, which has to treat NaN as equal to NaN for that
        // entry to pass.
        EXPECT_EQ(back, c.value);
    }
}

TEST(AmfJson, EveryTypeBothWaysPrettyAndCompact) {
    for (const Case& c : everyType()) {
        SCOPED_TRACE(c.name);
        for (const bool pretty : {true, false}) {
            Value back;
            DecodeError err;
            ASSERT_TRUE(fromJson(toJson(c.value, pretty), back, &err)) << err.reason.toStdString();
            EXPECT_EQ(back, c.value);
        }
    }
}

TEST(AmfJson, AmfBytesSurviveTheJsonForm) {
    QList<QPair<Encoding, QByteArray>> streams;
    for (const Case& c : everyType()) {
        streams.append({Encoding::Amf0, encodeAmf0(c.value)});
        streams.append({Encoding::Amf3, encodeAmf3(c.value)});
    }
    QFile fixture(brivo::test::sourceDir() + "/bench/amf/fixtures/room-switch-500.amf0");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray room = fixture.readAll();
    Value decoded;
    ASSERT_TRUE(decodeAmf0(room, decoded));
    streams.append({Encoding::Amf0, room});
    streams.append({Encoding::Amf3, encodeAmf3(decoded)});
    // A command body: name, transaction id, then AVM+-switched arguments sharing a string table.
    streams.append(
        {Encoding::Amf0, fromHex("02 00 03 66 6F 6F 00 3F F0 00 00 00 00 00 00 11 0A 0B 01 03 61 04 01 01 "
                                 "11 06 07 62 61 72")});
    for (const auto& s : streams) {
        SCOPED_TRACE(s.second.left(40).toHex(' ').toStdString());
        QByteArray json, bytes;
        DecodeError err;
        ASSERT_TRUE(amfToJson(s.second, s.first, json, &err)) << err.reason.toStdString();
        ASSERT_TRUE(jsonToAmf(json, s.first, bytes, &err)) << err.offset << ": " << err.reason.toStdString();
        // Compares bytes, not values, so the way back must also make the same choices as the
        // input, such as a reference instead of a repeated string.
        EXPECT_EQ(bytes, s.second);
    }
    // Relies on the command body being the last entry appended. Its four top-level values become a
    // $sequence, and the two behind the 0x11 switch get an $amf3 tag, so that the switch can be
    // written again for each.
    QByteArray json;
    ASSERT_TRUE(amfToJson(streams.last().second, Encoding::Amf0, json, nullptr, false));
    EXPECT_EQ(json.toStdString(), R"({"$sequence":["foo",1.0,{"$amf3":{"a":1}},{"$amf3":"bar"}]})");
}

TEST(AmfJson, BadInputGivesOffsetAndReason) {
    // Offsets count from 0 and mostly point at the offending token: in [1 2] the 2 is at 3. A
    // fault of the object as a whole, such as more sealed members than it has, is reported at its
    // opening brace. In the array with two $ref entries, index 0 is the array and index 1 the
    // object that refers back to it, so the second use of that object, at 18, is refused.
    const struct {
        const char* json;
        qsizetype offset;
        const char* reason;
    } cases[] = {
        {"", 0, "truncated JSON"},
        {"[1,", 3, "truncated JSON"},
        {"[1 2]", 3, "expected ',' or ']'"},
        {"{\"a\" 1}", 5, "expected ':'"},
        {"01", 0, "leading zero"},
        {"[1] x", 4, "unexpected text"},
        {"\"\\q\"", 2, "invalid escape"},
        {"\"abc", 4, "truncated JSON string"},
        {"tru", 0, "invalid JSON literal"},
        {R"({"$ref":0})", 8, "a reference to an earlier value expected"},
        {R"([{"a":{"$ref":0}},{"$ref":1}])", 18, "whose members refer to values around it"},
        {R"({"$foo":1})", 8, "unknown tag \"$foo\""},
        {R"({"$date":"x"})", 9, "a number expected"},
        {R"({"$date":1,"tz":40000})", 16, "a time zone expected"},
        {R"({"$bytes":"@@"})", 10, "invalid base64"},
        {R"({"$xml":1})", 8, "a string expected"},
        {R"({"$vector":"int","items":[1.5]})", 26, "an int expected"},
        {R"({"$vector":"long","items":[]})", 11, "vector kind"},
        {R"({"$dictionary":[[1]]})", 16, "a [key, value] pair expected"},
        {R"({"$class":"X","$externalizable":1})", 0, "externalizable class \"X\" is not supported"},
        {R"({"$sealed":2,"a":1})", 0, "$sealed is more than the members"},
        {R"({"$undefined":true,"a":1})", 0, "unexpected member \"a\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Value v;
        DecodeError err;
        EXPECT_FALSE(fromJson(c.json, v, &err));
        EXPECT_EQ(err.offset, c.offset) << err.reason.toStdString();
        // Only a part has to match, since the full reason may say more.
        EXPECT_TRUE(err.reason.contains(QLatin1String(c.reason))) << err.reason.toStdString();
    }
    Value v;
    DecodeError err;
    // The innermost array is empty, so 512 opening brackets make exactly 512 levels, the deepest
    // input accepted. The next input is balanced as well, so its depth is the only fault.
    EXPECT_TRUE(fromJson(QByteArray(512, '[') + QByteArray(512, ']'), v, &err)) << err.reason.toStdString();
    EXPECT_FALSE(fromJson(QByteArray(513, '[') + QByteArray(513, ']'), v, &err));
    EXPECT_TRUE(err.reason.contains(QLatin1String("nesting deeper than 512")));
    EXPECT_FALSE(fromJson(QByteArray(100000, '['), v, &err)); // no stack exhaustion in the parser
}
