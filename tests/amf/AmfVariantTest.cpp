/*
 * Checks the conversion between Value and QVariant in both directions, using tables of named
 * cases. Going out, the type of the variant counts as well as its content; coming in, the
 * resulting Value is compared with one built directly. The last test builds a deeply shared tree
 * and takes it through encoding, decoding, comparison and conversion, each of which has to do its
 * work once per shared body to finish at all.
 */
#include "amf/Amf0.h"
#include "amf/Amf3.h"
#include "amf/AmfValue.h"

#include "AmfPrint.h"
#include "AmfSamples.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

using namespace brivo::amf;

// Whole numbers take the smallest type that fits: 42 becomes an int, 1e12 a qint64, and 1e30 stays
// a double.
TEST(AmfVariant, ToVariantGivesTheClientsTree) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    const struct {
        const char* name;
        Value value;
        QVariant expected;
    } cases[] = {
        {"null", Value::null(), QVariant()},
        {"undefined", Value::undefined(), QVariant()},
        {"whole number", Value::number(42), QVariant(42)},
        {"negative whole", Value::number(-7), QVariant(-7)},
        {"large whole", Value::number(1e12), QVariant(qint64(1000000000000))},
        {"fraction", Value::number(0.5), QVariant(0.5)},
        {"beyond 64 bits", Value::number(1e30), QVariant(1e30)},
        {"integer", Value::integer(-3), QVariant(-3)},
        {"string", Value::string("x"), QVariant(QStringLiteral("x"))},
        {"date", Value::date(when, 120), QVariant(when)},
        {"xml", Value::xml("<a/>"), QVariant(QStringLiteral("<a/>"))},
        {"bytes", Value::byteArray("ab"), QVariant(QByteArray("ab"))},
        {"typed object", Value::object({{"k", Value::number(1)}}, "C"), QVariantMap{{"k", 1}}},
        {"ecma array", Value::ecmaArray({{"k", Value::boolean(true)}}), QVariantMap{{"k", true}}},
        {"array", Value::array({Value::number(1), Value::null()}), QVariantList{1, QVariant()}},
        {"mixed array", Value::array({Value::string("a")}, {{"k", Value::number(2)}}),
         QVariantMap{{"0", QStringLiteral("a")}, {"k", 2}}},
        {"vector uint", Value::vectorOfUInt({4294967295u}), QVariantList{qint64(4294967295)}},
        {"array collection",
         Value::externalizable("flex.messaging.io.ArrayCollection", Value::array({Value::string("a")})),
         QVariantList{QStringLiteral("a")}},
        {"dictionary", Value::dictionary({{Value::integer(3), Value::string("three")}}),
         QVariantMap{{"3", QStringLiteral("three")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant got = c.value.toVariant();
        EXPECT_EQ(got, c.expected) << got.typeName();
        // QVariant compares numbers across types, so an int 42 equals a double 42.0; only this
        // check catches the wrong type.
        EXPECT_EQ(got.metaType(), c.expected.metaType()) << got.typeName();
    }
    // QDateTime equality compares the instant, not the time spec, so UTC needs its own check.
    EXPECT_EQ(Value::date(when).toVariant().toDateTime().timeSpec(), Qt::UTC);
}

// Integers outside the signed 29-bit range, -2^28 to 2^28 - 1, turn into numbers: 1 << 29 does,
// while a qint64 of -5 stays an integer.
TEST(AmfVariant, FromVariantBuildsValues) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    const struct {
        const char* name;
        QVariant variant;
        Value expected;
    } cases[] = {
        {"invalid", QVariant(), Value::null()},
        {"bool", QVariant(true), Value::boolean(true)},
        {"int", QVariant(12), Value::integer(12)},
        {"int beyond 29 bits", QVariant(1 << 29), Value::number(1 << 29)},
        {"qint64", QVariant(qint64(-5)), Value::integer(-5)},
        {"large qint64", QVariant(qint64(1) << 40), Value::number(double(qint64(1) << 40))},
        {"double", QVariant(2.5), Value::number(2.5)},
        {"string", QVariant(QStringLiteral("s")), Value::string("s")},
        {"bytes", QVariant(QByteArray("b")), Value::byteArray("b")},
        {"date", QVariant(when), Value::date(when)},
        {"map", QVariantMap{{"a", 1}, {"b", QVariantList{true}}},
         Value::object({{"a", Value::integer(1)}, {"b", Value::array({Value::boolean(true)})}})},
        {"embedded value", QVariant::fromValue(Value::xml("<x/>")), Value::xml("<x/>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Value::fromVariant(c.variant), c.expected);
    }
}

TEST(AmfVariant, SharedBodiesDoNotExplode) {
    // 2^64 paths through 64 shared levels: converted once per body, not once per path.
    Value v = Value::array({Value::integer(1)});
    // Both elements are the same body, so each round adds one array but doubles the paths down to
    // the integer.
    for (int i = 0; i < 64; ++i)
        v = Value::array({v, v});
    const QByteArray wire = encodeAmf3(v);
    // A level costs about five bytes, 09 05 01 and a short reference, so 64 levels take some 320
    // bytes against the limit of 512.
    EXPECT_LT(wire.size(), 64 * 8) << "the writer sends references";
    Value back;
    ASSERT_TRUE(decodeAmf3(wire, back));
    EXPECT_EQ(back, v) << "compared once per pair of shared bodies";
    // The first element of back has 63 levels and v has 64, so that branch differs only at its
    // bottom.
    EXPECT_NE(back, Value::array({v, Value::array({v.at(0), Value::array({Value::integer(2)})})}));
    QVariant tree = back.toVariant();
    // Follows the second element, the one sent as a reference, down a single path to the innermost
    // array.
    for (int i = 0; i < 64; ++i)
        tree = tree.toList().at(1);
    EXPECT_EQ(tree, QVariant(QVariantList{1}));
}
