/*
 * Checks the RTMP message codecs and the URL parser purely in memory, with no sockets or event
 * loop. Round trips encode a value, decode the result and compare the two, which shows that both
 * directions agree with each other. Hand-written hex payloads then pin the actual wire bytes,
 * since a matching mistake in encoder and decoder would survive a round trip. Truncated or
 * malformed payloads must make the decoders return false, while the aggregate splitter keeps the
 * sub-messages it could read whole. The tests share no state apart from two small builders for
 * values and messages.
 */
#include "rtmp/Command.h"
#include "rtmp/NetStatus.h"
#include "rtmp/RtmpUrl.h"
#include "rtmp/SharedObjectMessage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace brivo::rtmp;
using brivo::amf::Encoding;
using brivo::amf::Value;
using brivo::test::fromHex;

namespace {

// The accented letter makes the UTF-8 form of the name longer than its character count (5 bytes
// for 4 characters), so a codec that writes the wrong one of the two as the length fails the
// comparison.
Value sampleObject() {
    return Value::object({{QStringLiteral("name"), Value::string(QStringLiteral("caf\u00e9"))},
                          {QStringLiteral("id"), Value::number(42)},
                          {QStringLiteral("ok"), Value::boolean(true)},
                          {QStringLiteral("when"), Value::dateMs(1700000000000.0)}});
}

// Wraps raw payload bytes so that a decoder can be fed input that the encoder would not produce.
// Stream id and timestamp keep their defaults; a test that depends on them sets them afterwards.
Message asType(quint8 type, const QByteArray& payload) {
    Message m;
    m.typeId = type;
    m.payload = payload;
    return m;
}

} // namespace

TEST(CommandCodec, RoundTripsInBothEncodings) {
    Command c;
    c.name = QStringLiteral("ChatRoomService.sendMessage");
    c.transactionId = 7;
    // AMF0 and AMF3 both let a repeated object be written as a reference to the first one.
    // Whichever form is on the wire, both array elements must decode to the full object.
    const Value shared = sampleObject(); // the same body twice in one message
    // 70000 characters exceed the 65535 that the 16-bit length of an ordinary AMF0 string can
    // hold, so this argument needs the long string form.
    c.args = {Value::array({Value::string(QStringLiteral("token")), Value::number(3), shared, shared}),
              Value::null(), Value::string(QString(70000, QLatin1Char('x')))};
    for (const Encoding enc : {Encoding::Amf0, Encoding::Amf3}) {
        SCOPED_TRACE(int(enc));
        const Message m = CommandCodec::encode(c, enc, 5);
        EXPECT_EQ(m.typeId, enc == Encoding::Amf0 ? MessageType::CommandAmf0 : MessageType::CommandAmf3);
        EXPECT_EQ(m.streamId, 5u);
        Command back;
        QString error;
        ASSERT_TRUE(CommandCodec::decode(m, back, &error)) << error.toStdString();
        EXPECT_EQ(back.name, c.name);
        EXPECT_EQ(back.transactionId, 7);
        EXPECT_TRUE(back.commandObject.isNull());
        // This has to be an ASSERT: the loop below indexes the decoded list by the original's size
        // and would run past its end if arguments were lost.
        ASSERT_EQ(back.args.size(), c.args.size());
        for (qsizetype i = 0; i < c.args.size(); ++i)
            EXPECT_TRUE(back.args[i] == c.args[i]) << i;
    }
}

