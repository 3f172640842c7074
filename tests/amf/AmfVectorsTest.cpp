// Byte-exact vectors worked out by hand from the AMF0/AMF3 format descriptions. Each one is
// checked three ways: decode gives the value, encode gives the bytes, and re-encoding the
// decoded value gives the bytes back.

#include "amf/Amf0.h"
#include "amf/Amf3.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brivo::amf;
using brivo::test::fromHex;

namespace {

// One wire form and its value. The bytes must be exactly what the writer produces, since the test
// compares in both directions; an encoding that is merely readable does not belong here.
struct Vector {
    const char* name;
    Encoding encoding;
    const char* hex;
    Value value;
};

QByteArray encode(Encoding e, const Value& v) {
    return e == Encoding::Amf0 ? encodeAmf0(v) : encodeAmf3(v);
}

bool decode(Encoding e, const QByteArray& b, Value& v, DecodeError* err) {
    return e == Encoding::Amf0 ? decodeAmf0(b, v, err) : decodeAmf3(b, v, err);
}

// Lengths and references in AMF3 share one number whose lowest bit says which it is. "foo" has
// length 3, so its prefix is 3 * 2 + 1 = 07, and a reference to string 0 is 00. Empty strings are
// written inline as 01 each time and take no place in the table.
std::vector<Vector> vectors() {
    // Each of these is used twice in one array, and it is the shared body that makes the writer
    // send a reference. The array itself takes index 0, so the object is index 1: 07 00 01 in
    // AMF0, and 0A 02 in AMF3, where the index is doubled.
    const Value shared0 = Value::object();
    const Value shared3 = Value::object();
    Value sealed = Value::object({{"x", Value::integer(1)}, {"y", Value::integer(2)}}, "P");
    // Two sealed members and no dynamic part give the traits byte 23: the count 2 shifted left by
    // four bits, plus 3 for an inline object with inline traits. The dynamic, anonymous objects in
    // the table have 0B instead.
    sealed.setTraits(2, false);
    return {
        // AMF0
        {"number", Encoding::Amf0, "00 3F F8 00 00 00 00 00 00", Value::number(1.5)},
        {"true", Encoding::Amf0, "01 01", Value::boolean(true)},
        {"false", Encoding::Amf0, "01 00", Value::boolean(false)},
        {"string", Encoding::Amf0, "02 00 03 66 6F 6F", Value::string("foo")},
        {"utf8 string", Encoding::Amf0, "02 00 02 C3 A4", Value::string(QString::fromUtf8("\xC3\xA4"))},
        {"object", Encoding::Amf0, "03 00 01 61 00 3F F0 00 00 00 00 00 00 00 00 09",
         Value::object({{"a", Value::number(1)}})},
        {"null", Encoding::Amf0, "05", Value::null()},
        {"undefined", Encoding::Amf0, "06", Value::undefined()},
        {"ecma array", Encoding::Amf0, "08 00 00 00 01 00 01 78 01 01 00 00 09",
         Value::ecmaArray({{"x", Value::boolean(true)}})},
        {"strict array", Encoding::Amf0, "0A 00 00 00 02 05 02 00 01 61",
         Value::array({Value::null(), Value::string("a")})},
        {"date", Encoding::Amf0, "0B 40 8F 40 00 00 00 00 00 FF C4", Value::dateMs(1000, -60)},
        {"xml document", Encoding::Amf0, "0F 00 00 00 04 3C 61 2F 3E", Value::xmlDocument("<a/>")},
        {"typed object", Encoding::Amf0, "10 00 03 46 6F 6F 00 01 62 05 00 00 09",
         Value::object({{"b", Value::null()}}, "Foo")},
        {"reference", Encoding::Amf0, "0A 00 00 00 02 03 00 00 09 07 00 01",
         Value::array({shared0, shared0})},
        {"unsupported", Encoding::Amf0, "0D", Value::unsupported()},
        {"avm+ bytearray", Encoding::Amf0, "11 0C 05 01 02", Value::byteArray(QByteArray("\x01\x02", 2))},
        {"avm+ xml", Encoding::Amf0, "11 0B 09 3C 61 2F 3E", Value::xml("<a/>")},
        // AMF3
        {"undefined", Encoding::Amf3, "00", Value::undefined()},
        {"null", Encoding::Amf3, "01", Value::null()},
        {"false", Encoding::Amf3, "02", Value::boolean(false)},
        {"true", Encoding::Amf3, "03", Value::boolean(true)},
        {"double", Encoding::Amf3, "05 3F E0 00 00 00 00 00 00", Value::number(0.5)},
        {"string", Encoding::Amf3, "06 07 66 6F 6F", Value::string("foo")},
        {"empty string", Encoding::Amf3, "06 01", Value::string("")},
        {"string refs, empty never", Encoding::Amf3, "09 09 01 06 07 66 6F 6F 06 00 06 01 06 01",
         Value::array({Value::string("foo"), Value::string("foo"), Value::string(""), Value::string("")})},
        {"xml document", Encoding::Amf3, "07 09 3C 61 2F 3E", Value::xmlDocument("<a/>")},
        {"xml", Encoding::Amf3, "0B 09 3C 61 2F 3E", Value::xml("<a/>")},
        {"date", Encoding::Amf3, "08 01 40 8F 40 00 00 00 00 00", Value::dateMs(1000)},
        {"dense array", Encoding::Amf3, "09 05 01 04 01 04 02",
         Value::array({Value::integer(1), Value::integer(2)})},
        {"mixed array", Encoding::Amf3, "09 03 03 6B 03 01 04 07",
         Value::array({Value::integer(7)}, {{"k", Value::boolean(true)}})},
        {"anonymous object", Encoding::Amf3, "0A 0B 01 03 61 04 01 01",
         Value::object({{"a", Value::integer(1)}})},
        {"traits and key refs", Encoding::Amf3, "09 05 01 0A 0B 01 03 61 04 01 01 0A 01 00 04 02 01",
         Value::array(
             {Value::object({{"a", Value::integer(1)}}), Value::object({{"a", Value::integer(2)}})})},
        {"sealed typed object", Encoding::Amf3, "0A 23 03 50 03 78 03 79 04 01 04 02", sealed},
        {"object reference", Encoding::Amf3, "09 05 01 0A 0B 01 01 0A 02", Value::array({shared3, shared3})},
        {"bytearray", Encoding::Amf3, "0C 07 01 02 03", Value::byteArray(QByteArray("\x01\x02\x03", 3))},
        {"vector int", Encoding::Amf3, "0D 05 00 00 00 00 01 FF FF FF FF", Value::vectorOfInt({1, -1})},
        {"vector uint", Encoding::Amf3, "0E 03 00 FF FF FF FF", Value::vectorOfUInt({0xFFFFFFFFu})},
        {"vector double fixed", Encoding::Amf3, "0F 03 01 3F E0 00 00 00 00 00 00",
         Value::vectorOfDouble({0.5}, true)},
        {"vector object", Encoding::Amf3, "10 03 00 03 2A 01",
         Value::vectorOfObject({Value::null()}, false, "*")},
        {"dictionary", Encoding::Amf3, "11 03 00 06 03 6B 03",
         Value::dictionary({{Value::string("k"), Value::boolean(true)}})},
        {"array collection", Encoding::Amf3,
         "0A 07 43 66 6C 65 78 2E 6D 65 73 73 61 67 69 6E 67 2E 69 6F 2E 41 72 72 61 79 43 6F 6C 6C 65 63 74 "
         "69 6F 6E "
         "09 03 01 04 01",
         Value::externalizable("flex.messaging.io.ArrayCollection", Value::array({Value::integer(1)}))},
    };
}

} // namespace

