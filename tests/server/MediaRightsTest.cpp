// Who may see and hear whom: the play rule at play start and after every change, sanctions and
// rights reaching the media, media connections bound to their session.
#include "ChatServerFixture.h"
#include "protocol/RemoteMethods.h"
#include "protocol/ServerEventTypes.h"
#include "rtmp/NetConnection.h"
#include "rtmp/NetStream.h"
#include "server/storage/DemoSeeder.h"

#include <functional>

using namespace brivo::test;
using brivo::amf::Value;
using brivo::rtmp::NetStatus;
using brivo::rtmp::NetStream;
namespace C = brivo::protocol::ChatClientService;
namespace R = brivo::protocol::ChatRoomService;
namespace Rs = brivo::protocol::ChatRoomsService;
namespace D = brivo::protocol::DataService;
namespace P = brivo::protocol::ProfileService;
namespace Ev = brivo::protocol::ServerEventTypes;
using brivo::server::DemoSeeder;

namespace {

const QString kFarA = QStringLiteral("6f1c9d2e-3b4a-4c5d-9e8f-0a1b2c3d4e5f");
const QString kFarB = QStringLiteral("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");

/// What one player received.
struct Watch {
    // The stream belongs to the client it was made for; the Watch only points to it.
    NetStream* stream = nullptr;
    int video = 0;
    int audio = 0;
    QStringList codes;
    // A play can end with either code. The codes are only ever appended, so once this is true it
    // stays true for that Watch.
    bool stopped() const {
        return codes.contains("NetStream.Play.Stop") || codes.contains("NetStream.Play.UnpublishNotify");
    }
};

// Shared steps for the media tests: cast or publish opens a stream, watch attaches a viewer that
// counts what arrives, and pump sends one video and one audio message and waits for both ends. A
// test changes a right or setting between these steps and reads the counters of the Watch. Streams
// are children of their client, while the Watch objects belong to the fixture.
class MediaRightsTest : public ChatServerFixture {
protected:
    /// Announces farId as c's webcam and publishes "brivo-" + farId (+ suffix); null when refused.
    NetStream* cast(TestChatClient* c, const QString& farId, const QString& suffix = {}) {
        // The answer is not checked here: a refusal counts only if it also shows in publish below.
        // The id is announced without the suffix, which goes into the stream name alone.
        c->call(C::TURN_ON_WEBCAM,
                {c->tokenValue(), Value::number(c->roomId()), c->idValue(), Value::string(farId)});
        return publish(c, "brivo-" + farId + suffix);
    }
    NetStream* publish(TestChatClient* c, const QString& name) {
        auto* s = new NetStream(c->connection(), c);
        QString code;
        // Other status codes are passed over, so the wait below ends on the first answer about
        // publishing, good or bad.
        QObject::connect(s, &NetStream::netStatus, s, [&code](const NetStatus& st) {
            if (st.code.startsWith(QLatin1String("NetStream.Publish")))
                code = st.code;
        });
        s->publish(name);
        waitFor([&] { return !code.isEmpty(); });
        // The handler writes to a local variable, so it must be gone before this method returns; a
        // later status would otherwise write to a dead stack slot.
        QObject::disconnect(s, &NetStream::netStatus, s, nullptr);
        // A timeout leaves the code empty and gives null, just as a refusal does.
        return code == QLatin1String("NetStream.Publish.Start") ? s : nullptr;
    }
    Watch* watch(TestChatClient* c, const QString& name) {
        // Each Watch is allocated on its own because the handlers below keep its address; growth
        // of the vector moves the pointers, not the objects.
        m_watches.push_back(std::make_unique<Watch>());
        Watch* w = m_watches.back().get();
        w->stream = new NetStream(c->connection(), c);
        QObject::connect(w->stream, &NetStream::netStatus, w->stream,
                         [w](const NetStatus& st) { w->codes.append(st.code); });
        QObject::connect(w->stream, &NetStream::videoReceived, w->stream,
                         [w](quint32, const QByteArray&) { ++w->video; });
        QObject::connect(w->stream, &NetStream::audioReceived, w->stream,
                         [w](quint32, const QByteArray&) { ++w->audio; });
        w->stream->play(name);
        // Returns at the first status, which may be a refusal, so the caller must look at the
        // codes to learn whether play started.
        waitFor([&] { return !w->codes.isEmpty(); });
        return w;
    }
    /// Sends a key frame and a sound from out, then waits until they could have reached the viewers.
    void pump(NetStream* out, TestChatClient* publisher, const QList<TestChatClient*>& viewers) {
        // One clock serves all streams of a test and only moves forward, so a stream pumped again
        // never sees its time go back.
        m_ts += 40;
        QByteArray frame(64, 'Z');
        frame[0] = 0x12; // Sorenson H.263 key frame
        QByteArray sound(32, 'S');
        sound[0] = static_cast<char>(0x2E); // MP3
        out->sendVideo(m_ts, frame);
        out->sendAudio(m_ts, sound);
        // The publisher is synced first so that the server has taken the messages, and the viewers
        // after it so that what was relayed to them has arrived. In the other order a zero count
        // could just mean too early.
        publisher->sync();
        for (TestChatClient* v : viewers)
            v->sync();
    }
    // The value is 64 bits wide because one case passes a group id beyond 32 bits. ASSERT_TRUE
    // needs a void function and leaves only this helper, not the calling test.
    void setWhoCanView(TestChatClient* c, qint64 who) {
        const QString json =
            QStringLiteral("{\"whoCanViewWebcam\":%1,\"whoCanSendPrivateMessage\":-1}").arg(who);
        ASSERT_TRUE(c->call(P::SAVE_SETTINGS, {c->idValue(), Value::string(json)}).ok);
    }
    // Builds the argument list each method expects. A room change takes no current room but the
    // target room at the end; the others take the moderator's room second, and all of those but
    // the kick get a number as a fifth argument.
    CallOutcome moderate(TestChatClient* moderator, const char* method, TestChatClient* target) {
        const QString m = QString::fromLatin1(method);
        // Compared as strings, since comparing the char pointers would compare addresses.
        if (m == QLatin1String(D::CHANGE_CLIENT_ROOM))
            return moderator->call(method, {moderator->tokenValue(), moderator->idValue(), target->idValue(),
                                            Value::number(otherRoom())});
        brivo::amf::ValueList v{moderator->tokenValue(), Value::number(moderator->roomId()),
                                moderator->idValue(), target->idValue()};
        if (m != QLatin1String(R::KICK_CLIENT))
            v.append(Value::number(5));
        return moderator->call(method, v);
    }

