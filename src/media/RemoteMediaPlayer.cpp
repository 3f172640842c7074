#include "media/RemoteMediaPlayer.h"

#include "media/AudioMixer.h"
#include "media/MediaDecodeWorker.h"
#include "media/PlaybackLog.h"
#include "support/QueuedCall.h"

#include <QThread>
#include <cmath>
#include <cstring>

#include "media/VideoFrames.h"

#include <QVideoSink>

namespace brivo::media {

namespace {
// Registered during static initialisation because queued signals carry these types between
// threads.
const int kMetaTypes = [] {
    qRegisterMetaType<DecodedVideoFrame>();
    qRegisterMetaType<PcmBufferPtr>();
    return 0;
}();

// Key frames and AVC sequence headers start a picture again after dropped bodies.
bool startsPicture(const QByteArray& payload) {
    if (payload.isEmpty())
        return false;
    // The first byte holds the frame type in its high half and the codec in its low half. 0x17
    // gives type 1 and passes; 0x27 followed by 1 gives type 2, codec 7 and no sequence header, so
    // it does not.
    const int frameType = quint8(payload[0]) >> 4;
    const int codec = quint8(payload[0]) & 0x0F;
    return frameType == 1 || (codec == 7 && payload.size() > 1 && payload[1] == 0);
}
} // namespace

struct RemoteMediaPlayer::AudioSource : MixerSource {
    JitterBuffer buffer;
    // Fixed point with 16 fraction bits: 65536 is full volume, 32768 half and 131072 the maximum
    // of 2.
    int64_t gain = 65536;
    void mixInto(int32_t* accumulator, qint64 frames) override { buffer.mixInto(accumulator, frames, gain); }
};

RemoteMediaPlayer::RemoteMediaPlayer(AudioMixer* mixer, QObject* parent)
    : QObject(parent)
    , m_mixer(mixer)
    , m_source(std::make_unique<AudioSource>())
    , m_thread(new QThread(this))
    , m_worker(new MediaDecodeWorker) {
    (void)kMetaTypes;
    m_thread->setObjectName(QStringLiteral("decode"));
    m_worker->moveToThread(m_thread);
    // Results come back through queuedCall, not queued signals: Qt copies a queued signal's
    // arguments where ThreadSanitizer cannot see the hand-off.
    connect(
        m_worker, &MediaDecodeWorker::videoDecoded, m_worker,
        [this](const DecodedVideoFrame& frame) {
            queuedCall(this, [this, frame] { onVideoDecoded(frame); });
        },
        Qt::DirectConnection);
    connect(
        m_worker, &MediaDecodeWorker::audioDecoded, m_worker,
        [this](quint32 timestamp, const PcmBufferPtr& pcm, const QString& codec, int sourceRate) {
            queuedCall(this, [this, timestamp, pcm, codec, sourceRate] {
                onAudioDecoded(timestamp, pcm, codec, sourceRate);
            });
        },
        Qt::DirectConnection);
    m_thread->start();
    m_elapsed.start();
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &RemoteMediaPlayer::showDue);
    m_voiceGone.setSingleShot(true);
    m_voiceGone.setInterval(VoiceActivity::kHoldMs);
    connect(&m_voiceGone, &QTimer::timeout, this, [this] {
        const bool before = m_voice.speaking();
        if (m_voice.quiet(VoiceActivity::kHoldMs) != before)
            emit speakingChanged();
    });
    if (m_mixer)
        m_mixer->addSource(m_source.get());
}

RemoteMediaPlayer::~RemoteMediaPlayer() {
    if (m_mixer)
        m_mixer->removeSource(m_source.get());
    quitAndWait(*m_thread);
    delete m_worker; // its thread has ended, so it can go from here
}

const JitterBuffer& RemoteMediaPlayer::jitterBuffer() const {
    return m_source->buffer;
}

void RemoteMediaPlayer::pushAudio(quint32 timestamp, const QByteArray& payload) {
    ++m_stats.audioBodies;
    if (m_audioMuted)
        return;
    if (m_worker->pendingAudio.load() >= kMaxPendingAudio)
        return; // the decoder is far behind real time; what it has is already too late
    ++m_worker->pendingAudio;
    MediaDecodeWorker* worker = m_worker;
    queuedCall(worker, [worker, timestamp, payload] { worker->decodeAudio(timestamp, payload); });
}

void RemoteMediaPlayer::pushVideo(quint32 timestamp, const QByteArray& payload) {
    ++m_stats.videoBodies;
    if (m_worker->pendingVideo.load() >= kMaxPendingVideo)
        m_skipToKeyFrame = true;
    if (m_skipToKeyFrame) {
        if (!startsPicture(payload)) {
            ++m_stats.videoDropped;
            return;
        }
        m_skipToKeyFrame = false;
    }
    if (m_lastPresentMs < 0)
        m_lastPresentMs = m_elapsed.elapsed(); // the blank time counts from the first picture's arrival
    // A timestamp far back is a restarted publisher: his time starts again.
    if (m_newestVideoMs < 0 || qint64(timestamp) > m_newestVideoMs ||
        m_newestVideoMs - qint64(timestamp) > VideoClock::kResyncMs)
        m_newestVideoMs = timestamp;
    ++m_worker->pendingVideo;
    MediaDecodeWorker* worker = m_worker;
    queuedCall(worker, [worker, timestamp, payload] { worker->decodeVideo(timestamp, payload); });
}