TEST(AmfVectors, DecodeEncodeAndReencode) {
    for (const Vector& c : vectors()) {
        // Names such as "null" and "true" occur in both encodings, so the prefix tells which one
        // failed.
        SCOPED_TRACE(std::string(c.encoding == Encoding::Amf0 ? "AMF0 " : "AMF3 ") + c.name);
        const QByteArray bytes = fromHex(c.hex);
        Value decoded;
        DecodeError err;
        ASSERT_TRUE(decode(c.encoding, bytes, decoded, &err))
            << err.offset << ": " << err.reason.toStdString();
        EXPECT_EQ(decoded, c.value);
        EXPECT_EQ(encode(c.encoding, c.value).toHex(' '), bytes.toHex(' '));
        // Equality does not see sharing: two equal but separate objects compare equal. Encoding
        // the decoded value again shows that a reference came back as one shared body, because
        // otherwise the second object would be written out in full.
        EXPECT_EQ(encode(c.encoding, decoded).toHex(' '), bytes.toHex(' '));
    }
}

// The first three bytes carry seven bits each and the fourth all eight, 29 in total. So 127 fits
// in one byte, and 128 becomes 81 00, which is 1 * 128 + 0. Negative numbers have 2^29 added: -1
// gives all ones, FF FF FF FF, and -300 ends in D4 because 256 - 44 = 212.
TEST(AmfVectors, U29Boundaries) {
    const struct {
        qint64 value;
        const char* hex;
    } cases[] = {
        {0, "04 00"},
        {127, "04 7F"},
        {128, "04 81 00"},
        {16383, "04 FF 7F"},
        {16384, "04 81 80 00"},
        {(1 << 21) - 1, "04 FF FF 7F"},
        {1 << 21, "04 80 C0 80 00"},
        {(1 << 28) - 1, "04 BF FF FF FF"},
        {-1, "04 FF FF FF FF"},
        {-(1 << 28), "04 C0 80 80 00"},
        {-300, "04 FF FF FE D4"},
        {1 << 28, "05 41 B0 00 00 00 00 00 00"}, // outside the 29-bit range: a double
        {-(1 << 28) - 1, "05 C1 B0 00 00 01 00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Value v = Value::integer(qint32(c.value));
        // The second hex character is the low digit of the marker, 4 for an integer and 5 for a
        // double. Value::integer has to choose Number by itself for 2^28 and for -2^28 - 1, before
        // any encoding takes place.
        EXPECT_EQ(v.type(), c.hex[1] == '4' ? Value::Type::Integer : Value::Type::Number);
        EXPECT_EQ(encodeAmf3(v).toHex(' '), fromHex(c.hex).toHex(' '));
        Value back;
        ASSERT_TRUE(decodeAmf3(fromHex(c.hex), back));
        // This holds for the two doubles as well, so toInteger() has to accept a Number with a
        // whole value.
        EXPECT_EQ(back.toInteger(), c.value);
    }
}

TEST(AmfVectors, LongStringSwitchesMarker) {
    // The largest length that fits in 16 bits, and the first that does not. Each 'a' is one byte
    // in UTF-8, so characters and bytes are the same count.
    for (const qsizetype len : {qsizetype(65535), qsizetype(65536)}) {
        const Value v = Value::string(QString(len, QLatin1Char('a')));
        const QByteArray bytes = encodeAmf0(v);
        // The header is the marker plus a length of two or four bytes, which gives 65538 and 65541
        // bytes in all.
        ASSERT_EQ(bytes.size(), len + (len > 65535 ? 5 : 3));
        EXPECT_EQ(quint8(bytes.at(0)), len > 65535 ? 0x0C : 0x02);
        Value back;
        ASSERT_TRUE(decodeAmf0(bytes, back));
        EXPECT_EQ(back, v);
    }
}

TEST(AmfVectors, ArrayWithAssociativePartTravelsAsEcmaInAmf0) {
    // The dense element is written first under the key "0", the byte 30, and then k. The count of
    // 2 covers both.
    const Value v = Value::array({Value::string("a")}, {{"k", Value::boolean(true)}});
    EXPECT_EQ(encodeAmf0(v).toHex(' '),
              fromHex("08 00 00 00 02 00 01 30 02 00 01 61 00 01 6B 01 01 00 00 09").toHex(' '));
}

TEST(AmfVectors, EcmaCountIsOnlyAHint) {
    // Writers in the wild put other figures in the count; the end marker decides.
    Value v;
    // The count here is 0, yet two members follow, x and y, both null. A reader that trusted the
    // count would stop too early.
    ASSERT_TRUE(decodeAmf0(fromHex("08 00 00 00 00 00 01 78 05 00 01 79 05 00 00 09"), v));
    EXPECT_EQ(v.type(), Value::Type::EcmaArray);
    EXPECT_EQ(v.members().size(), 2);
}

TEST(AmfVectors, NanAndInfinitySurvive) {
    // NaN is not equal to itself as a double, so the comparisons below also require Value equality
    // to treat two NaNs as the same.
    for (const double d : {std::nan(""), double(INFINITY), -double(INFINITY), -0.0}) {
        Value back;
        ASSERT_TRUE(decodeAmf0(encodeAmf0(Value::number(d)), back));
        EXPECT_EQ(back, Value::number(d));
        // Plain comparison takes -0.0 and 0.0 as equal, so a lost sign would show only here.
        EXPECT_EQ(std::signbit(back.toNumber()), std::signbit(d));
        ASSERT_TRUE(decodeAmf3(encodeAmf3(Value::number(d)), back));
        EXPECT_EQ(back, Value::number(d));
    }
}
