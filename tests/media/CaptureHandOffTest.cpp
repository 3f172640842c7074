#include "media/Camera.h"
#include "media/CameraPreview.h"
#include "media/CaptureSources.h"
#include "media/FrameGate.h"
#include "media/MediaDevices.h"
#include "media/MediaPublisher.h"
#include "media/Microphone.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace brivo::media;

// A closed gate posts nothing, and a post under way finishes before close() returns.
TEST(FrameGate, PostsUntilClosed) {
    QObject target;
    FrameGate gate(&target);
    std::atomic<int> ran{0};
    EXPECT_TRUE(gate.post([&ran] { ++ran; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 1);
    gate.close();
    EXPECT_FALSE(gate.post([&ran] { ++ran; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 1);
}

// Publishers and previews come and go while the camera delivers pictures on its own thread: each
// is gone while frame callbacks may be running (the sanitizer build checks that none reaches a
// deleted encoder or preview).
TEST(CaptureHandOff, PublishersAndPreviewsGoWhileTheCameraCaptures) {
    MediaDevices devices(false);
    auto camera = devices.createCamera(0); // the test pattern
    ASSERT_TRUE(camera);
    camera->setMode(64, 48, 60);
    QObject holder;
    camera->acquire(&holder); // captures whatever the others do
    for (int i = 0; i < 15; ++i) {
        auto publisher = std::make_unique<MediaPublisher>();
        publisher->attachCamera(camera.get());
        auto preview = std::make_unique<CameraPreview>();
        preview->setCamera(camera.get());
        QTest::qWait(i % 3 * 10);
        if (i % 2)
            preview->setCamera(nullptr);
        publisher.reset();
        preview.reset();
    }
    camera->release(&holder);
    EXPECT_FALSE(camera->isCapturing());
}

namespace {

// What the capture threads did to the sources, in order.
struct SourceLog {
    QMutex mutex;
    QStringList calls;
    bool offTheGuiThread = true;
    void add(const QString& call) {
        QMutexLocker lock(&mutex);
        calls << call;
        offTheGuiThread =
            offTheGuiThread && QThread::currentThread() != QCoreApplication::instance()->thread();
    }
    QStringList take() {
        QMutexLocker lock(&mutex);
        return std::exchange(calls, {});
    }
};

// A camera source that fails when asked for one picture a second.
class LoggedCameraSource : public CameraSource {
public:
    explicit LoggedCameraSource(SourceLog& log)
        : m_log(log) {}
    ~LoggedCameraSource() override { m_log.add("deleted"); }
    void start(int width, int height, int fps) override {
        m_log.add(QStringLiteral("start %1x%2@%3").arg(width).arg(height).arg(fps));
        if (fps == 1)
            emit failed("too slow");
    }
    void stop() override { m_log.add("stop"); }

private:
    SourceLog& m_log;
};

class LoggedMicrophoneSource : public MicrophoneSource {
public:
    explicit LoggedMicrophoneSource(SourceLog& log)
        : m_log(log) {}
    ~LoggedMicrophoneSource() override { m_log.add("deleted"); }
    void start(int rate) override { m_log.add(QStringLiteral("start %1").arg(rate)); }
    void stop() override { m_log.add("stop"); }

private:
    SourceLog& m_log;
};

QStringList waitForCalls(SourceLog& log, int count) {
    QStringList calls;
    (void)QTest::qWaitFor([&] { // the caller compares what came
        calls << log.take();
        return calls.size() >= count;
    });
    return calls;
}

} // namespace

// The device's source lives on its own thread: started with the settings of the moment, started
// again when they change, stopped when the last user lets go, freed there when the device goes.
TEST(CaptureDevice, SourcesFollowTheirUsersAndSettingsOnTheCaptureThread) {
    SourceLog log;
    auto camera = std::make_unique<Camera>(0, "logged", "id", std::make_unique<LoggedCameraSource>(log));
    QSignalSpy failed(camera.get(), &CaptureDevice::failed);
    camera->setMode(64, 48, 15);
    QObject first, second;
    camera->acquire(&first);
    camera->setMode(32, 24, 1);
    camera->acquire(&second);
    camera->release(&first);
    EXPECT_TRUE(camera->isCapturing());
    camera->release(&second);
    EXPECT_FALSE(camera->isCapturing());
    // Each user's coming and going starts the source again with the mode of the moment.
    EXPECT_EQ(waitForCalls(log, 9), (QStringList{"stop", "start 64x48@15", "stop", "start 32x24@1", "stop",
                                                 "start 32x24@1", "stop", "start 32x24@1", "stop"}));
    ASSERT_TRUE(QTest::qWaitFor([&failed] { return failed.size() == 3; }));
    EXPECT_EQ(failed.first().first(), "too slow");

    auto microphone =
        std::make_unique<Microphone>(0, "logged", "id", std::make_unique<LoggedMicrophoneSource>(log));
    microphone->acquire(&first);
    microphone->setCodec(AudioCodec::Nellymoser, 22050, 0); // another rate: capture starts again
    microphone->setCodec(AudioCodec::Nellymoser, 22050, 5); // same rate: left running
    EXPECT_EQ(waitForCalls(log, 4), (QStringList{"stop", "start 16000", "stop", "start 22050"}));
    // Going while capturing: stopped and freed on the capture thread.
    microphone.reset();
    camera.reset();
    EXPECT_EQ(log.take(), (QStringList{"stop", "deleted", "stop", "deleted"}));
    EXPECT_TRUE(log.offTheGuiThread);

    // Without a source there is nothing to capture.
    Camera none(1, "none", "gone", nullptr);
    none.acquire(&first);
    EXPECT_FALSE(none.isAvailable());
    EXPECT_FALSE(none.isCapturing());
}
