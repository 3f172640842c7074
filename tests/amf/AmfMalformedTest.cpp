// Bad input: every case must fail with the offset and reason given, never crash or allocate
// what the input merely claims.

#include "amf/Amf0.h"
#include "amf/Amf3.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace brivo::amf;
using brivo::test::fromHex;

namespace {

// One input and its expected failure. The offset counts from the start of the whole input, even
// inside an AMF3 part behind the 0x11 switch: 11 06 03 fails at 2.
struct Bad {
    Encoding encoding;
    const char* hex;
    qsizetype offset;
    const char* reason; ///< a part of the reason
};

// Joins n copies of hex and a single tail. An empty hex yields just the tail, which suits
// containers that need no closing bytes.
QByteArray repeat(const char* hex, int n, const char* tail) {
    QByteArray r;
    for (int i = 0; i < n; ++i)
        r += fromHex(hex);
    return r + fromHex(tail);
}

} // namespace

TEST(AmfMalformed, EachGivesItsError) {
    // Lengths and counts are checked against the bytes left before the content is read: two AMF3
    // doubles need 16 bytes, so a count of 2 with 8 left fails. AMF3 headers keep flags in their
    // low bits, so 07 is a length of 3 and 7B gives 0x7B >> 4 = 7 sealed members. In the case with
    // 33, the first object passes with 3 members, but its third value, 0A 01 at offset 11, reuses
    // those traits with nothing left and is refused.
    const Bad cases[] = {
        {Encoding::Amf0, "", 0, "truncated"},
        {Encoding::Amf0, "00 3F F0", 1, "truncated"},
        {Encoding::Amf0, "01", 1, "truncated"},
        {Encoding::Amf0, "02 00 05 61 61", 0, "string length 5 exceeds the 2 bytes left"},
        {Encoding::Amf0, "0C FF FF FF FF 61", 0, "string length 4294967295 exceeds"},
        {Encoding::Amf0, "0F 00 00 01 00", 0, "XML document length 256 exceeds"},
        {Encoding::Amf0, "04", 0, "movie clip"},
        {Encoding::Amf0, "0E", 0, "record set"},
        {Encoding::Amf0, "09", 0, "object end marker outside an object"},
        {Encoding::Amf0, "12", 0, "unknown AMF0 marker 0x12"},
        {Encoding::Amf0, "FF", 0, "unknown AMF0 marker 0xff"},
        {Encoding::Amf0, "07 00 00", 0, "reference 0 out of range (0 objects so far)"},
        {Encoding::Amf0, "0A 00 00 00 02 03 00 00 09 07 00 02", 9, "reference 2 out of range"},
        // [o = {a: the array}, o]: o means another value outside the array.
        {Encoding::Amf0, "0A 00 00 00 02 03 00 01 61 07 00 00 00 00 09 07 00 01", 15,
         "reference 1 is to a value whose members refer to values around it"},
        {Encoding::Amf0, "0A FF FF FF FF 05", 0, "strict array count 4294967295 exceeds the 1 bytes left"},
        {Encoding::Amf0, "03 00 01 61", 4, "truncated"},
        {Encoding::Amf0, "03 00 01 61 05", 5, "truncated"},
        {Encoding::Amf0, "08 00 00 00 05 00 01 61 05", 9, "truncated"},
        {Encoding::Amf0, "10 00 09 61", 0, "class name length 9 exceeds"},
        {Encoding::Amf0, "0B 00 00 00 00 00 00 00 00 00", 9, "truncated"},
        {Encoding::Amf0, "05 05", 1, "1 bytes after the value"},
        {Encoding::Amf0, "11 06 03", 2, "string length 1 exceeds the 0 bytes left"},
        // AMF3
        {Encoding::Amf3, "", 0, "truncated"},
        {Encoding::Amf3, "06", 1, "truncated"},
        {Encoding::Amf3, "04 FF FF", 3, "truncated"},
        {Encoding::Amf3, "06 07 61", 1, "string length 3 exceeds the 1 bytes left"},
        {Encoding::Amf3, "06 02", 1, "string reference 1 out of range (0 strings so far)"},
        {Encoding::Amf3, "0A 05", 0, "traits reference 1 out of range (0 traits so far)"},
        {Encoding::Amf3, "0A 02", 0, "object reference 1 out of range (0 objects so far)"},
        {Encoding::Amf3, "09 05 01 0A 0B 01 03 61 09 00 01 0A 02", 11,
         "object reference 1 is to a value whose members refer to values around it"},
        {Encoding::Amf3, "0A 07 07 46 6F 6F", 0, "externalizable class \"Foo\" is not supported"},
        {Encoding::Amf3, "0D FF FF FF 7F 00", 0, "vector count 268435391 exceeds the 0 bytes left"},
        {Encoding::Amf3, "0F 05 00 00 00 00 00 00 00 00 00", 0, "vector count 2 exceeds the 8 bytes left"},
        {Encoding::Amf3, "10 05 00 01 01", 5, "truncated"},
        {Encoding::Amf3, "09 FF FF FF FF", 0, "array count 268435455 exceeds the 0 bytes left"},
        {Encoding::Amf3, "09 05 03 61 01", 5, "truncated"},
        {Encoding::Amf3, "11 05 00 01", 0, "dictionary count 2 exceeds the 1 bytes left"},
        {Encoding::Amf3, "0C 07 01", 0, "ByteArray length 3 exceeds the 1 bytes left"},
        {Encoding::Amf3, "07 05 61", 0, "XML length 2 exceeds"},
        {Encoding::Amf3, "08 01 00 00", 2, "truncated"},
        {Encoding::Amf3, "08 04", 0, "object reference 2 out of range"},
        {Encoding::Amf3, "0A 13 01 03", 3, "sealed member name length 1 exceeds the 0 bytes left"},
        {Encoding::Amf3, "0A 7B 01 01", 0, "sealed member count 7 exceeds the 1 bytes left"},
        {Encoding::Amf3, "09 05 01 0A 33 01 01 01 01 01 01 0A 01", 11,
         "sealed member count 3 exceeds the 0 bytes left"},
        {Encoding::Amf3, "12", 0, "unknown AMF3 marker 0x12"},
        {Encoding::Amf3, "01 01", 1, "1 bytes after the value"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(std::string(c.encoding == Encoding::Amf0 ? "AMF0 " : "AMF3 ") + c.hex);
        // Starts as a string so that the check for undefined below means something: a failed
        // decode has to reset the output, and leaving it alone or half filled would not pass.
        Value v = Value::string("untouched");
        DecodeError err;
        const QByteArray bytes = fromHex(c.hex);
        const bool ok =
            c.encoding == Encoding::Amf0 ? decodeAmf0(bytes, v, &err) : decodeAmf3(bytes, v, &err);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(v.isUndefined()) << "no partial value";
        EXPECT_EQ(err.offset, c.offset) << err.reason.toStdString();
        EXPECT_TRUE(err.reason.contains(QLatin1String(c.reason))) << err.reason.toStdString();
    }
}

TEST(AmfMalformed, NestingIsLimited) {
    // Each level holds one child, so n copies nest n deep. Containers with a count end by
    // themselves; those ended by a marker need close once for each level, or even the accepted
    // depth would fail as truncated.
    struct {
        Encoding encoding;
        const char* level;
        const char* leaf;
        const char* close; ///< per level, for objects closed by an end marker
    } cases[] = {
        {Encoding::Amf0, "0A 00 00 00 01", "05", ""},
        {Encoding::Amf0, "03 00 01 61", "05", "00 00 09"},
        {Encoding::Amf0, "08 00 00 00 01 00 01 61", "05", "00 00 09"},
        {Encoding::Amf3, "09 03 01", "01", ""},
        {Encoding::Amf3, "0A 0B 01 03 61", "01", "01"},
        {Encoding::Amf3, "10 03 00 01", "01", ""},
        {Encoding::Amf3, "11 03 00 01", "01", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Value v;
        DecodeError err;
        // The calls share v and err, so the reason checked last belongs to the input with 513
        // levels, which has to be decoded second.
        auto decode = [&](int levels) {
            const QByteArray b = repeat(c.level, levels, c.leaf) + repeat(c.close, levels, "");
            return c.encoding == Encoding::Amf0 ? decodeAmf0(b, v, &err) : decodeAmf3(b, v, &err);
        };
        // The limit is inclusive, and the null at the centre adds no level.
        EXPECT_TRUE(decode(512)) << err.reason.toStdString();
        EXPECT_FALSE(decode(513));
        EXPECT_TRUE(err.reason.contains(QLatin1String("nesting deeper than 512")))
            << err.reason.toStdString();
    }
    // A caller may ask for less.
    Amf3Reader r(repeat("09 03 01", 9, "01"), DecodeLimits{8});
    Value v;
    EXPECT_FALSE(r.read(v));
    // Each level takes 3 bytes, so the ninth array, the first beyond the limit of 8, starts at 8 *
    // 3 = 24.
    EXPECT_EQ(r.error().offset, 24);
}

// The first 05 reads as null and 04 is refused at offset 1. The last 05 would be valid alone, so a
// reader that stepped over the bad byte would succeed on the third call. The error also has to
// keep its first offset.
TEST(AmfMalformed, ReaderStaysFailed) {
    Amf0Reader r(fromHex("05 04 05"));
    Value v;
    ASSERT_TRUE(r.read(v));
    EXPECT_FALSE(r.read(v));
    EXPECT_FALSE(r.read(v));
    EXPECT_EQ(r.error().offset, 1);
}
