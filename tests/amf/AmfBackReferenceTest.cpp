// Members that refer back to a value around them: both encodings register a complex value
// before its members, so a peer may send an object that holds itself or its parent.

#include "amf/Amf0.h"
#include "amf/Amf3.h"
#include "amf/AmfJson.h"

#include "AmfPrint.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace brivo::amf;
using brivo::test::fromHex;

namespace {

bool decode(Encoding e, const QByteArray& bytes, Value& out, DecodeError* err) {
    return e == Encoding::Amf0 ? decodeAmf0(bytes, out, err) : decodeAmf3(bytes, out, err);
}

QByteArray encode(Encoding e, const Value& v) {
    return e == Encoding::Amf0 ? encodeAmf0(v) : encodeAmf3(v);
}

Value up(int levels) {
    return Value::backReference(levels);
}

} // namespace

TEST(AmfBackReference, DecodeAndEncodeBothEncodings) {
    const QByteArray collection = "flex.messaging.io.ArrayCollection";
    const struct {
        const char* name;
        Encoding encoding;
        QByteArray bytes;
        Value expected;
        QByteArray again; ///< what the writer makes of it, when not the same bytes
    } cases[] = {
        {"AMF0 object holding itself",
         Encoding::Amf0,
         fromHex("03 0004 73656C66 07 0000 000009"),
         Value::object({{"self", up(1)}}),
         {}},
        {"AMF0 child naming its parent",
         Encoding::Amf0,
         fromHex("03 0004 6B696473 0A 00000001 03 0006 706172656E74 07 0000 000009 000009"),
         Value::object({{"kids", Value::array({Value::object({{"parent", up(3)}})})}}),
         {}},
        {"AMF0 typed object and the middle level",
         Encoding::Amf0,
         fromHex("10 0001 54 0001 61 0A 00000002 07 0001 07 0000 000009"),
         Value::object({{"a", Value::array({up(1), up(2)})}}, "T"),
         {}},
        {"AMF3 inside AMF0 counts its own table", Encoding::Amf0,
         fromHex("03 0001 78 11 0A0B01 0361 0A00 01 000009"),
         Value::object({{"x", Value::object({{"a", up(1)}})}}),
         fromHex("03 0001 78 03 0001 61 07 0001 000009 000009")},
        {"AMF3 object holding itself",
         Encoding::Amf3,
         fromHex("0A 0B 01 09 73656C66 0A 00 01"),
         Value::object({{"self", up(1)}}),
         {}},
        {"AMF3 child naming its parent",
         Encoding::Amf3,
         fromHex("0A 0B 01 09 6B696473 09 03 01 0A 01 0D 706172656E74 0A 00 01 01"),
         Value::object({{"kids", Value::array({Value::object({{"parent", up(3)}})})}}),
         {}},
        {"AMF3 array holding itself", Encoding::Amf3, fromHex("09 03 01 09 00"), Value::array({up(1)}), {}},
        {"AMF3 dictionary value",
         Encoding::Amf3,
         fromHex("11 03 00 06 03 6B 11 00"),
         Value::dictionary({{Value::string("k"), up(1)}}),
         {}},
        {"AMF3 collection named from inside",
         Encoding::Amf3,
         fromHex("0A 07 43") + collection + fromHex("09 03 01 0A 00"),
         Value::externalizable(QString::fromLatin1(collection), Value::array({up(2)})),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value v;
        DecodeError err;
        ASSERT_TRUE(decode(c.encoding, c.bytes, v, &err)) << err.offset << ": " << err.reason.toStdString();
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(encode(c.encoding, v).toHex(' '), (c.again.isEmpty() ? c.bytes : c.again).toHex(' '));
        // The other encoding and the JSON form keep the references too.
        const Encoding other = c.encoding == Encoding::Amf0 ? Encoding::Amf3 : Encoding::Amf0;
        Value back;
        ASSERT_TRUE(decode(other, encode(other, v), back, &err)) << err.reason.toStdString();
        EXPECT_EQ(back, v);
        ASSERT_TRUE(fromJson(toJson(v), back, &err)) << err.reason.toStdString();
        EXPECT_EQ(back, v);
    }
}

TEST(AmfBackReference, FinishedValueHoldingItselfStaysShared) {
    // [o = {self: o}, o]: the second is a reference to a finished value; its inner reference
    // still means o wherever o appears.
    const QByteArray bytes = fromHex("09 05 01 0A 0B 01 09 73656C66 0A 02 01 0A 02");
    Value v;
    ASSERT_TRUE(decodeAmf3(bytes, v));
    EXPECT_EQ(v.at(0).identity(), v.at(1).identity());
    EXPECT_EQ(v.at(1).member("self"), up(1));
    EXPECT_EQ(encodeAmf3(v).toHex(' '), bytes.toHex(' '));
    EXPECT_EQ(toJson(v, false), R"([{"self":{"$ref":1}},{"$ref":1}])");
}

TEST(AmfBackReference, ClientTreeAndJsonCarryAMarker) {
    Value v;
    ASSERT_TRUE(decodeAmf3(fromHex("0A 0B 01 09 6B696473 09 03 01 0A 01 0D 706172656E74 0A 00 01 01"), v));
    const QVariant parent = v.toVariant().toMap().value("kids").toList().value(0).toMap().value("parent");
    ASSERT_EQ(parent.metaType(), QMetaType::fromType<BackReference>());
    EXPECT_EQ(parent.value<BackReference>().levels, 3);
    EXPECT_EQ(Value::fromVariant(v.toVariant()), v);

    EXPECT_EQ(toJson(v, false), R"({"kids":[{"parent":{"$ref":0}}]})");
    QByteArray amf;
    ASSERT_TRUE(jsonToAmf(R"({"kids":[{"parent":{"$ref":1}}]})", Encoding::Amf0, amf));
    EXPECT_EQ(amf.toHex(' '),
              fromHex("03 0004 6B696473 0A 00000001 03 0006 706172656E74 07 0001 000009 000009").toHex(' '));
}

TEST(AmfBackReference, ReferenceToNothingIsWrittenAsNull) {
    // Built by hand, a node can point above the outermost value, or out of an AMF3 part that
    // AMF0 writes behind the switch: the reader would find something else there.
    const Value tooHigh = Value::object({{"a", up(2)}});
    EXPECT_EQ(encodeAmf0(tooHigh).toHex(' '), fromHex("03 0001 61 05 000009").toHex(' '));
    EXPECT_EQ(encodeAmf3(tooHigh).toHex(' '), fromHex("0A 0B 01 03 61 01 01").toHex(' '));
    EXPECT_EQ(toJson(tooHigh, false), R"({"a":null})");
    const Value outOfSwitch = Value::object({{"d", Value::dictionary({{Value::string("k"), up(2)}})}});
    Value back;
    ASSERT_TRUE(decodeAmf0(encodeAmf0(outOfSwitch), back));
    EXPECT_TRUE(back.member("d").dictionaryEntries().value(0).second.isNull());
}
