// The brivo-rtmp tool's own pieces: JSON <-> AMF, what it records, which names become files.
#include "JsonAmf.h"
#include "MediaData.h"

#include "amf/Amf0.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::tools;

TEST(ToolJson, ArgumentsBecomeAmfValues) {
    QJsonValue json;
    QString error;
    ASSERT_TRUE(parseJson(R"([null, true, 7, -3.5, 1e12, "s", [1, 2], {"k": {"n": 1}}])", json, &error))
        << error.toStdString();
    const amf::Value v = jsonToAmf(json);
    ASSERT_EQ(v.type(), amf::Value::Type::Array);
    const amf::ValueList& l = v.list();
    ASSERT_EQ(l.size(), 8);
    EXPECT_TRUE(l[0].isNull());
    EXPECT_TRUE(l[1].toBool());
    EXPECT_EQ(l[2].type(), amf::Value::Type::Integer);
    EXPECT_EQ(l[3].type(), amf::Value::Type::Number);
    EXPECT_EQ(l[3].toNumber(), -3.5);
    EXPECT_EQ(l[4].type(), amf::Value::Type::Number) << "outside the 29-bit integer range";
    EXPECT_EQ(l[5].toString(), "s");
    EXPECT_EQ(l[6].size(), 2);
    EXPECT_EQ(l[7].member("k").member("n").toInteger(), 1);

    // A bare value is accepted; broken text is an error.
    ASSERT_TRUE(parseJson("\"only\"", json, &error));
    EXPECT_EQ(json.toString(), "only");
    EXPECT_FALSE(parseJson("[1,", json, &error));
    EXPECT_FALSE(parseJson("1 2", json, &error));
    EXPECT_FALSE(parseJson("", json, &error));
}

TEST(ToolJson, ResultsPrintAsJson) {
    struct Case {
        amf::Value value;
        const char* json;
    };
    const Case cases[] = {
        {amf::Value::undefined(), "null"},
        {amf::Value::number(std::nan("")), "null"},
        {amf::Value::integer(5), "5"},
        {amf::Value::string("a\"b"), R"("a\"b")"},
        {amf::Value::dateMs(0), R"("1970-01-01T00:00:00.000Z")"},
        {amf::Value::byteArray("\x01\x02"), R"("AQI=")"},
        {amf::Value::ecmaArray({{"a", amf::Value::boolean(true)}}), R"({"a":true})"},
        {amf::Value::array({amf::Value::integer(1)}), "[1]"},
        {amf::Value::array({amf::Value::integer(1)}, {{"x", amf::Value::null()}}), R"({"0":1,"x":null})"},
        {amf::Value::object({{"level", amf::Value::string("status")}}, "flex.Typed"),
         R"({"level":"status"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toJsonText(amfToJson(c.value)).toStdString(), c.json);
}

TEST(ToolRecording, KeepsOnlyMetadata) {
    auto body = [](const amf::ValueList& values) {
        amf::Amf0Writer w;
        for (const amf::Value& v : values)
            w.write(v);
        return w.take();
    };
    const amf::Value meta = amf::Value::ecmaArray({{"width", amf::Value::number(320)}});
    const QByteArray onMetaData = body({amf::Value::string("onMetaData"), meta});
    EXPECT_EQ(recordableData(onMetaData), onMetaData);
    EXPECT_EQ(
        recordableData(body({amf::Value::string("@setDataFrame"), amf::Value::string("onMetaData"), meta})),
        onMetaData);
    EXPECT_TRUE(
        recordableData(body({amf::Value::string("|RtmpSampleAccess"), amf::Value::boolean(true)})).isEmpty());
    EXPECT_TRUE(recordableData(body({amf::Value::string("@setDataFrame")})).isEmpty());
    EXPECT_TRUE(recordableData(QByteArray("\x02\xff\xff", 3)).isEmpty());
    EXPECT_TRUE(recordableData({}).isEmpty());
}

TEST(ToolRecording, OnlyPlainNamesBecomeFiles) {
    for (const char* ok : {"cam1", "videoavatar12", "a.b-c_d", "_x"})
        EXPECT_TRUE(isSafeFileName(ok)) << ok;
    for (const char* bad :
         {"", ".", "..", ".hidden", "../x", "a/b", "a\\b", "x?y=1", "a b", "\xc3\xa9", "-rf", "a\nb", "ab\n"})
        EXPECT_FALSE(isSafeFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(isSafeFileName(QString(128, 'a')));
    EXPECT_FALSE(isSafeFileName(QString(129, 'a')));
}
