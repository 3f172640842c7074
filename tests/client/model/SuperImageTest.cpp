/*
 * Drives SuperImage through its kinds of source and checks what it shows, when it starts and
 * stops, and what it leaves behind. Attaching a QVideoSink stands for a screen showing the image
 * and removing it for hiding, so playback follows the sinks and not the source alone. Streams come
 * from a factory that the fixture replaces with recording fakes, kept in a list in order of
 * creation. Clips are real files in a temporary directory, loaded and decoded while the test runs
 * the event loop. The factory must be in place before an image gets a sink, and is removed before
 * the model is torn down.
 */
#include "ModelTestSupport.h"
#include "TestPatternClip.h"

#include "chat/client/models/ImageContainer.h"
#include "chat/client/models/SuperImage.h"
#include "media/FlvClipPlayer.h"
#include "media/TestPattern.h"
#include "mediastream/streams/IncomingStream.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QVideoSink>
#include <gtest/gtest.h>

using namespace brivo;
using Kind = SuperImage::Kind;

namespace {

// Records what it is asked to do instead of touching the network, and lets a test play the
// server's part by emitting status codes.
class FakeStream : public IncomingStream {
public:
    using IncomingStream::IncomingStream;
    void play(const QString& name) override { played.append(name); }
    void pause(bool) override {}
    void close() override { closed = true; }
    double time() const override { return 0; }
    void status(const QString& code) { emit netStatus(code); }
    QStringList played;
    bool closed = false;
};

class SuperImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetModel();
        // Without a connection the factory makes no stream, so a test that finds one also knows
        // that a command connection was handed over. The parent owns the stream; the list only
        // watches it through QPointer, which turns null when the stream is deleted.
        IncomingStream::setFactory([this](CommandConnection* c, QObject* parent) -> IncomingStream* {
            if (!c)
                return nullptr;
            auto* s = new FakeStream(parent);
            streams.append(s);
            return s;
        });
        test::connection();
    }
    void TearDown() override {
        // The factory captures this fixture, so it must not stay installed after the fixture is
        // gone.
        IncomingStream::setFactory({});
        test::tearDownModel();
    }

    QString writeClip(int frames) {
        const QString path = dir.filePath(QStringLiteral("videoavatar7.flv"));
        EXPECT_TRUE(test::writeTestPatternClip(path, frames));
        return path;
    }
    template <typename Pred>
    static bool waitFor(Pred pred, int ms = 10000) {
        QDeadlineTimer deadline(ms);
        // processEvents returns as soon as nothing is pending, so this polls rather than sleeps.
        // The condition is tested once more after the deadline, so a change made by the last round
        // of events still counts.
        while (!pred() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pred();
    }

    QTemporaryDir dir;
    QList<QPointer<FakeStream>> streams;
};

} // namespace

TEST_F(SuperImageTest, KindOfEverySource) {
    ImageContainer container;
    QObject plain;
    const struct {
        QVariant source;
        Kind kind;
        QString address, stream;
    } cases[] = {
        {{}, Kind::None, {}, {}},
        {QVariant::fromValue(&container), Kind::Container, {}, {}},
        {QVariant::fromValue(&plain), Kind::None, {}, {}},
        {42, Kind::None, {}, {}},
        {QString(), Kind::None, {}, {}},
        {"http://web/images-avatar/a.png", Kind::Picture, "http://web/images-avatar/a.png", {}},
        {"http://web/images/noext", Kind::Picture, "http://web/images/noext", {}}, // counts as "jpg"
        {"http://web/anim.gif", Kind::Picture, "http://web/anim.gif", {}},
        {QUrl("http://web/b.jpg"), Kind::Picture, "http://web/b.jpg", {}},
        {"http://web/static/videoavatar/videoavatar7.flv?rand=x1.y",
         Kind::Video,
         "http://web/static/videoavatar/videoavatar7.flv?rand=x1.y",
         {}},
        {"http://web/CLIP.FLV", Kind::Video, "http://web/CLIP.FLV", {}},
        {"rtmp://host/clips/intro", Kind::Stream, "rtmp://host/clips/intro", "intro.flv"},
    };
    for (const auto& c : cases) {
        SuperImage image(c.source, 27, 27);
        SCOPED_TRACE(c.source.toString().toStdString());
        EXPECT_EQ(image.kind(), c.kind);
        EXPECT_EQ(image.address(), c.address);
        EXPECT_EQ(image.streamName(), c.stream);
        // Only a container brings an item of its own to show.
        EXPECT_EQ(image.item() != nullptr, c.kind == Kind::Container);
    }
}