    // Keeps every Watch until the fixture goes, because the stream handlers hold plain pointers
    // into them.
    std::vector<std::unique_ptr<Watch>> m_watches;
    quint32 m_ts = 0;
};

// Each way of trying to see or hear someone the rule does not admit, beside the ways it admits.
TEST_F(MediaRightsTest, PlayRuleAtPlayStart) {
    struct Case {
        const char* why;
        // Prepares publisher and viewer; the name the viewer plays.
        std::function<QString(TestChatClient* pub, TestChatClient* viewer, TestChatClient* third)> setUp;
        // Tells whether play starts at all, while the next field tells whether frames arrive. True
        // with false means that the viewer is admitted to the stream and hears it but gets no
        // picture.
        bool plays;
        bool video;
    };
    const QString pub = "brivo-" + kFarA;
    const Case cases[] = {
        {"a member of the room, webcam open to everyone", [&](auto*, auto*, auto*) { return pub; }, true,
         true},
        {"a guest refused at a password room's door",
         [&](TestChatClient* p, TestChatClient* v, auto*) {
             // The member gets in without a password and the guest does not, so the two end up in
             // different rooms. The webcam is announced afterwards with the publisher's current
             // room, which is then the password room.
             EXPECT_TRUE(p->enter(passwordRoom()).isValid());
             EXPECT_FALSE(v->enter(passwordRoom()).isValid());
             return pub;
         },
         false, false},
        {"a user of another room",
         [&](auto*, TestChatClient* v, auto*) {
             v->enter(otherRoom());
             return pub;
         },
         false, false},
        {"the publisher admits nobody",
         [&](TestChatClient* p, auto*, auto*) {
             // The setting covers the picture only: play still starts and the sound still comes,
             // as the expected true and false say.
             setWhoCanView(p, -3);
             return pub;
         },
         true, false},
        {"buddies only, not a buddy",
         [&](TestChatClient* p, auto*, auto*) {
             setWhoCanView(p, -2);
             return pub;
         },
         true, false},
        {"buddies only, a buddy",
         [&](TestChatClient* p, TestChatClient* v, auto*) {
             // The viewer has to be on the publisher's buddy list; this call puts him there before
             // play starts.
             setWhoCanView(p, -2);
             EXPECT_TRUE(p->call(C::ADD_BUDDY, {p->tokenValue(), p->idValue(), v->idValue()}).ok);
             return pub;
         },
         true, true},
        {"members only, a guest",
         [&](TestChatClient* p, auto*, auto*) {
             setWhoCanView(p, DemoSeeder::kMembers);
             return pub;
         },
         true, false},
        {"another group whose id has the guests' low 32 bits",
         [&](TestChatClient* p, auto*, auto*) {
             // Adding 2^32 = 4,294,967,296 leaves the low 32 bits equal to the guests' id. A
             // comparison cut to 32 bits would take the guest for a member of that group and show
             // the video, so the whole value must count.
             setWhoCanView(p, DemoSeeder::kGuests + (qint64{1} << 32));
             return pub;
         },
         true, false},
        {"nobody, but invited to the webcam",
         [&](TestChatClient* p, TestChatClient* v, auto*) {
             // The setting alone would hide the video, as an earlier case shows; the invitation
             // posted by the publisher to this viewer lifts that for him.
             setWhoCanView(p, -3);
             EXPECT_TRUE(p->call(D::POST_EVENT, {p->tokenValue(), Value::number(0),
                                                 Value::string(Ev::NOTIFICATION_INVITE_WEBCAM), Value::null(),
                                                 p->idValue(), v->idValue()})
                             .ok);
             return pub;
         },
         true, true},
        {"blocked by the publisher",
         [&](TestChatClient* p, TestChatClient* v, auto*) {
             // Stronger than the webcam setting: a blocked viewer does not get play started, so he
             // gets no sound either.
             EXPECT_TRUE(p->call(C::ADD_BLOCKED, {p->tokenValue(), p->idValue(), v->idValue()}).ok);
             return pub;
         },
         false, false},
        {"a private stream of another pair",
         [&](auto*, auto*, TestChatClient* third) { return pub + "-" + QString::number(third->id()); }, false,
         false},
        {"his own private stream",
         [&](auto*, TestChatClient* v, auto*) { return pub + "-" + QString::number(v->id()); }, true, true},
        {"another user's video avatar",
         [&](TestChatClient* p, auto*, auto*) { return "videoavatar" + QString::number(p->id()); }, false,
         false},
    };
    // Numbers the guests so that no two cases share a guest name.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        ++n;
        TestChatClient* admin = memberIn("admin", lobby()); // a publisher who may enter the password room
        TestChatClient* viewer = guestIn(QStringLiteral("Viewer%1").arg(n), lobby());
        TestChatClient* third = guestIn(QStringLiteral("Third%1").arg(n), lobby());
        // Runs before anything is published or played, so the rule is judged at play start and not
        // as a later change. It also may move the publisher, which is why cast comes after it.
        const QString name = k.setUp(admin, viewer, third);
        // An avatar is published under its own name without a webcam announcement. For the others
        // the part after the common name is the suffix: "brivo-", the id and "-17" leave "-17",
        // and the plain name leaves an empty suffix.
        NetStream* out =
            name.startsWith("videoavatar") ? publish(admin, name) : cast(admin, kFarA, name.mid(pub.size()));
        ASSERT_TRUE(out);
        Watch* w = watch(viewer, name);
        pump(out, admin, {viewer});
        pump(out, admin, {viewer});
        EXPECT_EQ(w->codes.contains("NetStream.Play.Start"), k.plays) << w->codes.join(' ').toStdString();
        // Sound follows the start of play and not the webcam setting, so it is expected even where
        // the picture is withheld.
        EXPECT_EQ(w->audio > 0, k.plays && !name.startsWith("videoavatar"));
        EXPECT_EQ(w->video > 0, k.video);
        // The next case uses the same far id and the same admin account, so this publication and
        // login must end first.
        out->close();
        admin->call(C::LOGOUT, {admin->tokenValue()});
        viewer->close();
        third->close();
    }
}

