// Live streams through our server role between two of our clients, and the recording hook.
#include "rtmp/NetConnection.h"
#include "rtmp/NetStream.h"
#include "rtmp/RtmpServer.h"
#include "rtmp/ServerConnection.h"
#include "rtmp/StreamRelay.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace brivo::rtmp;
using brivo::amf::Encoding;
using brivo::amf::Value;
using brivo::test::fromHex;
using brivo::test::waitFor;

namespace {

// Runs a real RtmpServer in the test process and joins NetConnection clients to it over loopback,
// so media passes from one client's NetStream through the server to another's. Watched turns the
// stream's signals into two growing lists, status codes and media, and the tests wait on those
// lists before they compare them. The waits matter because publish, play and pause are requests
// whose effect shows only in a later status code. RecordingTap sees the same stream from the
// server side. The fixture takes the number of I/O threads as its parameter, so no test may rely
// on the order in which two different connections are read.
struct Received {
    quint8 type;
    quint32 ts;
    QByteArray payload;
};

/// A stream plus what it has seen.
struct Watched {
    // The signals are connected in the constructor, before a test can call play or publish, so the
    // first status code is not missed. Audio, video and data go into one list under their RTMP
    // message types (8, 9 and 18), which lets a test check the order across kinds. The handlers
    // hold a pointer to this object, so it has to stay where it was built.
    explicit Watched(NetConnection* nc)
        : stream(nc) {
        QObject::connect(&stream, &NetStream::netStatus, &stream,
                         [this](const NetStatus& s) { codes.append(s.code); });
        QObject::connect(&stream, &NetStream::audioReceived, &stream,
                         [this](quint32 ts, const QByteArray& p) {
                             media.append({8, ts, p});
                         });
        QObject::connect(&stream, &NetStream::videoReceived, &stream,
                         [this](quint32 ts, const QByteArray& p) {
                             media.append({9, ts, p});
                         });
        QObject::connect(&stream, &NetStream::dataReceived, &stream, [this](quint32 ts, const QByteArray& p) {
            media.append({18, ts, p});
        });
    }
    // Looks through the whole history, so a code that was seen once keeps answering true. Waiting
    // for a second occurrence of the same code needs a count instead.
    bool has(const char* code) const { return codes.contains(QLatin1String(code)); }
    NetStream stream;
    QStringList codes;
    QList<Received> media;
};

class RecordingTap : public StreamTap {
public:
    void onPublishStart(const QString& name) override { events.append(QStringLiteral("start ") + name); }
    // Keeps just the type of the message, in arrival order. Starts and stops go to the other list,
    // so their order relative to the media is not recorded.
    void onMedia(const QString& name, const Message& m) override {
        Q_UNUSED(name);
        types.append(m.typeId);
    }
    void onPublishStop(const QString& name) override { events.append(QStringLiteral("stop ") + name); }
    QStringList events;
    QList<quint8> types;
};

/// Each case runs with the sockets on the server's thread and on I/O threads of their own.
class Streams : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ServerConfig config;
        config.ioThreads = GetParam();
        server = std::make_unique<RtmpServer>(nullptr, config);
        // Port 0 lets the system pick a free port, which client() reads back from the server. A
        // failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
    }
    void TearDown() override {
        server.reset();
        // The condition never holds, so the wait runs out its short limit and gives the event loop
        // a turn after the server is gone.
        waitFor([] { return false; }, 1);
    }
    // Returns without waiting for the connection, so callers may issue play or publish while it is
    // still being set up. The caller owns the result and must declare it before any Watched built
    // on it, so that the stream is destroyed first.
    std::unique_ptr<NetConnection> client(Encoding enc = Encoding::Amf3) {
        auto nc = std::make_unique<NetConnection>();
        nc->setObjectEncoding(enc);
        nc->connectTo(QStringLiteral("rtmp://127.0.0.1:%1/brivo").arg(server->serverPort()));
        return nc;
    }
    std::unique_ptr<RtmpServer> server;
};

// The first byte tells the two frames apart: in 12 the high digit 1 marks a key frame, in 22 the
// high digit 2 an inter frame, and the low digit 2 is the codec in both.
const QByteArray keyFrame = fromHex("12 00 00 84 00 11 22 33"); // Sorenson key frame
const QByteArray interFrame = fromHex("22 00 00 84 00 44 55");  // Sorenson inter frame
const QByteArray speex = fromHex("B2 01 02 03 04");
// "@setDataFrame", "onMetaData", {width: 320}
const QByteArray setDataFrame = fromHex("02 000D 40736574446174614672616D65 02 000A 6F6E4D65746144617461 "
                                        "08 00000001 0005 7769647468 00 4074000000000000 000009");

} // namespace