// Type 17 keeps scalars readable by peers without AMF3 and switches only complex values.
TEST(CommandCodec, Amf3CommandsSwitchOnlyComplexValues) {
    Command publish;
    publish.name = QStringLiteral("publish");
    publish.args = {Value::string(QStringLiteral("cam")), Value::string(QStringLiteral("live"))};
    // Read in order: leading 00, string "publish", number 0 (the transaction id was left unset),
    // null for the command object, then two AMF0 strings. No 11 marker appears because there is no
    // complex argument.
    EXPECT_EQ(CommandCodec::encode(publish, Encoding::Amf3, 1).payload.toHex(' '),
              fromHex("00 02 0007 7075626C697368 00 0000000000000000 05 02 0003 63616D 02 0004 6C697665")
                  .toHex(' '));
    Command call;
    call.name = QStringLiteral("m");
    call.transactionId = 2;
    call.args = {Value::array({Value::string(QStringLiteral("x"))})};
    // The array argument brings in the switch marker 11, and AMF3 follows: 09 is an array, 03 its
    // length (1 << 1 | 1, one element), 01 the empty key that ends the named part, 06 a string, 03
    // its length (again 1) and 78 the letter x.
    EXPECT_EQ(CommandCodec::encode(call, Encoding::Amf3).payload.toHex(' '),
              fromHex("00 02 0001 6D 00 4000000000000000 05 11 09 03 01 06 03 78").toHex(' '));
}

