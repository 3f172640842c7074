// Who may publish and play which stream names, and the recording of video avatars.
#include "ChatServerFixture.h"
#include "flv/FlvReader.h"
#include "protocol/RemoteMethods.h"
#include "rtmp/NetConnection.h"
#include "rtmp/NetStream.h"

#include <QDir>
#include <QFile>

using namespace brivo::test;
using brivo::amf::Value;
namespace C = brivo::protocol::ChatClientService;

namespace {

// Drives a chat server through client-side RTMP streams and checks three things: which names a
// user may publish, who receives the frames, and what lands in the recorded avatar file. Tests log
// clients in through the fixture, then open a stream with publish, which hands back the server's
// status code and, on request, the stream for sending frames. Frames are synthetic, because only
// their first byte and size matter here. The recording tests restart the server before logging in,
// then close the stream and read the finished FLV back from the data folder.
const QString kFarA = QStringLiteral("6f1c9d2e-3b4a-4c5d-9e8f-0a1b2c3d4e5f");
const QString kFarB = QStringLiteral("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");

class MediaTest : public ChatServerFixture {
protected:
    /// Publishes name on c's connection; the first status code that answers it.
    QString publish(TestChatClient* c, const QString& name, brivo::rtmp::NetStream** out = nullptr) {
        // The stream is a child of the client object, so it outlives this call and the pointer
        // given through out stays usable while the client exists.
        auto* s = new brivo::rtmp::NetStream(c->connection(), c);
        QString code;
        // Connected before the publish request goes out, so the answer cannot slip by. Codes
        // outside the NetStream.Publish family are ignored.
        QObject::connect(s, &brivo::rtmp::NetStream::netStatus, s, [&code](const brivo::rtmp::NetStatus& st) {
            if (st.code.startsWith(QLatin1String("NetStream.Publish")))
                code = st.code;
        });
        s->publish(name);
        // If no answer comes in time the code stays empty, and a comparison with
        // NetStream.Publish.Start then fails.
        waitFor([&] { return !code.isEmpty(); });
        if (out)
            *out = s;
        return code;
    }
    // The assertion leaves only this helper, not the calling test. GoogleTest allows fatal
    // assertions only in functions returning void, hence the return type.
    void announce(TestChatClient* c, const QString& farId) {
        ASSERT_TRUE(c->call(C::TURN_ON_WEBCAM,
                            {c->tokenValue(), Value::number(c->roomId()), c->idValue(), Value::string(farId)})
                        .ok);
    }
    static QByteArray videoFrame(bool key) {
        // The body is filler, not a decodable picture. In the first byte the high nibble is the
        // frame type (1 key, 2 inter) and the low nibble is the codec.
        QByteArray b(64, 'Z');
        b[0] = static_cast<char>(key ? 0x12 : 0x22); // Sorenson H.263, key or inter frame
        return b;
    }
};

TEST_F(MediaTest, OnlyTheOwnerOfANameMayPublishIt) {
    TestChatClient* a = guestIn("Owner", lobby());
    TestChatClient* b = guestIn("Other", lobby());
    announce(a, kFarA);
    EXPECT_EQ(publish(a, "brivo-" + kFarA), "NetStream.Publish.Start");
    EXPECT_NE(publish(b, "brivo-" + kFarA), "NetStream.Publish.Start");
    // Adding his own user id behind somebody else's far id does not make the name his.
    EXPECT_NE(publish(b, "brivo-" + kFarA + "-" + QString::number(b->id())), "NetStream.Publish.Start");
    EXPECT_EQ(publish(b, "brivo-" + kFarB), "NetStream.Publish.Start"); // a fresh id of his own
    // What counts is the far id in front: it became b's with the publish above, so a's user id at
    // the end does no harm.
    EXPECT_EQ(publish(b, "brivo-" + kFarB + "-" + QString::number(a->id())), "NetStream.Publish.Start");
    // An avatar name belongs to the user whose id it ends with, here a. The recording tests
    // publish the same form under the user's own id and are accepted.
    EXPECT_NE(publish(b, "videoavatar" + QString::number(a->id())), "NetStream.Publish.Start");
    EXPECT_NE(publish(b, "anything"), "NetStream.Publish.Start");
    // Once b holds kFarB, a cannot announce it as his far id either.
    EXPECT_FALSE(
        a->call(C::SET_FAR_ID, {a->tokenValue(), Value::number(lobby()), a->idValue(), Value::string(kFarB)})
            .ok);

    // Connected but not logged in. Nobody else in this test uses the far id below, so the refusal
    // cannot come from a clash of owners.
    TestChatClient* anonymous = connectClient();
    EXPECT_NE(publish(anonymous, "brivo-" + QStringLiteral("0a0b0c0d-0e0f-4a1b-8c2d-3e4f5a6b7c8d")),
              "NetStream.Publish.Start");
}

TEST_F(MediaTest, MembersOfThePublishersRoomPlayHisStream) {
    TestChatClient* a = guestIn("Caster", lobby());
    TestChatClient* viewer = guestIn("Viewer", lobby());
    announce(a, kFarA);
    brivo::rtmp::NetStream* out = nullptr;
    ASSERT_EQ(publish(a, "brivo-" + kFarA, &out), "NetStream.Publish.Start");

    auto* in = new brivo::rtmp::NetStream(viewer->connection(), viewer);
    int frames = 0;
    QObject::connect(in, &brivo::rtmp::NetStream::videoReceived, in,
                     [&frames](quint32, const QByteArray&) { ++frames; });
    in->play("brivo-" + kFarA);
    ASSERT_TRUE(waitFor([&] { return in->streamId() != 0; }));
    // A frame sent before the server has handled the play request may miss the viewer, so sending
    // is repeated until one arrives: at most ten frames, 200 ms of waiting each.
    for (int i = 0; i < 10 && frames == 0; ++i) {
        out->sendVideo(static_cast<quint32>(i * 40), videoFrame(i == 0));
        waitFor([&] { return frames > 0; }, 200);
    }
    EXPECT_GT(frames, 0);

    // Neither a connection without a login nor a user outside the room gets anything.
    for (TestChatClient* outsider : {connectClient(), guest("Outside"), guestIn("Elsewhere", otherRoom())}) {
        auto* refused = new brivo::rtmp::NetStream(outsider->connection(), outsider);
        int outsiderFrames = 0;
        QString code;
        QObject::connect(refused, &brivo::rtmp::NetStream::netStatus, refused,
                         [&code](const brivo::rtmp::NetStatus& s) { code = s.code; });
        QObject::connect(refused, &brivo::rtmp::NetStream::videoReceived, refused,
                         [&](quint32, const QByteArray&) { ++outsiderFrames; });
        refused->play("brivo-" + kFarA);
        ASSERT_TRUE(waitFor([&] { return !code.isEmpty(); }));
        // The frame goes out after the refusal has arrived, and the outsider's round trip that
        // follows gives a wrongly relayed frame a chance to show up before the count is checked.
        out->sendVideo(1000, videoFrame(true));
        outsider->sync();
        EXPECT_EQ(outsiderFrames, 0);
        EXPECT_EQ(code, "NetStream.Play.Failed");
    }
}

TEST_F(MediaTest, VideoAvatarIsRecordedUpToItsLengthLimit) {
    server().store().options().set("videoAvatarMaxLen", "2", true);
    // The limit is read when the application starts.
    restartWith({});

    TestChatClient* u = guest("Recorder");
    brivo::rtmp::NetStream* out = nullptr;
    ASSERT_EQ(publish(u, "videoavatar" + QString::number(u->id()), &out), "NetStream.Publish.Start");
    // 31 frames, one per 100 ms from 0 to 3000, run a second past the limit of 2 s. Every tenth is
    // a key frame.
    for (int t = 0; t <= 3000; t += 100)
        out->sendVideo(static_cast<quint32>(t), videoFrame(t % 1000 == 0));
    u->sync();
    out->close();
    const QString path =
        QDir(m_dir.path()).filePath(QStringLiteral("videoavatar/videoavatar%1.flv").arg(u->id()));
    // Polled, because the server finishes the file on its own time after the stream is closed.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path); }));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    brivo::flv::FlvReader::File file;
    QString error;
    ASSERT_TRUE(brivo::flv::FlvReader::readAll(&f, file, &error)) << error.toStdString();
    ASSERT_GE(file.tags.size(), 2);
    EXPECT_EQ(file.tags.first().type, brivo::flv::TagType::ScriptData);
    quint32 last = 0;
    int video = 0;
    for (const auto& tag : file.tags)
        if (tag.type == brivo::flv::TagType::Video) {
            last = tag.timestamp;
            ++video;
        }
    EXPECT_EQ(video, 21); // 0 to 2000 ms
    EXPECT_EQ(last, 2000u);
}

// A publisher whose timestamps stand still still stops: at the byte cap, and at the length by the
// server's clock; the file being written is never in the served folder.
TEST_F(MediaTest, VideoAvatarWithFrozenTimestampsStopsAtItsBounds) {
    struct Case {
        const char* why;
        qint64 maxBytes;
        qint64 clockStepMs; // server time between frames
        int maxFrames;      // at most this many frames are kept
    };
    // Byte cap: 3 * 65536 = 196608 still fits in 200000, a fourth frame would make 262144. Server
    // clock: 100 << 20 is far more than forty frames need, so only time can end that recording.
    const Case cases[] = {
        {"byte cap", 200'000, 0, 3},          // 64 KiB frames
        {"server clock", 100 << 20, 2500, 5}, // 10 s allowed (plus one): frames at 0, 2.5, 5, 7.5, 10 s
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        brivo::server::ServerLimits limits;
        limits.videoAvatarMaxBytes = k.maxBytes;
        restartWith(limits);
        TestChatClient* u = guest("Frozen");
        const QString name = "videoavatar" + QString::number(u->id());
        brivo::rtmp::NetStream* out = nullptr;
        ASSERT_EQ(publish(u, name, &out), "NetStream.Publish.Start");
        QByteArray frame(64 << 10, 'F');
        frame[0] = 0x12;
        const QDir avatars(QDir(m_dir.path()).filePath("videoavatar"));
        for (int i = 0; i < 40; ++i) {
            // The timestamp stays at 0, so a length measured by timestamps alone would never grow.
            out->sendVideo(0, frame);
            // The round trip comes before the clock moves, so that the server handles frame i at i
            // * clockStepMs of its own time. Without it several frames could fall on one instant.
            u->sync();
            server().advanceClock(k.clockStepMs);
            EXPECT_FALSE(avatars.exists(name + ".flv.part"));
        }
        out->close();
        const QString path = avatars.filePath(name + ".flv");
        ASSERT_TRUE(waitFor([&] { return QFile::exists(path); }));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        brivo::flv::FlvReader::File file;
        QString error;
        ASSERT_TRUE(brivo::flv::FlvReader::readAll(&f, file, &error)) << error.toStdString();
        int video = 0;
        for (const auto& tag : file.tags)
            video += tag.type == brivo::flv::TagType::Video;
        EXPECT_GE(video, 1);
        EXPECT_LE(video, k.maxFrames);
        // Forty frames are 2621440 bytes. For the clock case that is the smaller bound, and a file
        // holding all forty plus its headers would exceed it.
        EXPECT_LE(f.size(), qMin<qint64>(k.maxBytes, 40 * frame.size()));
    }
}

} // namespace