// The publisher talks AMF0 and the player AMF3, so the relay is tested across two object
// encodings.
TEST_P(Streams, PublishAndPlayRelayBetweenTwoClients) {
    auto pubNc = client(Encoding::Amf0);
    auto playNc = client(Encoding::Amf3);
    Watched publisher(pubNc.get());
    Watched player(playNc.get());
    // The player asks before the publisher exists (requests held until the stream id arrives).
    player.stream.setBufferTime(0);
    player.stream.play(QStringLiteral("brivo-abc"));
    ASSERT_TRUE(waitFor([&] { return player.has("NetStream.Play.Start"); }));
    // Compares the whole list, so an extra code, such as a publish notice while nobody publishes,
    // fails here too.
    EXPECT_EQ(player.codes,
              (QStringList{QStringLiteral("NetStream.Play.Reset"), QStringLiteral("NetStream.Play.Start")}));

    publisher.stream.publish(QStringLiteral("brivo-abc"), QStringLiteral("live"));
    ASSERT_TRUE(waitFor([&] {
        return publisher.has("NetStream.Publish.Start") && player.has("NetStream.Play.PublishNotify");
    }));
    EXPECT_TRUE(server->streams()->isPublished(QStringLiteral("brivo-abc")));

    // A second publisher under the same name is refused.
    Watched rival(playNc.get());
    // The rival sits on the player's connection, not the publisher's, so the name has to be taken
    // across the whole server.
    rival.stream.publish(QStringLiteral("brivo-abc"));
    ASSERT_TRUE(waitFor([&] { return rival.has("NetStream.Publish.BadName"); }));

    publisher.stream.sendData(0, setDataFrame);
    publisher.stream.sendVideo(1000, keyFrame);
    publisher.stream.sendAudio(1020, speex);
    publisher.stream.sendVideo(1033, interFrame);
    ASSERT_TRUE(waitFor([&] { return player.media.size() == 4; }));
    EXPECT_EQ(player.media[0].type, 18);
    // The publisher's payload opens with "@setDataFrame", but the player's opens with the string
    // after it: the server removes the wrapper before relaying.
    EXPECT_TRUE(player.media[0].payload.startsWith(fromHex("02 000A 6F6E4D65746144617461"))); // "onMetaData"
    EXPECT_EQ(player.media[1].ts, 1000u);
    EXPECT_EQ(player.media[1].payload, keyFrame);
    EXPECT_EQ(player.media[2].type, 8);
    EXPECT_EQ(player.media[2].ts, 1020u);
    EXPECT_EQ(player.media[3].ts, 1033u);
    // Stream time is the latest timestamp in seconds: 1033 ms gives 1.033.
    EXPECT_DOUBLE_EQ(player.stream.time(), 1.033);

    // Pause stops the media and says so; resume says so too.
    player.stream.pause(true);
    ASSERT_TRUE(waitFor([&] { return player.has("NetStream.Pause.Notify"); }));
    publisher.stream.sendAudio(1040, speex);
    // The server has handled the frame once it has answered a call sent after it (the two peers'
    // sockets may be read on different threads).
    pubNc->call(QStringLiteral("sync"), {}, [](const Value&) {});
    // The reply's content is irrelevant, hence the empty handler; the count drops to 0 once the
    // call is answered.
    ASSERT_TRUE(waitFor([&] { return pubNc->pendingCallCount() == 0; }));
    player.stream.pause(false);
    ASSERT_TRUE(waitFor([&] { return player.has("NetStream.Unpause.Notify"); }));
    // Taken after the resume was confirmed, so the loop below looks for the 1040 frame being
    // queued during the pause and delivered late.
    const qsizetype before = player.media.size();
    publisher.stream.sendAudio(1060, speex);
    // last() must not be called on an empty list, so the size is tested first.
    ASSERT_TRUE(waitFor([&] { return !player.media.isEmpty() && player.media.last().ts == 1060; }));
    for (qsizetype i = before; i < player.media.size(); ++i)
        EXPECT_NE(player.media[i].ts, 1040u); // nothing sent while paused

    // The publisher leaves: the player is told.
    publisher.stream.close();
    ASSERT_TRUE(waitFor([&] { return player.has("NetStream.Play.UnpublishNotify"); }));
    EXPECT_FALSE(server->streams()->isPublished(QStringLiteral("brivo-abc")));
}