// A player who was allowed and loses the right is stopped within one round trip and gets nothing
// more; a publisher who is sanctioned stops reaching anyone.
TEST_F(MediaRightsTest, EverySanctionAndChangeStopsTheMediaAtOnce) {
    struct Case {
        const char* why;
        std::function<void(TestChatClient* mod, TestChatClient* pub, TestChatClient* viewer)> act;
        // With both of these false the play itself must end; with one true the stream goes on and
        // only the other medium disappears.
        bool audioGoesOn = false; // only the video is taken away
        bool videoGoesOn = false; // only the audio is taken away
    };
    const Case cases[] = {
        {"the publisher is kicked",
         [&](auto* m, auto* p, auto*) {
             EXPECT_TRUE(moderate(m, R::KICK_CLIENT, p).ok);
         }},
        {"the publisher is banned",
         [&](auto* m, auto* p, auto*) {
             EXPECT_TRUE(moderate(m, R::BAN_CLIENT, p).ok);
         }},
        {"the publisher is moved",
         [&](auto* m, auto* p, auto*) {
             EXPECT_TRUE(moderate(m, D::CHANGE_CLIENT_ROOM, p).ok);
         }},
        {"the viewer is kicked",
         [&](auto* m, auto*, auto* v) {
             EXPECT_TRUE(moderate(m, R::KICK_CLIENT, v).ok);
         }},
        {"the viewer is banned",
         [&](auto* m, auto*, auto* v) {
             EXPECT_TRUE(moderate(m, R::BAN_CLIENT, v).ok);
         }},
        {"the viewer switches rooms",
         [&](auto*, auto*, TestChatClient* v) {
             EXPECT_TRUE(v->enter(otherRoom()).isValid());
         }},
        {"the publisher switches rooms",
         [&](auto*, TestChatClient* p, auto*) {
             EXPECT_TRUE(p->enter(otherRoom()).isValid());
         }},
        {"the viewer logs out",
         [&](auto*, auto*, TestChatClient* v) {
             EXPECT_TRUE(v->call(C::LOGOUT, {v->tokenValue()}).ok);
         }},
        {"the publisher blocks the viewer",
         [&](auto*, TestChatClient* p, TestChatClient* v) {
             EXPECT_TRUE(p->call(C::ADD_BLOCKED, {p->tokenValue(), p->idValue(), v->idValue()}).ok);
         }},
        {"the publisher admits nobody any more",
         [&](auto*, TestChatClient* p, auto*) { setWhoCanView(p, -3); }, true, false},
        {"the publisher's camera is banned",
         [&](auto* m, auto* p, auto*) { EXPECT_TRUE(moderate(m, R::BAN_VIDEO, p).ok); }, true, false},
        {"the publisher's microphone is banned",
         [&](auto* m, auto* p, auto*) { EXPECT_TRUE(moderate(m, R::BAN_AUDIO, p).ok); }, false, true},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        ++n;
        TestChatClient* mod = memberIn("mod", lobby());
        TestChatClient* pub = guestIn(QStringLiteral("Caster%1").arg(n), lobby());
        TestChatClient* viewer = guestIn(QStringLiteral("Watcher%1").arg(n), lobby());
        NetStream* out = cast(pub, kFarA);
        ASSERT_TRUE(out);
        Watch* w = watch(viewer, "brivo-" + kFarA);
        pump(out, pub, {viewer});
        // Both media must have flowed before the change, or the zero counts after it would prove
        // nothing.
        ASSERT_GT(w->video, 0);
        ASSERT_GT(w->audio, 0);
        k.act(mod, pub, viewer);
        // A single sync, with no polling, is what holds the server to one round trip: the stop
        // must have reached the viewer by now.
        viewer->sync();
        const bool partial = k.audioGoesOn || k.videoGoesOn;
        EXPECT_EQ(w->stopped(), !partial) << w->codes.join(' ').toStdString();
        // Cleared after the change, so that only what is sent from here on counts.
        w->video = w->audio = 0;
        // The same stream object goes on sending even if its publisher was removed, which shows
        // that the server no longer passes its media on.
        pump(out, pub, {viewer});
        EXPECT_EQ(w->audio > 0, k.audioGoesOn);
        EXPECT_EQ(w->video > 0, k.videoGoesOn);
        mod->call(C::LOGOUT, {mod->tokenValue()});
        pub->close();
        viewer->close();
        // Closing takes effect on the server some time later. The next case logs mod in and
        // announces the same far id again, so it must not start while old sessions remain.
        ASSERT_TRUE(waitFor([&] { return server().core().sessions().count() == 0; }));
        // A guest's login ban holds the address all the test clients share.
        for (const brivo::server::Ban& b : server().store().bans().active(server().core().now()))
            server().store().bans().lift(b.id);
    }
}