void RemoteMediaPlayer::setVolume(qreal volume) {
    m_volume = std::clamp(volume, 0.0, 2.0);
    if (!m_audioMuted)
        m_source->gain = std::llround(m_volume * 65536.0);
}

void RemoteMediaPlayer::setAudioMuted(bool muted) {
    if (muted == m_audioMuted)
        return;
    m_audioMuted = muted;
    m_source->gain = muted ? 0 : std::llround(m_volume * 65536.0);
}

void RemoteMediaPlayer::addVideoSink(QVideoSink* sink) {
    if (sink && !m_sinks.contains(sink))
        m_sinks.append(sink);
}

void RemoteMediaPlayer::removeVideoSink(QVideoSink* sink) {
    m_sinks.removeAll(sink);
}

void RemoteMediaPlayer::onAudioDecoded(quint32 timestamp, const PcmBufferPtr& pcm, const QString& codec,
                                       int sourceRate) {
    m_stats.audioFrames += pcm->frameCount();
    m_stats.audioCodec = codec;
    m_stats.audioRate = sourceRate;
    m_lastAudioMs = m_elapsed.elapsed();
    m_source->buffer.push(timestamp, *pcm);
    followVoice(*pcm);
    emit audioDecoded(timestamp, pcm->frameCount());
}

void RemoteMediaPlayer::followVoice(const PcmBuffer& pcm) {
    // Judged as it is decoded, a jitter buffer's delay before it plays: early enough for a ring.
    const bool before = m_voice.speaking();
    const int ms = int(pcm.durationMs());
    if (ms > 0)
        m_voice.update(
            VoiceActivity::levelDbfs(pcm.samples.constData(), long(pcm.frameCount()), kOutputChannels), ms);
    m_voiceGone.start();
    if (m_voice.speaking() != before)
        emit speakingChanged();
}

void RemoteMediaPlayer::onVideoDecoded(const DecodedVideoFrame& frame) {
    ++m_stats.videoDecoded;
    m_stats.videoCodec = frame.codec;
    m_stats.width = frame.width;
    m_stats.height = frame.height;
    emit videoDecoded(frame);
    m_scheduler.push(frame);
    // An active timer will pick the picture up; an idle one means the scheduler had run empty.
    if (!m_tick.isActive())
        showDue();
}

void RemoteMediaPlayer::showDue() {
    const qint64 now = m_elapsed.elapsed();
    const JitterBuffer& audio = m_source->buffer;
    std::optional<qint64> audioMs;
    if (audio.isPlaying() && m_lastAudioMs >= 0 && now - m_lastAudioMs < 500)
        audioMs = audio.playbackTimeMs();
    qint64 clock = m_clock.now(audioMs, m_scheduler.nextTimestamp(), now);
    // On the wall clock the picture never lags the newest one received by more than a little.
    if (!m_clock.followsAudio() && m_newestVideoMs >= 0 && clock < m_newestVideoMs - kBacklogMs)
        clock = m_newestVideoMs - kLiveLagMs;
    // Pictures may lead the sound a little: lip sync holds within 40 ms and the picture comes sooner.
    clock += kVideoLeadMs;
    // The first picture waits a moment: a joiner's backlog comes in a burst, and its newest
    // pictures, not the old key frame it starts with, are the ones to show first.
    if (!m_presented && now - m_lastPresentMs < kFirstHoldMs) {
        m_tick.start(int(kFirstHoldMs - (now - m_lastPresentMs)));
        return;
    }
    const qint64 droppedBefore = m_scheduler.droppedFrames();
    if (auto frame = m_scheduler.take(clock)) {
        const bool blank = now - m_lastPresentMs > kMaxBlankMs;
        const bool backlog = m_newestVideoMs - qint64(frame->timestamp) > kBacklogMs &&
                             clock - qint64(frame->timestamp) > kBacklogMs;
        if (backlog && !blank) {
            ++m_stats.videoDropped; // newer ones are on their way through the decoder: this one is past
        } else {
            present(*frame);
            m_presented = true;
            m_lastPresentMs = now;
        }
    }
    m_stats.videoDropped += m_scheduler.droppedFrames() - droppedBefore;
    // Wake up when the next picture is due, not on a fixed beat: many streams, few wake-ups.
    if (const auto next = m_scheduler.nextTimestamp())
        m_tick.start(int(std::clamp<qint64>(*next - clock, 2, 40)));
}

void RemoteMediaPlayer::present(const DecodedVideoFrame& frame) {
    m_current = frame;
    ++m_stats.videoShown;
    // Sinks destroyed elsewhere have turned into null pointers by now.
    m_sinks.removeAll(nullptr);
    for (const QPointer<QVideoSink>& sink : std::as_const(m_sinks))
        showI420(sink, frame.width, frame.height, frame.y(), qint64(frame.timestamp) * 1000);
    emit frameShown(frame);
}

} // namespace brivo::media
