/*
 * Plays a stream through the decoding pipeline without showing or sounding it, and reports what
 * was decoded. onConnected() routes incoming audio and video to m_player, which hands pictures
 * back through onFrame() and plays sound into m_mixer. Three timers drive the rest: m_output pulls
 * the mixed sound, m_second prints a report each second, and m_duration ends the run. The endings,
 * whether time limit, publisher leaving, refusal or interruption, meet in stop(), which picks the
 * exit code.
 */
#include "DecodePlayTask.h"

#include "media/TestPattern.h"

#include <vector>

namespace brivo::tools {

DecodePlayTask::DecodePlayTask(Options options, QString name, double seconds, QObject* parent)
    : ClientTask(std::move(options), parent)
    , m_name(std::move(name))
    , m_seconds(seconds) {
    m_duration.setSingleShot(true);
    connect(&m_duration, &QTimer::timeout, this, [this] { stop(QStringLiteral("time limit reached")); });
    m_second.setInterval(1000);
    connect(&m_second, &QTimer::timeout, this, &DecodePlayTask::report);
    // Nobody listens, but the sound is pulled in real time so the jitter buffer and the picture
    // clock run as they do in the client.
    m_output.setInterval(10);
    // Each tick pulls a hundredth of a second of sound, matching the 10 ms interval, and throws it
    // away: an output rate of 48000 would mean 480 frames per tick, times the channel count in
    // samples.
    connect(&m_output, &QTimer::timeout, this, [this] {
        std::vector<int16_t> out(size_t(media::kOutputSampleRate / 100 * media::kOutputChannels));
        m_mixer.mixInto(out.data(), media::kOutputSampleRate / 100);
    });
}

void DecodePlayTask::start() {
    // The player must exist before connecting, because the stream handlers, report() and stop()
    // use it unchecked. It keeps a pointer to m_mixer, which is declared earlier and so outlives
    // it.
    m_player = std::make_unique<media::RemoteMediaPlayer>(&m_mixer);
    connect(m_player.get(), &media::RemoteMediaPlayer::videoDecoded, this, &DecodePlayTask::onFrame);
    ClientTask::start();
}

void DecodePlayTask::onConnected() {
    m_stream = new rtmp::NetStream(connection(), this);
    m_stream->setBufferTime(0);
    connect(m_stream, &rtmp::NetStream::netStatus, this, &DecodePlayTask::onStreamStatus);
    connect(m_stream, &rtmp::NetStream::audioReceived, this, [this](quint32 ts, const QByteArray& p) {
        m_sawMedia = true;
        m_player->pushAudio(ts, p);
    });
    connect(m_stream, &rtmp::NetStream::videoReceived, this, [this](quint32 ts, const QByteArray& p) {
        m_sawMedia = true;
        m_player->pushVideo(ts, p);
    });
    m_stream->play(m_name);
    m_duration.start(int(m_seconds * 1000));
    m_second.start();
    m_output.start();
}

void DecodePlayTask::onStreamStatus(const rtmp::NetStatus& status) {
    if (options().verbose || status.level == QLatin1String("error"))
        printErr(QStringLiteral("%1 %2 %3").arg(status.level, status.code, status.description).trimmed());
    // An unpublish notice before any media does not end the run, so the task can keep waiting for
    // a publisher to appear.
    if (status.code == QLatin1String("NetStream.Play.UnpublishNotify") && m_sawMedia)
        stop(QStringLiteral("the publisher left"));
    else if (status.level == QLatin1String("error"))
        stop(QStringLiteral("refused (%1)").arg(status.code));
}

void DecodePlayTask::onFrame(const media::DecodedVideoFrame& frame) {
    ++m_frames;
    ++m_totalFrames;
    m_size = QStringLiteral("%1x%2").arg(frame.width).arg(frame.height);
    if (const auto stamp = media::TestPattern::readStamp(frame.y(), frame.width, frame.height, frame.width))
        m_lastCounter = stamp->counter;
}

void DecodePlayTask::report() {
    ++m_elapsedSeconds;
    const auto& stats = m_player->stats();
    // stats.audioFrames is a running total at the output rate, so the last value seen is
    // subtracted to get this second's share. It is then scaled to the source rate: 48000 new
    // frames at a 48000 output rate and a 16000 source rate print as 16000 samples.
    const qint64 outFrames = stats.audioFrames - m_audioFramesSeen;
    m_audioFramesSeen = stats.audioFrames;
    // Samples in the publisher's own rate, which is what he sent.
    const qint64 samples = stats.audioRate > 0 ? outFrames * stats.audioRate / media::kOutputSampleRate : 0;
    QString line = QStringLiteral("%1s video %2 frames").arg(m_elapsedSeconds).arg(m_frames);
    if (m_frames > 0)
        line += QStringLiteral(" %1 %2").arg(m_size, stats.videoCodec);
    line += QStringLiteral(", audio %1 samples").arg(samples);
    if (samples > 0)
        line += QStringLiteral(" %1 Hz %2").arg(stats.audioRate).arg(stats.audioCodec);
    if (m_lastCounter >= 0)
        line += QStringLiteral(", counter %1").arg(m_lastCounter);
    printOut(line);
    // Only the per-second values start over; m_totalFrames runs on for the summary. A counter of
    // -1 leaves that part out of the next line unless a new stamp is read.
    m_frames = 0;
    m_lastCounter = -1;
}

void DecodePlayTask::stop(const QString& reason) {
    if (isDone())
        return;
    m_duration.stop();
    m_second.stop();
    m_output.stop();
    if (m_stream)
        m_stream->close();
    printOut(QStringLiteral("decoded %1 video frames, %2 audio samples at %3 Hz: %4")
                 .arg(m_totalFrames)
                 .arg(m_player->stats().audioFrames)
                 .arg(media::kOutputSampleRate)
                 .arg(reason));
    if (!m_sawMedia)
        printErr(QStringLiteral("error: no media received"));
    // The exit code depends on the reason text, so the "refused" prefix written in
    // onStreamStatus() must stay in step with this test. A refusal wins even if media had arrived.
    finishAfterClose(reason.startsWith(QLatin1String("refused")) ? Exit::CallFailed
                     : m_sawMedia                                ? Exit::Ok
                                                                 : Exit::Timeout);
}

} // namespace brivo::tools