TEST_F(MediaRightsTest, PublishingFollowsRightsBansAndTheSiteSwitches) {
    // Unlike cast, this hands back the outcome of the call, so a refusal to turn a device on can
    // be checked apart from a refusal to publish.
    auto turnOn = [](TestChatClient* c, const char* method, const QString& farId) {
        return c->call(method,
                       {c->tokenValue(), Value::number(c->roomId()), c->idValue(), Value::string(farId)});
    };
    // The site's switches off: neither switch turns on and nothing is published.
    server().store().options().set("video", "0", true);
    server().store().options().set("voice", "0", true);
    TestChatClient* a = guestIn("Switched", lobby());
    EXPECT_FALSE(turnOn(a, C::TURN_ON_WEBCAM, kFarA).ok);
    EXPECT_FALSE(turnOn(a, C::TURN_ON_MIC, kFarA).ok);
    // Tried without a successful announcement, so the refusal must come from the publish request
    // itself.
    EXPECT_FALSE(publish(a, "brivo-" + kFarA));

    // Video on, but the group lacks the microphone right: the stream carries its video only.
    server().store().options().set("video", "1", true);
    server().store().options().set("voice", "1", true);
    // The full mask is kept so that it can be given back further down; only the microphone bit is
    // cleared, and the guests' other rights stay as they were.
    const qint32 guests = server().core().rights().groupPermissions(DemoSeeder::kGuests);
    ASSERT_TRUE(
        server().store().groups().setPermissions(DemoSeeder::kGuests, guests & ~brivo::server::AllowUseMic));
    TestChatClient* mute = guestIn("Mute", lobby());
    TestChatClient* viewer = guestIn("Ears", lobby());
    EXPECT_FALSE(turnOn(mute, C::TURN_ON_MIC, kFarB).ok);
    // The refused microphone does not stop the webcam: the stream opens, and pump sends sound on
    // it that must not reach the viewer.
    NetStream* out = cast(mute, kFarB);
    ASSERT_TRUE(out);
    Watch* w = watch(viewer, "brivo-" + kFarB);
    pump(out, mute, {viewer});
    EXPECT_GT(w->video, 0);
    EXPECT_EQ(w->audio, 0);
    // The right given back reaches the running stream once the group changes are announced.
    TestChatClient* admin = member("admin");
    // Given back through the service and not by writing to the store as above, because the call is
    // what makes the running stream learn of it.
    ASSERT_TRUE(admin
                    ->call(brivo::protocol::GroupsService::SET_GROUP_PERMISSIONS,
                           {Value::number(DemoSeeder::kGuests), Value::number(guests)})
                    .ok);
    pump(out, mute, {viewer});
    EXPECT_GT(w->audio, 0);

    // Banned from both camera and microphone: no new publication, a running one ends.
    TestChatClient* mod = memberIn("mod", lobby());
    // Both bans are needed to end the stream, since a ban of one leaves the other medium running.
    // They are sent to the publisher's session while the stream is open.
    for (const char* ban : {R::BAN_VIDEO, R::BAN_AUDIO})
        ASSERT_TRUE(moderate(mod, ban, mute).ok);
    mute->sync();
    // The end of play comes on the viewer's own connection, which the publisher's sync does not wait for.
    EXPECT_TRUE(waitFor([&] { return w->stopped(); })) << w->codes.join(' ').toStdString();
    EXPECT_FALSE(turnOn(mute, C::TURN_ON_WEBCAM, kFarB).ok);
    // A private name meant for one viewer is refused as well, so the ban does not depend on the
    // form of the name.
    EXPECT_FALSE(publish(mute, "brivo-" + kFarB + "-" + QString::number(viewer->id())));
}