// A late player starts at the last key frame, its metadata stamped at that frame's time, and gets
// the pictures since then but none of the past sound.
TEST_P(Streams, LatePlayerStartsAtTheLastKeyFrameWithMetadata) {
    auto pubNc = client();
    Watched publisher(pubNc.get());
    publisher.stream.publish(QStringLiteral("cam"));
    ASSERT_TRUE(waitFor([&] { return publisher.has("NetStream.Publish.Start"); }));
    publisher.stream.sendData(0, setDataFrame);
    publisher.stream.sendVideo(0, keyFrame);
    publisher.stream.sendVideo(33, interFrame);
    publisher.stream.sendVideo(66, keyFrame);
    publisher.stream.sendAudio(80, speex);
    publisher.stream.sendVideo(99, interFrame);
    // Handled by the server once it has answered a call sent after them.
    pubNc->call(QStringLiteral("sync"), {}, [](const Value&) {});
    ASSERT_TRUE(waitFor([&] { return pubNc->pendingCallCount() == 0; }));

    auto playNc = client();
    Watched late(playNc.get());
    late.stream.play(QStringLiteral("cam"));
    ASSERT_TRUE(waitFor([&] { return late.media.size() >= 3; }));
    EXPECT_EQ(late.media[0].type, 18);
    EXPECT_EQ(late.media[0].ts, 66u) << "metadata at the key frame's time";
    EXPECT_EQ(late.media[1].ts, 66u); // starts at the last key frame, not with an inter frame
    EXPECT_EQ(late.media[1].payload, keyFrame);
    EXPECT_EQ(late.media[2].ts, 99u);
    // Live media follows, sound included.
    publisher.stream.sendAudio(120, speex);
    publisher.stream.sendVideo(132, interFrame);
    ASSERT_TRUE(waitFor([&] { return late.media.last().ts == 132; }));
    QList<quint32> sound;
    for (const auto& m : late.media)
        if (m.type == 8)
            sound << m.ts;
    EXPECT_EQ(sound, QList<quint32>{120u});
    EXPECT_DOUBLE_EQ(late.stream.time(), 0.132);
}

TEST_P(Streams, PublisherDisconnectEndsTheStreamAndTapSeesIt) {
    // Shared with the provider, so the test can still read the tap after the server has let go of
    // it.
    auto tap = std::make_shared<RecordingTap>();
    // Installed before the publish request, and it chooses by name: a name starting with
    // "videoavatar" gets the tap, others get a null pointer.
    server->streams()->setTapProvider(
        [tap](ServerConnection*, const QString& name) -> std::shared_ptr<StreamTap> {
            return name.startsWith(QLatin1String("videoavatar")) ? tap : nullptr;
        });
    auto pubNc = client();
    auto playNc = client();
    Watched publisher(pubNc.get());
    Watched player(playNc.get());
    publisher.stream.publish(QStringLiteral("videoavatar7"));
    player.stream.play(QStringLiteral("videoavatar7"));
    ASSERT_TRUE(waitFor(
        [&] { return publisher.has("NetStream.Publish.Start") && player.has("NetStream.Play.Start"); }));
    publisher.stream.sendData(0, setDataFrame);
    publisher.stream.sendVideo(0, keyFrame);
    publisher.stream.sendAudio(10, speex);
    // All three messages must have reached the tap before the connection is closed, or the close
    // could overtake them.
    ASSERT_TRUE(waitFor([&] { return tap->types.size() == 3; }));
    EXPECT_EQ(tap->types, (QList<quint8>{18, 9, 8}));
    // Closes the connection without closing the stream first, so the server has to end the
    // publication by itself.
    pubNc->close();
    ASSERT_TRUE(waitFor([&] { return player.has("NetStream.Play.UnpublishNotify"); }));
    // Checked without a wait of its own: by the time the player hears of the end, the tap must
    // already have had its stop.
    EXPECT_EQ(tap->events,
              (QStringList{QStringLiteral("start videoavatar7"), QStringLiteral("stop videoavatar7")}));
    // Closing the player's stream leaves nothing behind on the server.
    player.stream.close();
    ASSERT_TRUE(waitFor([&] { return server->streams()->playerCount(QStringLiteral("videoavatar7")) == 0; }));
}

