#include "amf/Amf0.h"
#include "amf/Amf3.h"

#include "AmfPrint.h"
#include "AmfSamples.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace brivo::amf;
using brivo::test::fromHex;
using namespace brivo::amf::samples;

TEST(AmfRoundTrip, EveryTypeBothEncodings) {
    for (const Case& c : everyType()) {
        SCOPED_TRACE(c.name);
        Value back;
        DecodeError err;
        ASSERT_TRUE(decodeAmf3(encodeAmf3(c.value), back, &err)) << err.reason.toStdString();
        // AMF3 has no ECMA array (an array with only named members) and no "unsupported" marker.
        EXPECT_EQ(back, c.viaAmf3.isUndefined() && c.value.type() != Value::Type::Unsupported ? c.value
                                                                                              : c.viaAmf3);
        ASSERT_TRUE(decodeAmf0(encodeAmf0(c.value), back, &err)) << err.reason.toStdString();
        if (c.name == std::string("object")) {
            // Integers travel as numbers in AMF0.
            EXPECT_EQ(back.member("id"), Value::number(1001));
            EXPECT_EQ(back.member("profile").member("age"), Value::number(41));
        } else {
            // AMF3-only kinds go through the AVM+ switch and keep their integers.
            EXPECT_EQ(back, c.viaAmf0.isUndefined() ? c.value : c.viaAmf0);
        }
    }
}

TEST(AmfRoundTrip, SharedBodiesBecomeReferencesAndComeBackShared) {
    const Value shared = Value::object({{"k", Value::string("v")}});
    const Value date = Value::dateMs(5);
    const Value bytes = Value::byteArray("ab");
    const Value v =
        Value::array({shared, shared, date, date, bytes, bytes, Value::object({{"k", Value::string("v")}})});
    for (const Encoding e : {Encoding::Amf0, Encoding::Amf3}) {
        SCOPED_TRACE(int(e));
        const QByteArray wire = e == Encoding::Amf0 ? encodeAmf0(v) : encodeAmf3(v);
        Value back;
        ASSERT_TRUE(e == Encoding::Amf0 ? decodeAmf0(wire, back) : decodeAmf3(wire, back));
        EXPECT_EQ(back, v);
        EXPECT_EQ(back.at(0).identity(), back.at(1).identity());
        EXPECT_NE(back.at(0).identity(), back.at(6).identity()) << "equal but not shared stays separate";
        if (e == Encoding::Amf3) {
            EXPECT_EQ(back.at(2).identity(), back.at(3).identity());
            EXPECT_EQ(back.at(4).identity(), back.at(5).identity());
        }
        EXPECT_EQ(e == Encoding::Amf0 ? encodeAmf0(back) : encodeAmf3(back), wire);
    }
}

TEST(AmfRoundTrip, TablesSpanTheWholeBuffer) {
    // AMF0: the second value refers to the first one's object.
    Amf0Reader r0(fromHex("03 00 01 61 05 00 00 09 07 00 00"));
    Value a, b;
    ASSERT_TRUE(r0.read(a));
    ASSERT_TRUE(r0.read(b));
    EXPECT_TRUE(r0.atEnd());
    EXPECT_EQ(a.identity(), b.identity());
    // AMF3 behind two switches shares one string table.
    Amf0Reader r1(fromHex("11 06 07 66 6F 6F 11 06 00"));
    ASSERT_TRUE(r1.read(a));
    ASSERT_TRUE(r1.read(b));
    EXPECT_EQ(b.toString(), "foo");
    // AMF3 reader, successive values.
    Amf3Reader r3(fromHex("0A 0B 01 03 78 04 01 01 0A 01 00 04 02 01 0A 00"));
    Value c;
    ASSERT_TRUE(r3.read(a));
    ASSERT_TRUE(r3.read(b));
    ASSERT_TRUE(r3.read(c));
    EXPECT_EQ(b.member("x"), Value::integer(2));
    EXPECT_EQ(c.identity(), a.identity());
}