// Forms other servers send: AVM+-switched values inside type 20, and type 17 with AMF0 names.
TEST(CommandCodec, ReadsForeignForms) {
    struct Case {
        const char* name;
        Message message;
        QString command;
        double txn;
        QList<Value> args;
    };
    // AMF3 string lengths are shifted left with the low bit set, so 0F announces the 7 bytes of
    // "_result" and 05 the 2 bytes of "hi". In the first case the transaction id is an AMF3
    // integer (04 02) and the command object an AMF3 null (01); they must come out just like their
    // AMF0 counterparts.
    const QList<Case> cases = {
        {"AVM+ values in type 20",
         asType(20, fromHex("11 06 0F 5F726573756C74 11 04 02 11 01 11 06 05 6869")),
         QStringLiteral("_result"),
         2,
         {Value::string(QStringLiteral("hi"))}},
        {"type 17 with leading byte",
         asType(17, fromHex("00 02 0004 63616C6C 00 4008000000000000 05 11 06 05 6869")),
         QStringLiteral("call"),
         3,
         {Value::string(QStringLiteral("hi"))}},
        {"type 20 without arguments",
         asType(20, fromHex("02 0004 70696E67 00 0000000000000000 05")),
         QStringLiteral("ping"),
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Command out;
        QString error;
        ASSERT_TRUE(CommandCodec::decode(c.message, out, &error)) << error.toStdString();
        EXPECT_EQ(out.name, c.command);
        EXPECT_EQ(out.transactionId, c.txn);
        EXPECT_TRUE(out.commandObject.isNull());
        ASSERT_EQ(out.args.size(), c.args.size());
        for (qsizetype i = 0; i < c.args.size(); ++i)
            EXPECT_TRUE(out.args[i] == c.args[i]);
    }
    // In turn: no bytes at all, a number where the command name belongs, and a name that announces
    // 16 bytes but has only 2.
    for (const QByteArray& bad : {fromHex(""), fromHex("00 4008000000000000"), fromHex("02 0010 6162")}) {
        Command out;
        EXPECT_FALSE(CommandCodec::decode(asType(20, bad), out)) << bad.toHex().constData();
    }
    // An empty type 17 message lacks even the leading byte, so the step that skips that byte must
    // cope with a payload of size zero.
    Command out;
    EXPECT_FALSE(CommandCodec::decode(asType(17, {}), out));
}

// The message type follows the encoding, but the values stay AMF0 in both. For either type
// dataBody must therefore begin directly with the string marker 02 and the length 000A, the 10
// characters of "onMetaData".
TEST(CommandCodec, DataMessagesKeepAnAmf0Body) {
    const QList<Value> values{Value::string(QStringLiteral("onMetaData")),
                              Value::ecmaArray({{QStringLiteral("width"), Value::number(320)}})};
    for (const Encoding enc : {Encoding::Amf0, Encoding::Amf3}) {
        const Message m = CommandCodec::encodeData(values, enc, 1, 40);
        EXPECT_EQ(m.typeId, enc == Encoding::Amf0 ? MessageType::DataAmf0 : MessageType::DataAmf3);
        QList<Value> back;
        ASSERT_TRUE(CommandCodec::decodeData(m, back));
        ASSERT_EQ(back.size(), 2);
        EXPECT_EQ(back[0].toString(), QStringLiteral("onMetaData"));
        EXPECT_EQ(back[1].member(QStringLiteral("width")).toNumber(), 320);
        EXPECT_TRUE(CommandCodec::dataBody(m).startsWith(fromHex("02 000A")));
    }
}

// Peers place the information object in different positions, so the search looks at the command
// object as well as the arguments and recognises its target by the "code" member. Properties such
// as fmsVer carry no code and must not be mistaken for it.
TEST(NetStatus, FindsTheInfoObjectByItsCode) {
    const Value info = Value::object(
        {{QStringLiteral("level"), Value::string(QStringLiteral("status"))},
         {QStringLiteral("code"), Value::string(QStringLiteral("NetConnection.Connect.Success"))}});
    const Value props =
        Value::object({{QStringLiteral("fmsVer"), Value::string(QStringLiteral("FMS/3,0,1,123"))}});
    const Value ecma = Value::ecmaArray(
        {{QStringLiteral("code"), Value::string(QStringLiteral("NetConnection.Connect.Success"))},
         {QStringLiteral("level"), Value::string(QStringLiteral("status"))}});
    EXPECT_TRUE(findInfoObject(props, {info}) == info);         // properties + information
    EXPECT_TRUE(findInfoObject(Value::null(), {ecma}) == ecma); // null + ECMA array
    EXPECT_TRUE(findInfoObject(info, {}) == info);              // the object in the command slot
    // With no code anywhere the result is undefined, which a caller can tell apart from a null
    // that a peer sent.
    EXPECT_TRUE(findInfoObject(props, {Value::number(1)}).isUndefined());
    const NetStatus s = NetStatus::fromInfo(ecma);
    EXPECT_EQ(s.code, QStringLiteral("NetConnection.Connect.Success"));
    EXPECT_EQ(s.level, QStringLiteral("status"));
}

TEST(SharedObjectCodec, RoundTripsEveryEventInBothEncodings) {
    SharedObjectMessage so;
    so.name = QStringLiteral("brivo");
    so.version = 9;
    so.persistent = true;
    // Builds an event from a key and a value only. Whatever is left out stays at its default,
    // which the comparison further down relies on to skip missing values.
    auto ev = [](quint8 type, const QString& key = {}, const Value& value = {}) {
        SharedObjectEvent e;
        e.type = type;
        e.key = key;
        e.value = value;
        return e;
    };
    // A send carries a method name and arguments instead of a key and a value, so it is filled in
    // separately.
    SharedObjectEvent send = ev(SoEvent::SendMessage);
    send.method = QStringLiteral("receiveEvent");
    send.args = {sampleObject(), Value::number(2)};
    so.events = {ev(SoEvent::Use),
                 ev(SoEvent::Release),
                 ev(SoEvent::RequestChange, QStringLiteral("k"), sampleObject()),
                 ev(SoEvent::Change, QStringLiteral("n"), Value::number(5)),
                 ev(SoEvent::Success, QStringLiteral("k")),
                 send,
                 ev(SoEvent::Status, QStringLiteral("SharedObject.NoWriteAccess"),
                    Value::string(QStringLiteral("error"))),
                 ev(SoEvent::Clear),
                 ev(SoEvent::Remove, QStringLiteral("k")),
                 ev(SoEvent::RequestRemove, QStringLiteral("n")),
                 ev(SoEvent::UseSuccess)};
    for (const Encoding enc : {Encoding::Amf0, Encoding::Amf3}) {
        SCOPED_TRACE(int(enc));
        const Message m = SharedObjectCodec::encode(so, enc);
        EXPECT_EQ(m.typeId,
                  enc == Encoding::Amf0 ? MessageType::SharedObjectAmf0 : MessageType::SharedObjectAmf3);
        SharedObjectMessage back;
        QString error;
        ASSERT_TRUE(SharedObjectCodec::decode(m, back, &error)) << error.toStdString();
        EXPECT_EQ(back.name, so.name);
        EXPECT_EQ(back.version, 9u);
        EXPECT_TRUE(back.persistent);
        ASSERT_EQ(back.events.size(), so.events.size());
        for (qsizetype i = 0; i < so.events.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(back.events[i].type, so.events[i].type);
            EXPECT_EQ(back.events[i].key, so.events[i].key);
            EXPECT_EQ(back.events[i].method, so.events[i].method);
            // Only events that were given a value are compared on it; for the others the decoded
            // value is left unchecked.
            if (!so.events[i].value.isUndefined()) {
                EXPECT_TRUE(back.events[i].value == so.events[i].value);
            }
            EXPECT_EQ(back.events[i].args.size(), so.events[i].args.size());
        }
    }
}

TEST(SharedObjectCodec, ReadsForeignFormsAndRefusesBrokenOnes) {
    // A persistent Use of "room", and a type-16 send of "chat" with an AMF3 string.
    SharedObjectMessage use;
    // After the name come three 4-byte fields: version 0, flags 2, which marks the object
    // persistent, and four zero bytes. Then follow event type 01 and an event length of 0, as a
    // Use has no body.
    ASSERT_TRUE(SharedObjectCodec::decode(
        asType(19, fromHex("0004 726F6F6D 00000000 00000002 00000000 01 00000000")), use));
    EXPECT_EQ(use.name, QStringLiteral("room"));
    EXPECT_TRUE(use.persistent);
    ASSERT_EQ(use.events.size(), 1);
    EXPECT_EQ(use.events[0].type, SoEvent::Use);

    SharedObjectMessage chat;
    // Type 16 puts one extra byte before the name. The event length 0C covers 7 bytes for the AMF0
    // string "chat" and 5 for the switched AMF3 string "hi".
    ASSERT_TRUE(SharedObjectCodec::decode(
        asType(16,
               fromHex(
                   "00 0004 726F6F6D 00000003 00000002 00000000 06 0000000C 02 0004 63686174 11 06 05 6869")),
        chat));
    ASSERT_EQ(chat.events.size(), 1);
    EXPECT_EQ(chat.events[0].method, QStringLiteral("chat"));
    ASSERT_EQ(chat.events[0].args.size(), 1);
    EXPECT_EQ(chat.events[0].args[0].toString(), QStringLiteral("hi"));

    // A Change carrying two pairs becomes two events.
    SharedObjectMessage pairs;
    // The event length 10 (16 bytes) spans both pairs: 12 bytes for x = 1 and 4 for y = null. The
    // decoder has to go on reading pairs until that length is used up.
    ASSERT_TRUE(SharedObjectCodec::decode(
        asType(
            19,
            fromHex("0001 61 00000001 00000000 00000000 04 00000010 0001 78 00 3FF0000000000000 0001 79 05")),
        pairs));
    ASSERT_EQ(pairs.events.size(), 2);
    EXPECT_EQ(pairs.events[1].key, QStringLiteral("y"));

    // Lengths are broken at different levels: the name, the fixed header, the event and the key
    // inside an event. In the last entry the event itself fits its 3 bytes, but its key announces
    // 5 characters and only 1 is there, so checking the outer length alone is not enough.
    const QList<QByteArray> broken = {
        fromHex("0004 726F"),                                              // short name
        fromHex("0001 61 00000000 00000000"),                              // short header
        fromHex("0001 61 00000000 00000000 00000000 04 000000FF 00"),      // event longer than the message
        fromHex("0001 61 00000000 00000000 00000000 04"),                  // cut event header
        fromHex("0001 61 00000000 00000000 00000000 06 00000002 0501"),    // send without a method name
        fromHex("0001 61 00000000 00000000 00000000 04 00000003 0005 61"), // key cut short
    };
    for (const QByteArray& b : broken) {
        SharedObjectMessage out;
        EXPECT_FALSE(SharedObjectCodec::decode(asType(19, b), out)) << b.toHex().constData();
    }
}

TEST(Aggregate, SplitsIntoSubMessagesWithShiftedTimes) {
    // Video at 1000 and audio at 1020 (high byte 0), then a cut third sub-message.
    Message agg = asType(22, fromHex("09 000002 0003E8 00 000000 1700 0000000D"
                                     "08 000001 0003FC 00 000000 AF 0000000C"
                                     "09 000010 000400 00 000000 12"));
    agg.streamId = 3;
    // The first sub-message's own time, 1000, is mapped onto this value and the rest keep their
    // distance from it: the shift is 4000, so audio at 1020 comes out at 5020.
    agg.timestamp = 5000;
    const QList<Message> subs = splitAggregate(agg);
    // The third sub-message announces 16 bytes and has 1, so it is left out without losing the two
    // before it.
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(subs[0].typeId, MessageType::Video);
    EXPECT_EQ(subs[0].timestamp, 5000u);
    // The stream id is taken from the aggregate; the sub-message headers carry 0.
    EXPECT_EQ(subs[0].streamId, 3u);
    EXPECT_EQ(subs[0].payload, fromHex("1700"));
    EXPECT_EQ(subs[1].typeId, MessageType::Audio);
    EXPECT_EQ(subs[1].timestamp, 5020u);
    EXPECT_EQ(subs[1].payload, fromHex("AF"));
    // Hex 16 is type 22, an aggregate nested in an aggregate, here with an empty body. It yields
    // no sub-messages.
    EXPECT_TRUE(splitAggregate(asType(22, fromHex("16 000000 000000 00 000000 0000000B"))).isEmpty());
}

TEST(RtmpUrl, ParsesAddresses) {
    struct Case {
        const char* url;
        bool valid;
        const char* host;
        quint16 port;
        const char* app;
        const char* tcUrl;
    };
    // The default port depends on the scheme, 1935 for rtmp and 443 for rtmps, and tcUrl leaves
    // out only that default: 1935 vanishes from an rtmp address but stays in an rtmps one. A query
    // stays in app but not in tcUrl, and IPv6 brackets are stripped from host and put back in
    // tcUrl. Port 99999 must be refused, since forced into 16 bits it would become 34463.
    const Case cases[] = {
        {"rtmp://chat.example.com/brivo", true, "chat.example.com", 1935, "brivo",
         "rtmp://chat.example.com/brivo"},
        {"rtmp://127.0.0.1:19350/brivo/room1", true, "127.0.0.1", 19350, "brivo/room1",
         "rtmp://127.0.0.1:19350/brivo/room1"},
        {"rtmp://h:1935/app/", true, "h", 1935, "app", "rtmp://h/app"},
        {"rtmp://h/app?x=1", true, "h", 1935, "app?x=1", "rtmp://h/app"},
        {"rtmp://[::1]:1940/app", true, "::1", 1940, "app", "rtmp://[::1]:1940/app"},
        {"rtmps://h/brivo", true, "h", 443, "brivo", "rtmps://h/brivo"},
        {"RTMPS://h:1936/brivo", true, "h", 1936, "brivo", "rtmps://h:1936/brivo"},
        {"rtmps://h:1935/brivo", true, "h", 1935, "brivo", "rtmps://h:1935/brivo"},
        {"rtmp://h", false, "", 0, "", ""},
        {"http://h/app", false, "", 0, "", ""},
        {"rtmp://h:99999/app", false, "", 0, "", ""},
        {"not a url", false, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const RtmpUrl u = RtmpUrl::parse(QString::fromLatin1(c.url));
        EXPECT_EQ(u.valid, c.valid);
        // For refused addresses only the flag is checked; the remaining columns of those rows are
        // fillers.
        if (!c.valid)
            continue;
        EXPECT_EQ(u.host, QLatin1String(c.host));
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(u.app, QLatin1String(c.app));
        EXPECT_EQ(u.tcUrl(), QLatin1String(c.tcUrl));
    }
    // parse keeps a path such as brivo/room1 whole as the app, whereas parseWithStream splits off
    // the stream name. A path with a single part leaves no stream name, so it is invalid here
    // although parse accepts that shape.
    const RtmpUrl s = RtmpUrl::parseWithStream(QStringLiteral("rtmp://h:1940/live/cam1"));
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.app, QStringLiteral("live"));
    EXPECT_EQ(s.playPath, QStringLiteral("cam1"));
    EXPECT_FALSE(RtmpUrl::parseWithStream(QStringLiteral("rtmp://h/live")).valid);
}
