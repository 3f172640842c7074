#include "media/Camera.h"
#include "media/CameraPreview.h"
#include "media/FrameGate.h"
#include "media/MediaDevices.h"
#include "media/MediaPublisher.h"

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