TEST(AmfRoundTrip, WritersNeverConfuseFreedBodiesWithNewOnes) {
    // Temporaries freed between writes must not turn into references to earlier values.
    Amf0Writer w0;
    Amf3Writer w3;
    for (int i = 0; i < 200; ++i) {
        w0.write(Value::object({{"i", Value::integer(i)}}));
        w3.write(Value::array({Value::integer(i)}));
    }
    Amf0Reader r0(w0.data());
    Amf3Reader r3(w3.data());
    for (int i = 0; i < 200; ++i) {
        Value a, b;
        ASSERT_TRUE(r0.read(a));
        ASSERT_TRUE(r3.read(b));
        EXPECT_EQ(a.member("i").toInteger(), i);
        EXPECT_EQ(b.at(0).toInteger(), i);
    }
    EXPECT_TRUE(r0.atEnd());
    EXPECT_TRUE(r3.atEnd());
}

TEST(AmfRoundTrip, WritersNeverConfuseFreedNamesWithNewOnes) {
    // Lists of records that share their names, as decoded records do, each handed over and freed
    // before the next: a later value's names take the same addresses, and must still be written
    // as they are.
    Amf0Writer w;
    QList<QByteArray> written;
    for (int round = 0; round < 20; ++round) {
        const QString a = QStringLiteral("a%1").arg(round, 2, 10, QLatin1Char('0'));
        const QString b = QStringLiteral("b%1").arg(round, 2, 10, QLatin1Char('0'));
        ValueList records;
        for (int i = 0; i < 40; ++i)
            records.append(Value::object({{a, Value::integer(i)}, {b, Value::integer(round)}}));
        w.write(Value::array(records));
        written.append(w.take());
    }
    for (int round = 0; round < 20; ++round) {
        Value v;
        ASSERT_TRUE(decodeAmf0(written.at(round), v));
        ASSERT_EQ(v.size(), 40);
        const QString b = QStringLiteral("b%1").arg(round, 2, 10, QLatin1Char('0'));
        for (const Value& record : v.list())
            EXPECT_EQ(record.member(b).toInteger(), round) << qPrintable(b);
    }
}

TEST(AmfRoundTrip, SwitchedValuesShareTablesWithoutCrossReferences) {
    // The reader keeps one AMF3 context for the buffer, so indexes count the earlier values'
    // entries too; the writer still never refers back into an earlier value.
    Amf0Writer w;
    w.writeAvmPlus(Value::string("foo"));
    w.writeAvmPlus(Value::array({Value::string("bar"), Value::string("bar"), Value::string("foo")}));
    EXPECT_EQ(w.data().toHex(' '),
              fromHex("11 06 07 66 6F 6F  11 09 07 01 06 07 62 61 72 06 02 06 07 66 6F 6F").toHex(' '));
    Amf0Reader r(w.data());
    Value a, b;
    ASSERT_TRUE(r.read(a));
    ASSERT_TRUE(r.read(b));
    EXPECT_EQ(b, Value::array({Value::string("bar"), Value::string("bar"), Value::string("foo")}));
}

// Texts narrow to UTF-8 in runs of ASCII: whatever the run lengths around other characters, the
// bytes are the text's UTF-8 (a lone surrogate as U+FFFD) in both encodings.
TEST(AmfRoundTrip, TextsOfEveryRunLengthAreTheirUtf8) {
    const QString others[] = {QStringLiteral("\u00e9"), QStringLiteral("\u20ac"),
                              QString::fromUcs4(U"\U0001F600"), QString(QChar(0xD800))};
    for (const QString& other : others) {
        for (int before = 0; before <= 34; before += 3) {
            for (const int after : {0, 7, 8, 9, 16, 17}) {
                const QString text =
                    QString(before, QLatin1Char('a')) + other + QString(after, QLatin1Char('z'));
                SCOPED_TRACE(text.toStdString());
                const QString expected = QString(text).replace(QChar(0xD800), QChar(0xFFFD));
                for (const Encoding enc : {Encoding::Amf0, Encoding::Amf3}) {
                    Value back;
                    const Value v = Value::object({{text, Value::string(text)}});
                    ASSERT_TRUE(enc == Encoding::Amf0 ? decodeAmf0(encodeAmf0(v), back)
                                                      : decodeAmf3(encodeAmf3(v), back));
                    EXPECT_EQ(back.member(expected).toString(), expected);
                }
            }
        }
    }
}