// A server stream plays on the command connection only while shown, starts again whenever it
// stops, and a new source leaves nothing of it behind.
TEST_F(SuperImageTest, StreamPlaysWhileShownAndRestartsOnStop) {
    SuperImage image(QStringLiteral("rtmp://elsewhere/clips/intro"), 50, 50);
    EXPECT_TRUE(streams.isEmpty()) << "nothing plays before a screen shows it";
    QVideoSink sink;
    image.addVideoSink(&sink);
    // The stream is made inside addVideoSink, so no event loop is run before this check.
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams[0]->played, QStringList{"intro.flv"});
    streams[0]->status("NetStream.Play.Start");
    streams[0]->status("NetStream.Play.Stop");
    // Still the first stream object: a stop makes it play the same name again, and no second
    // stream is made.
    EXPECT_EQ(streams[0]->played, QStringList({"intro.flv", "intro.flv"}));

    image.setSource(QStringLiteral("http://web/a.png"));
    // Read straight after the change of source, before events run again, so the old stream is
    // closed first and must not be deleted on the spot.
    EXPECT_TRUE(streams[0]->closed);
    EXPECT_EQ(image.stream(), nullptr);
    EXPECT_EQ(image.kind(), Kind::Picture);
    image.setSource(QStringLiteral("rtmp://h/app/live"));
    ASSERT_EQ(streams.size(), 2) << "the sink is still attached: the new stream plays at once";
    EXPECT_EQ(streams[1]->played, QStringList{"live.flv"});
    image.removeVideoSink(&sink);
    EXPECT_TRUE(streams[1]->closed);
    image.setSource({});
    EXPECT_EQ(image.kind(), Kind::None);
    EXPECT_EQ(streams.size(), 2);
}

// A recorded avatar clip is fetched whole (query and all), decoded through the player and shown
// round after round on the attached sink, its sound never played.
TEST_F(SuperImageTest, FlvClipLoopsSilentlyOnTheSink) {
    const QString path = writeClip(10);
    SuperImage image(QUrl::fromLocalFile(path).toString() + QStringLiteral("?rand=abc"), 45, 45);
    ASSERT_EQ(image.kind(), Kind::Video);
    QVideoSink sink;
    int sinkFrames = 0;
    // Connected before the sink is attached, so this count can't start later than the one of the
    // decoded pictures below.
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&] { ++sinkFrames; });
    image.addVideoSink(&sink);
    // The clip stays null until the file has been fetched and accepted.
    ASSERT_TRUE(waitFor([&] { return image.clip() != nullptr; }));
    media::FlvClipPlayer* clip = image.clip();
    // Ten pictures in 667 ms, about 66.7 ms for each.
    EXPECT_NEAR(clip->roundMs(), 667, 1);

    QList<quint32> counters;
    QList<quint32> times;
    QObject::connect(clip->player(), &media::RemoteMediaPlayer::frameShown, &sink,
                     [&](const media::DecodedVideoFrame& f) {
                         // A picture whose stamp can't be read adds a time but no counter, so
                         // counters may be the shorter list.
                         if (auto stamp = media::TestPattern::readStamp(f.y(), f.width, f.height, f.width))
                             counters.append(stamp->counter);
                         times.append(f.timestamp);
                     });
    // Round two has begun once a counter goes down again.
    ASSERT_TRUE(waitFor([&] {
        return counters.size() > 2 && counters.last() < counters[counters.size() - 2];
    })) << counters.size()
        << " pictures read";
    EXPECT_LE(*std::max_element(counters.begin(), counters.end()), 9u);
    // Timestamps go on rising where the counters start again, so a new round must be shifted
    // behind the last one and not begin at zero.
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << "one steady stream across rounds";
    EXPECT_GE(clip->rounds(), 1);
    EXPECT_GE(sinkFrames, counters.size());
    EXPECT_EQ(clip->player()->stats().audioBodies, 0) << "the clip's sound is not played";
    EXPECT_EQ(clip->player()->stats().width, 160);

    // Hidden: it stops; shown again: it goes on.
    image.removeVideoSink(&sink);
    // The same clip object is used before and after hiding: it is paused and resumed, not loaded a
    // second time.
    EXPECT_FALSE(clip->isPlaying());
    image.addVideoSink(&sink);
    EXPECT_TRUE(clip->isPlaying());
}

TEST_F(SuperImageTest, UnreadableClipShowsNothingAndIsNotFetchedAgain) {
    const QString path = dir.filePath(QStringLiteral("broken.flv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("GIF89a not a clip at all");
    file.close();
    // Two ways to fail: a file that exists but isn't a clip despite its extension, and a file that
    // doesn't exist.
    for (const QString& address : {QUrl::fromLocalFile(path).toString(),
                                   QUrl::fromLocalFile(dir.filePath("missing.flv")).toString()}) {
        SuperImage image(address, 27, 27);
        // Attached before the sink, because showing the image is what starts the fetch.
        QSignalSpy failed(&image, &SuperImage::failed);
        QVideoSink sink;
        image.addVideoSink(&sink);
        ASSERT_TRUE(waitFor([&] { return failed.count() > 0; })) << address.toStdString();
        EXPECT_EQ(image.clip(), nullptr);
        // Hiding and showing again would start another fetch if the image didn't remember its
        // failure. The events run afterwards give a second failure the chance to be counted.
        image.removeVideoSink(&sink);
        image.addVideoSink(&sink);
        QCoreApplication::processEvents();
        EXPECT_EQ(failed.count(), 1);
    }
}
