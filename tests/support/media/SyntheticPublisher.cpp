/*
 * Two timers drive a live publisher on one RTMP stream. Each video tick stamps a picture with a
 * counter and the wall clock, encodes it and sends what the encoder returns; each audio tick makes
 * the tone samples that have fallen due, passes them through the processor if one is set, then
 * encodes and sends them. Both subtract the same m_startMs from the coded times, which keeps sound
 * and picture on one timeline. start() has to open the encoders before the timers run.
 */
#include "SyntheticPublisher.h"

#include "media/FlvPayloadWriter.h"
#include "media/TestPattern.h"
#include "rtmp/NetStream.h"

#include <QDateTime>
#include <vector>

namespace brivo::test {

namespace {
media::VideoEncoderSettings videoSettings(media::VideoCodec codec, int fps, int keyFrameSeconds) {
    media::VideoEncoderSettings s;
    s.codec = codec;
    s.fps = fps;
    s.keyFrameSeconds = keyFrameSeconds;
    s.quality = 80;
    return s;
}
} // namespace

SyntheticPublisher::SyntheticPublisher(rtmp::NetConnection* connection, const QString& name,
                                       media::VideoCodec codec, int fps, int keyFrameSeconds, QObject* parent)
    : QObject(parent)
    , m_stream(new rtmp::NetStream(connection, this))
    , m_name(name)
    , m_video(videoSettings(codec, fps, keyFrameSeconds))
    , m_audio(media::AudioEncoderSettings{}) {
    m_videoTimer.setTimerType(Qt::PreciseTimer);
    // Whole milliseconds: 30 fps gives 33. fps must be at least 1.
    m_videoTimer.setInterval(1000 / fps);
    m_audioTimer.setTimerType(Qt::PreciseTimer);
    m_audioTimer.setInterval(20);
    connect(&m_videoTimer, &QTimer::timeout, this, &SyntheticPublisher::sendVideo);
    connect(&m_audioTimer, &QTimer::timeout, this, &SyntheticPublisher::sendAudio);
}

SyntheticPublisher::~SyntheticPublisher() = default;

bool SyntheticPublisher::start(QString* error) {
    // If either encoder fails to open, nothing has been published and no timer runs.
    if (!m_video.open(error) || !m_audio.open(error))
        return false;
    m_stream->publish(m_name);
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    m_videoTimer.start();
    m_audioTimer.start();
    return true;
}

void SyntheticPublisher::unpublish() {
    m_videoTimer.stop();
    m_audioTimer.stop();
    if (m_stream)
        m_stream->close();
}

void SyntheticPublisher::sendVideo() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto frame = media::TestPattern::frame({m_counter++, now});
    for (const media::EncodedVideo& coded : m_video.encode(frame, now)) {
        // A pause drops pictures only after they are encoded, so the counter keeps advancing
        // through it.
        if (m_paused)
            continue;
        const quint32 ts = quint32(coded.decodeMs - m_startMs);
        // The codec's configuration goes out once, just ahead of the first picture sent; for a
        // codec with an empty header this step is skipped.
        if (!m_video.sequenceHeader().isEmpty() && !m_sentConfig) {
            m_stream->sendVideo(ts, m_video.sequenceHeader());
            m_sentConfig = true;
        }
        m_stream->sendVideo(ts, media::FlvPayloadWriter::video(m_video.settings().codec, coded));
    }
}

void SyntheticPublisher::sendAudio() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 end = m_tone.indexAt(now);
    // The first tick reaches back 20 ms: 16000 / 50 = 320 samples.
    if (m_nextSample < 0)
        m_nextSample = end - m_tone.sampleRate() / 50;
    // Nothing is due when the clock has not advanced or has stepped back; going on would ask for a
    // negative size.
    if (end <= m_nextSample)
        return;
    // The length follows the clock, not the timer: a tick 50 ms after the last one makes 800
    // samples, so late ticks leave no gap.
    std::vector<int16_t> samples(size_t(end - m_nextSample));
    m_tone.generate(m_nextSample, samples.data(), int(samples.size()));
    qint64 captureMs = m_nextSample * 1000 / m_tone.sampleRate();
    m_nextSample = end;
    if (m_processor) {
        QVector<int16_t> processed(samples.begin(), samples.end());
        m_processor->process(processed, captureMs);
        samples.assign(processed.begin(), processed.end());
    }
    for (const media::EncodedAudio& coded : m_audio.encode(samples.data(), int(samples.size()), captureMs)) {
        if (!m_paused)
            m_stream->sendAudio(quint32(coded.captureMs - m_startMs),
                                media::FlvPayloadWriter::audio(media::AudioCodec::Speex, 16000, coded.data));
    }
}

} // namespace brivo::test
