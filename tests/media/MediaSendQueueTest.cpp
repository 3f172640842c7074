#include "media/MediaSendQueue.h"
#include "media/Camera.h"
#include "media/CameraPreview.h"
#include "media/CaptureSources.h"
#include "media/MediaDevices.h"
#include "media/MediaPublisher.h"
#include "media/MediaTimestamps.h"
#include "media/SyntheticSources.h"
#include "media/TestPattern.h"
#include "support/QueuedCall.h"

#include <QSignalSpy>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <gtest/gtest.h>

using namespace brivo::media;
using Kind = OutgoingMedia::Kind;

namespace {

OutgoingMedia video(qint64 ms, bool key, int bytes = 1000) {
    return {Kind::Video, ms, QByteArray(bytes, key ? 'k' : 'i'), key, false};
}
OutgoingMedia audio(qint64 ms) {
    return {Kind::Audio, ms, QByteArray(40, 'a'), false, false};
}

QList<qint64> drainTimes(MediaSendQueue& q) {
    QList<qint64> out;
    OutgoingMedia m;
    while (q.pop(m))
        out.append(m.captureMs);
    return out;
}

} // namespace

// A socket that does not drain: video beyond the bound goes in whole frames up to the next key frame,
// audio stays, and the encoder is asked for a key frame.
TEST(MediaSendQueue, OverflowDropsVideoUpToTheNextKeyFrameAndKeepsAudio) {
    MediaSendQueue q;
    q.push({Kind::Video, 0, "config", true, true});
    q.push(video(0, true));
    qint64 ms = 0;
    for (int i = 1; i <= 40; ++i) { // 40 frames of 33 ms pass the one-second span
        ms = i * 33;
        q.push(video(ms, false));
        q.push(audio(ms));
    }
    EXPECT_TRUE(q.takeKeyFrameRequest());
    EXPECT_FALSE(q.takeKeyFrameRequest());       // asked once
    EXPECT_FALSE(q.push(video(ms + 33, false))); // still waiting for a key frame
    EXPECT_TRUE(q.push(video(ms + 66, true)));
    EXPECT_TRUE(q.push(video(ms + 99, false)));
    const auto s = q.stats();
    EXPECT_GT(s.droppedVideo, 20);
    EXPECT_EQ(s.droppedAudio, 0);

    int audioCount = 0, videoCount = 0;
    bool configKept = false;
    OutgoingMedia m;
    while (q.pop(m)) {
        if (m.kind == Kind::Audio)
            ++audioCount;
        else if (m.config)
            configKept = true;
        else
            ++videoCount;
    }
    EXPECT_EQ(audioCount, 40);
    EXPECT_TRUE(configKept);
    EXPECT_LT(videoCount, 32);
    EXPECT_EQ(q.stats().queuedBytes, 0);

    // Bytes bound too: one oversized frame run of a few key frames never holds more than the limit.
    MediaSendQueue big;
    for (int i = 0; i < 100; ++i)
        big.push(video(i, i % 10 == 0, 50 * 1024));
    EXPECT_LE(big.stats().peakBytes, MediaSendQueue::kMaxVideoBytes);
}

// Nothing waits for the other medium: a picture leaves as soon as it is queued, and of what is
// queued the earlier head goes first.
TEST(MediaSendQueue, MessagesLeaveAtOnceEarlierHeadFirst) {
    MediaSendQueue q;
    q.push(video(100, true));
    EXPECT_EQ(drainTimes(q), QList<qint64>{100});
    q.push(audio(80));
    q.push(audio(100));
    q.push(video(133, false));
    q.push(audio(120));
    EXPECT_EQ(drainTimes(q), (QList<qint64>{80, 100, 120, 133}));
    EXPECT_TRUE(q.isEmpty());
}

// Sound sent after a later picture keeps its own time; each medium only moves forward, and a
// decoder configuration goes with the pictures.
TEST(MediaTimestamps, EachMediumForwardOnItsOwnAndSoundKeepsItsTime) {
    MediaTimestamps t;
    t.restart(1000);
    EXPECT_EQ(t.stamp(video(1100, true)), 100);
    EXPECT_EQ(t.stamp(audio(1080)), 80); // behind the picture, at its capture time
    EXPECT_EQ(t.stamp(audio(1080)), 81); // never twice the same
    EXPECT_EQ(t.stamp(audio(900)), 82);  // captured before sending started
    EXPECT_EQ(t.stamp(video(1090, false)), 101);
    EXPECT_EQ(t.stamp({Kind::Video, 1050, "config", true, true}), 101);
    EXPECT_EQ(t.latest(), 101);
    t.restart(5000);
    EXPECT_EQ(t.stamp(audio(5020)), 20);
    EXPECT_EQ(t.latest(), 20);
}

namespace {
class FailingSource : public CameraSource {
public:
    void start(int, int, int) override { emit failed("device busy"); }
    void stop() override {}
};
} // namespace

