// The brivo-rtmp tool's own pieces: JSON <-> AMF, what it records, which names become files.
#include "JsonAmf.h"
#include "MediaData.h"

#include "amf/Amf0.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::tools;

// One array carries every form the parser must tell apart, so the position in args shows which
// form went wrong.
TEST(ToolJson, ArgumentsFromCommandLineJson) {
    amf::ValueList args;
    QString error;
    ASSERT_TRUE(parseArguments(
        R"([null, true, 7, -3.5, "s", [1, 2], {"k": {"n": 1}, "a": 0}, {"$date": 0.0}])", args, &error))
        << error.toStdString();
    ASSERT_EQ(args.size(), 8);
    EXPECT_TRUE(args[0].isNull());
    EXPECT_TRUE(args[1].toBool());
    // The type follows the way the number is written: 7 becomes an integer and -3.5 a
    // floating-point number.
    EXPECT_EQ(args[2].type(), amf::Value::Type::Integer);
    EXPECT_EQ(args[3].type(), amf::Value::Type::Number);
    EXPECT_EQ(args[4].toString(), "s");
    EXPECT_EQ(args[5].size(), 2);
    ASSERT_EQ(args[6].members().size(), 2);
    EXPECT_EQ(args[6].members()[0].first, "k") << "member order is kept";
    EXPECT_EQ(args[6].member("k").member("n").toInteger(), 1);
    // An object with the "$date" key becomes a date value instead of an ordinary object.
    EXPECT_EQ(args[7].type(), amf::Value::Type::Date);

    // A value that is not an array is the one argument; an array argument needs its own array.
    ASSERT_TRUE(parseArguments("\"only\"", args, &error));
    ASSERT_EQ(args.size(), 1);
    EXPECT_EQ(args[0].toString(), "only");
    // The outer brackets are the argument list, so this is one argument with two elements, while
    // "[1, 2]" would be two arguments.
    ASSERT_TRUE(parseArguments("[[1, 2]]", args, &error));
    ASSERT_EQ(args.size(), 1);
    EXPECT_EQ(args[0].size(), 2);

    // An unclosed array, two values in a row, empty text and a key without a value.
    for (const char* bad : {"[1,", "1 2", "", "{\"a\"}"}) {
        EXPECT_FALSE(parseArguments(bad, args, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ToolJson, ResultsPrintCompact) {
    struct Case {
        amf::Value value;
        const char* json;
    };
    // Types stay visible in the text: the integer 5 prints as 5, the floating-point 5 as 5.0, and
    // undefined gets a wrapper object because JSON has no such value.
    const Case cases[] = {
        {amf::Value::undefined(), R"({"$undefined":true})"},
        {amf::Value::integer(5), "5"},
        {amf::Value::number(5), "5.0"},
        {amf::Value::string("a\"b"), R"("a\"b")"},
        {amf::Value::object({{"z", amf::Value::null()}, {"a", amf::Value::boolean(true)}}),
         R"({"z":null,"a":true})"},
        {amf::Value::array({amf::Value::integer(1)}), "[1]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonText(c.value).toStdString(), c.json);
}

TEST(ToolRecording, KeepsOnlyMetadata) {
    // Encodes the values one after another as AMF0, as they stand in the body of a data message.
    auto body = [](const amf::ValueList& values) {
        amf::Amf0Writer w;
        for (const amf::Value& v : values)
            w.write(v);
        return w.take();
    };
    const amf::Value meta = amf::Value::ecmaArray({{"width", amf::Value::number(320)}});
    const QByteArray onMetaData = body({amf::Value::string("onMetaData"), meta});
    EXPECT_EQ(recordableData(onMetaData), onMetaData);
    // The leading "@setDataFrame" is dropped, and what remains must equal the plain onMetaData
    // body byte for byte.
    EXPECT_EQ(
        recordableData(body({amf::Value::string("@setDataFrame"), amf::Value::string("onMetaData"), meta})),
        onMetaData);
    EXPECT_TRUE(
        recordableData(body({amf::Value::string("|RtmpSampleAccess"), amf::Value::boolean(true)})).isEmpty());
    EXPECT_TRUE(recordableData(body({amf::Value::string("@setDataFrame")})).isEmpty());
    // A string that announces more bytes than follow must give an empty result.
    EXPECT_TRUE(recordableData(QByteArray("\x02\xff\xff", 3)).isEmpty());
    EXPECT_TRUE(recordableData({}).isEmpty());
}

TEST(ToolRecording, OnlyPlainNamesBecomeFiles) {
    for (const char* ok : {"cam1", "videoavatar12", "a.b-c_d", "_x"})
        EXPECT_TRUE(isSafeFileName(ok)) << ok;
    // Covers folder changes, hidden files, a leading dash that a command could take for an option,
    // and non-ASCII text. "ab\n" is there because a pattern ending in $ would accept a final line
    // break.
    for (const char* bad :
         {"", ".", "..", ".hidden", "../x", "a/b", "a\\b", "x?y=1", "a b", "\xc3\xa9", "-rf", "a\nb", "ab\n"})
        EXPECT_FALSE(isSafeFileName(QString::fromUtf8(bad))) << bad;
    // 128 characters is the longest name accepted.
    EXPECT_TRUE(isSafeFileName(QString(128, 'a')));
    EXPECT_FALSE(isSafeFileName(QString(129, 'a')));
}