// A media connection acts for the session whose token it gave: it goes when that session ends,
// and its stream ids with it.
TEST_F(MediaRightsTest, MediaConnectionsCloseWithTheirSession) {
    TestChatClient* a = guestIn("Owner", lobby());
    // A connection apart from the client's own, tied to the session only by the token it passes as
    // a connect argument.
    brivo::rtmp::NetConnection tool;
    bool closed = false;
    QObject::connect(&tool, &brivo::rtmp::NetConnection::netStatus, &tool, [&](const NetStatus& s) {
        if (s.code == QLatin1String("NetConnection.Connect.Closed"))
            closed = true;
    });
    tool.connectTo(server().rtmpUrl(), {Value::string(a->token())});
    ASSERT_TRUE(waitFor([&] { return tool.isConnected(); }));
    // Logging out happens on the client's own connection; the tool does nothing itself, so its
    // closing must come from the server.
    ASSERT_TRUE(a->call(C::LOGOUT, {a->tokenValue()}).ok);
    // Accepts the status or the lost connection, whichever shows first.
    EXPECT_TRUE(waitFor([&] { return closed || !tool.isConnected(); }));

    // The ids the session held are free for the next one; no connection holds more than its share.
    TestChatClient* b = guestIn("Next", lobby());
    EXPECT_TRUE(
        b->call(C::SET_FAR_ID, {b->tokenValue(), Value::number(lobby()), b->idValue(), Value::string(kFarA)})
            .ok);
    // Starts at 1 because the id set just above already counts towards the share.
    int held = 1;
    // Stops at the first refused id, so held is then the number accepted: with a share of 3, the
    // numbers 1 and 2 succeed, 3 is refused and held is 3. The bound of 40 ends the loop if no
    // refusal comes. The padded numbers, such as far-id-number-0001, make each id a new one.
    while (held < 40 &&
           b->call(C::SET_FAR_ID,
                   {b->tokenValue(), Value::number(lobby()), b->idValue(),
                    Value::string(QStringLiteral("far-id-number-%1").arg(held, 4, 10, QChar('0')))})
               .ok)
        ++held;
    // Compared with the default limits and not a literal, so a changed default carries over here
    // as long as it stays within the loop's bound.
    EXPECT_EQ(held, brivo::server::ServerLimits{}.farIdsPerConnection);
}

} // namespace