// A device that cannot be opened reports it and the publisher goes on with what it has.
TEST(MediaPublisher, FailingCameraIsReportedAndNothingBreaks) {
    Camera camera(0, "Broken", "id", std::make_unique<FailingSource>());
    QSignalSpy failed(&camera, &Camera::failed);
    QObject user;
    camera.acquire(&user);
    ASSERT_TRUE(failed.wait(2000));
    EXPECT_EQ(failed.first().first().toString(), "device busy");

    Camera missing(1, "Gone", "id2", nullptr); // no source at all
    EXPECT_FALSE(missing.isAvailable());
    MediaPublisher publisher;
    publisher.attachCamera(&missing);
    publisher.attachCamera(&camera);
    publisher.setStream(nullptr);
    publisher.attachCamera(nullptr);
    EXPECT_EQ(publisher.stats().videoSent, 0);
}

// The own-camera view shows the stream's pictures as they are: 320 x 240, whatever size it is drawn at.
TEST(CameraPreview, ShowsTheCapturedPicturesWithoutChangingTheMode) {
    Camera camera(0, "Test pattern", {}, std::make_unique<TestPatternSource>());
    camera.setMode(320, 240, 30);
    QVideoSink sink;
    CameraPreview preview;
    preview.setVideoSink(&sink);
    preview.setCamera(&camera);
    EXPECT_TRUE(camera.isCapturing());
    QSignalSpy shown(&sink, &QVideoSink::videoFrameChanged);
    ASSERT_TRUE(shown.wait(3000));
    QVideoFrame frame = sink.videoFrame();
    EXPECT_EQ(frame.size(), QSize(320, 240));
    ASSERT_TRUE(frame.map(QVideoFrame::ReadOnly));
    EXPECT_TRUE(TestPattern::readStamp(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0)));
    frame.unmap();
    preview.setCamera(nullptr);
    EXPECT_FALSE(camera.isCapturing());
    EXPECT_EQ(std::tuple(camera.width(), camera.height(), camera.fps()), std::tuple(320, 240, 30));
}

// Hot-plugging: the lists follow, a device in use that leaves stops capturing and says so, the
// publisher stops waiting for its pictures, and a vanished index gives the default device.
TEST(MediaDevices, UnpluggedCameraIsToldAndTheListsFollow) {
    MediaDevices devices(false);
    MediaDevices::SystemLists lists;
    lists.cameras = {{"Cam A", "a"}, {"Cam B", "b"}};
    lists.defaultCamera = 1;
    devices.setSystemLister([&] { return lists; });
    EXPECT_EQ(devices.cameraNames(), (QStringList{"Cam A", "Cam B", "Test pattern"}));
    EXPECT_EQ(devices.microphoneNames(), QStringList{"Test tone"});
    EXPECT_EQ(devices.defaultCameraIndex(), 1);
    EXPECT_EQ(devices.createCamera(7)->name(), "Cam B"); // not there: the default

    auto camera = devices.createCamera(0);
    QSignalSpy gone(camera.get(), &Camera::unavailable);
    QSignalSpy listChanged(&devices, &MediaDevices::camerasChanged);
    lists.cameras.removeFirst();
    lists.defaultCamera = 0;
    devices.refresh();
    EXPECT_EQ(listChanged.count(), 1);
    EXPECT_EQ(devices.cameraNames(), (QStringList{"Cam B", "Test pattern"}));
    EXPECT_EQ(gone.count(), 1);
    EXPECT_FALSE(camera->isAvailable());
    QObject user;
    camera->acquire(&user);
    EXPECT_FALSE(camera->isCapturing());
    devices.refresh(); // nothing changed: no signal
    EXPECT_EQ(listChanged.count(), 1);
}

TEST(MediaDevices, AnotherThreadGetsItsOwnSyntheticList) {
    MediaDevices* here = MediaDevices::instance();
    MediaDevices* there[2] = {nullptr, nullptr};
    QStringList cameras, microphones;
    QThread thread;
    QObject::connect(
        &thread, &QThread::started, &thread,
        [&] {
            there[0] = MediaDevices::instance();
            there[1] = MediaDevices::instance();
            cameras = there[0]->cameraNames();
            microphones = there[0]->microphoneNames();
            // Made on this thread and living on it, not parented across threads.
            EXPECT_EQ(there[0]->thread(), QThread::currentThread());
            EXPECT_EQ(there[0]->parent(), nullptr);
        },
        Qt::DirectConnection);
    thread.start();
    brivo::quitAndWait(thread); // what the thread wrote is then ours to read

    EXPECT_NE(there[0], here);
    EXPECT_EQ(there[0], there[1]);
    EXPECT_EQ(cameras, QStringList{"Test pattern"});
    EXPECT_EQ(microphones, QStringList{"Test tone"});
    EXPECT_EQ(MediaDevices::instance(), here);
}
