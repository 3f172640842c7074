#pragma once

#include "media/CaptureSources.h"
#include "media/TestPattern.h"
#include "media/TestTone.h"

#include <QTimer>
#include <memory>

namespace brivo::media {

/// The "Test pattern" camera: renders a numbered picture at every frame time of the wall clock.
class TestPatternSource : public CameraSource {
    Q_OBJECT
public:
    explicit TestPatternSource(QObject* parent = nullptr);
    void start(int width, int height, int fps) override;
    void stop() override;

private:
    void tick();

    QTimer m_timer;
    int m_width = TestPattern::kDefaultWidth, m_height = TestPattern::kDefaultHeight, m_fps = 30;
    qint64 m_nextFrame = -1; // frame number on the wall clock (ms * fps / 1000)
    quint32 m_counter = 0;
};

/// The "Test tone" microphone: hands over the tone's samples up to the wall clock every 10 ms.
class TestToneSource : public MicrophoneSource {
    Q_OBJECT
public:
    explicit TestToneSource(QObject* parent = nullptr);
    void start(int sampleRate) override;
    void stop() override;

private:
    void tick();

    QTimer m_timer;
    std::unique_ptr<TestTone> m_tone;
    qint64 m_next = -1; // wall-clock sample index of the next sample
};

} // namespace brivo::media