TEST_P(Streams, PlayerCanRefuseVideoAndResumesAtAKeyFrame) {
    auto pubNc = client();
    auto playNc = client();
    Watched publisher(pubNc.get());
    Watched player(playNc.get());
    publisher.stream.publish(QStringLiteral("cam"));
    player.stream.play(QStringLiteral("cam"));
    ASSERT_TRUE(waitFor(
        [&] { return publisher.has("NetStream.Publish.Start") && player.has("NetStream.Play.Start"); }));
    // A call on the same connection answers only after the server has handled what came before.
    int answers = 0;
    // Connected after both streams have started, so the status sent when the connection came up is
    // not counted as an answer.
    QObject::connect(playNc.get(), &NetConnection::netStatus, playNc.get(),
                     [&](const NetStatus&) { ++answers; });
    // The call passes no handler, so its reply is noticed as a status on the connection. The count
    // is taken before each call, so an earlier answer cannot satisfy a later barrier.
    const auto barrier = [&] {
        const int before = answers;
        playNc->call(QStringLiteral("barrier"), {});
        return waitFor([&] { return answers > before; });
    };
    player.stream.receiveVideo(false);
    player.stream.receiveAudio(true);
    ASSERT_TRUE(barrier());
    publisher.stream.sendAudio(1, speex);
    ASSERT_TRUE(waitFor([&] { return player.media.size() == 1; }));
    // Video goes out before audio on one connection, so when the audio at 20 arrives as the second
    // item, the video at 10 was withheld and is not merely late.
    publisher.stream.sendVideo(10, keyFrame);
    publisher.stream.sendAudio(20, speex);
    ASSERT_TRUE(waitFor([&] { return player.media.size() == 2; }));
    EXPECT_EQ(player.media[1].type, 8);
    player.stream.receiveVideo(true);
    ASSERT_TRUE(barrier());
    publisher.stream.sendVideo(30, interFrame); // held back: the player needs a key frame first
    publisher.stream.sendVideo(40, keyFrame);
    ASSERT_TRUE(waitFor([&] { return player.media.last().ts == 40; }));
    // The three are the audio at 1 and 20 and the key frame at 40; the inter frame at 30 would
    // have made it four.
    EXPECT_EQ(player.media.size(), 3);
    EXPECT_EQ(player.media.last().payload, keyFrame);
}

// Every case runs twice, with 0 and with 2 I/O threads.
INSTANTIATE_TEST_SUITE_P(IoThreads, Streams, ::testing::Values(0, 2));

// Threads started by load: the first connections stay on the server's thread and each further two
// start an I/O thread; a stream relays from either kind to both kinds alike.
TEST(StreamsByLoad, ThreadsStartAsConnectionsComeAndStreamsCrossThem) {
    ServerConfig config;
    config.ioThreads = 2;
    config.connectionsPerIoThread = 2;
    RtmpServer server(nullptr, config);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    std::vector<std::unique_ptr<NetConnection>> ncs;
    const int threadsAfter[] = {0, 0, 1, 1, 2, 2, 2};
    for (int expected : threadsAfter) {
        ncs.push_back(std::make_unique<NetConnection>());
        ncs.back()->connectTo(QStringLiteral("rtmp://127.0.0.1:%1/brivo").arg(server.serverPort()));
        ASSERT_TRUE(waitFor([&] { return ncs.back()->isConnected(); }));
        EXPECT_EQ(server.ioThreadCount(), expected) << "after " << ncs.size() << " connections";
    }
    // The first connection's socket is on the server's thread, the last one's on an I/O thread.
    for (size_t from : {size_t(0), ncs.size() - 1}) {
        SCOPED_TRACE(from);
        const QString name = QStringLiteral("cam%1").arg(from);
        Watched publisher(ncs[from].get());
        publisher.stream.publish(name);
        ASSERT_TRUE(waitFor([&] { return publisher.has("NetStream.Publish.Start"); }));
        std::vector<std::unique_ptr<Watched>> players;
        for (size_t i = 0; i < ncs.size(); ++i)
            if (i != from) {
                players.push_back(std::make_unique<Watched>(ncs[i].get()));
                players.back()->stream.play(name);
            }
        ASSERT_TRUE(waitFor([&] {
            return std::all_of(players.begin(), players.end(),
                               [](const auto& p) { return p->has("NetStream.Play.Start"); });
        }));
        publisher.stream.sendVideo(0, keyFrame);
        publisher.stream.sendAudio(10, speex);
        publisher.stream.sendVideo(33, interFrame);
        ASSERT_TRUE(waitFor([&] {
            return std::all_of(players.begin(), players.end(),
                               [](const auto& p) { return p->media.size() >= 3; });
        }));
        for (const auto& p : players) {
            ASSERT_EQ(p->media.size(), 3);
            EXPECT_EQ(p->media[0].payload, keyFrame);
            EXPECT_EQ(p->media[1].payload, speex);
            EXPECT_EQ(p->media[2].ts, 33u);
        }
        publisher.stream.close();
        ASSERT_TRUE(waitFor([&] { return !server.streams()->isPublished(name); }));
    }
}
