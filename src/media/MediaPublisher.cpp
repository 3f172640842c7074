/*
 * Turns captured pictures and sound into encoded messages and feeds them to an RTMP stream. Device
 * callbacks post their data through the gate to PublishEncoder, which encodes on its own thread
 * and pushes into the shared MediaSendQueue. Each push wakes the publisher through the notify
 * callback, and drain() then stamps messages and sends them from the publisher's thread while the
 * socket has room. Settings and begin/end travel to the encoder as queued calls, so its encoders
 * are touched by that thread alone. The devices are acquired only while a stream is set.
 */
#include "media/MediaPublisher.h"

#include "flv/FlvWriter.h"
#include "media/Camera.h"
#include "media/CodecTraits.h"
#include "media/FlvPayloadWriter.h"
#include "media/FrameGate.h"
#include "media/MediaLog.h"
#include "media/Microphone.h"
#include "rtmp/NetConnection.h"
#include "rtmp/NetStream.h"
#include "support/QueuedCall.h"

#include <QDateTime>
#include <algorithm>

namespace brivo::media {

namespace {
// Pictures waiting for the encoder beyond this are skipped before encoding: a slow machine sends fewer.
constexpr int kMaxFramesInFlight = 3;
} // namespace

PublishEncoder::PublishEncoder(std::shared_ptr<MediaSendQueue> queue, std::function<void()> notify)
    : m_queue(std::move(queue))
    , m_notify(std::move(notify)) {}

void PublishEncoder::setVideoSettings(const VideoEncoderSettings& settings) {
    // Equal settings are ignored once an encoder exists or has failed with them, so a failed open
    // is not repeated for every picture. Different settings clear the failure, and the next
    // picture opens a new encoder.
    if (settings == m_videoSettings && (m_video || m_videoFailed))
        return;
    m_videoSettings = settings;
    m_video.reset();
    m_videoFailed = false;
}

void PublishEncoder::setAudioSettings(const AudioEncoderSettings& settings) {
    if (settings == m_audioSettings && (m_audio || m_audioFailed))
        return;
    m_audioSettings = settings;
    m_audio.reset();
    m_audioFailed = false;
}

void PublishEncoder::begin() {
    m_active = true;
    // A new stream starts decodable: the codec configuration again, and a key frame.
    m_video.reset();
    m_videoFailed = false;
}

void PublishEncoder::end() {
    m_active = false;
    m_video.reset();
    m_audio.reset();
}

// The message enters the queue before the notification, so the drain that follows can find it. The
// notification is sent even if the queue dropped the message.
void PublishEncoder::push(OutgoingMedia m) {
    m_queue->push(std::move(m));
    m_notify();
}

// The encoder is created by the first picture after begin() or a settings change, not by those
// calls, so changes that arrive in a row cost one open. Pictures that come before begin() or after
// end() are discarded.
void PublishEncoder::encodeFrame(const CaptureFrame& frame) {
    if (!m_active || m_videoFailed)
        return;
    if (!m_video) {
        m_video = std::make_unique<VideoEncoder>(m_videoSettings);
        if (!m_video->open()) {
            m_video.reset();
            m_videoFailed = true;
            return;
        }
        m_queue->takeKeyFrameRequest(); // a new encoder starts with one anyway
        // The header is queued ahead of the picture with the same capture time. The queue keeps
        // video in order, so a player receives the configuration before any frame that needs it.
        // Codecs without a header return an empty one and send nothing.
        if (!m_video->sequenceHeader().isEmpty())
            push({OutgoingMedia::Kind::Video, frame.captureMs, m_video->sequenceHeader(), true, true});
    }
    // The request is taken before encoding, so the picture in hand becomes the key frame the queue
    // is waiting for; until one arrives it drops every other frame.
    if (m_queue->takeKeyFrameRequest())
        m_video->requestKeyFrame();
    for (const EncodedVideo& v : m_video->encode(frame, frame.captureMs))
        push({OutgoingMedia::Kind::Video, v.decodeMs, FlvPayloadWriter::video(m_videoSettings.codec, v),
              v.keyFrame, false});
}

void PublishEncoder::encodeSamples(const QVector<int16_t>& samples, qint64 captureMs, int sampleRate) {
    if (!m_active || m_audioFailed)
        return;
    if (m_audio && m_audio->sampleRate() != sampleRate)
        m_audio.reset(); // the microphone restarted at another rate
    if (!m_audio) {
        // The rate of the delivered samples overrides the configured one in a local copy, leaving
        // m_audioSettings comparable with what setAudioSettings() receives next.
        AudioEncoderSettings s = m_audioSettings;
        s.sampleRate = sampleRate;
        m_audio = std::make_unique<AudioEncoder>(s);
        // An encoder that settles on another rate is refused too: its input is not resampled here,
        // so the sound would play at the wrong speed and pitch.
        if (!m_audio->open() || m_audio->sampleRate() != sampleRate) {
            qCWarning(lcAudioEncoder) << "no encoder for" << sampleRate << "Hz";
            m_audio.reset();
            m_audioFailed = true;
            return;
        }
    }
    const AudioCodec codec = m_audio->settings().codec;
    // Whole milliseconds, rounded down: 320 samples at 16000 Hz give 20, while 256 samples at
    // 22050 Hz give 11.
    const int frameMs = m_audio->frameSize() * 1000 / sampleRate;
    for (const EncodedAudio& a : m_audio->encode(samples.constData(), int(samples.size()), captureMs))
        push({OutgoingMedia::Kind::Audio, a.captureMs, FlvPayloadWriter::audio(codec, sampleRate, a.data),
              false, false, frameMs});
}

MediaPublisher::MediaPublisher(QObject* parent)
    : QObject(parent)
    , m_queue(std::make_shared<MediaSendQueue>())
    , m_framesInFlight(std::make_shared<std::atomic<int>>(0))
    , m_framesSkipped(std::make_shared<std::atomic<qint64>>(0)) {
    // The thread starts with the first device: most streams of a client never send anything.
    m_thread.setObjectName(QStringLiteral("publish encoder"));
    // The callback runs on the encoding thread and may outlast the publisher, so it holds a
    // guarded pointer and shares ownership of the flag.
    QPointer<MediaPublisher> self(this);
    auto pending = std::make_shared<std::atomic<bool>>(false);
    m_encoder = new PublishEncoder(m_queue, [self, pending] {
        // Wake-ups are merged: while one drain is on its way, further pushes post nothing, since
        // that drain empties the queue for all of them.
        if (pending->exchange(true))
            return;
        if (MediaPublisher* publisher = self.data()) {
            queuedCall(publisher, [self, pending] {
                // Cleared before draining, not after. A message pushed just after the last pop
                // would otherwise find the flag still set, post nothing and stay in the queue
                // until some later push.
                pending->store(false);
                if (self)
                    self->drain();
            });
        }
    });
    m_encoder->moveToThread(&m_thread);
    m_encoderGate = std::make_shared<FrameGate>(m_encoder);
    connect(&m_thread, &QThread::finished, m_encoder, &QObject::deleteLater);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MediaPublisher::drain);
}

MediaPublisher::~MediaPublisher() {
    // Detaching comes first, so the devices are released and stop delivering before the gate
    // closes and the thread ends.
    attachCamera(nullptr);
    attachMicrophone(nullptr);
    // A frame callback that was already running when the camera was detached finishes its post
    // before this returns; later ones find the gate closed.
    m_encoderGate->close();
    // A thread that never ran never emits finished, so the deleteLater connected to it would not
    // happen and the encoder has to be deleted here.
    if (!m_thread.isRunning() && !m_thread.isFinished()) {
        delete m_encoder; // never started: nothing runs it
        return;
    }
    quitAndWait(m_thread);
}

void MediaPublisher::setVideoCodec(VideoCodec codec) {
    m_videoCodec = codec;
    updateVideoSettings();
}

// Swaps cameras: the old one is disconnected and released before the new one is connected. The
// encoder then gets the new size and rate, and capture starts only if a stream is already set.
void MediaPublisher::attachCamera(Camera* camera) {
    if (camera == m_camera)
        return;
    if (m_camera) {
        disconnect(m_cameraFrames);
        disconnect(m_cameraSettings);
        disconnect(m_cameraLost);
        m_camera->release(this);
    }
    m_camera = camera;
    if (camera) {
        m_thread.start(); // a running thread is left as it is
        PublishEncoder* encoder = m_encoder;
        auto gate = m_encoderGate;
        auto inFlight = m_framesInFlight;
        auto skipped = m_framesSkipped;
        // Runs on the capture thread; the picture is handed on to the encoding thread unless it is
        // full. Only the gate reaches the encoder from here: it may be going on another thread.
        m_cameraFrames = connect(
            camera, &Camera::frameCaptured, encoder,
            [encoder, gate, inFlight, skipped, fence = SlotFence()](const CaptureFrame& frame) {
                const auto held = fence.enter();
                // fetch_add returns the count before this picture: with 3 already waiting it
                // returns 3, and the fourth is undone and counted as skipped. Adding first and
                // checking afterwards keeps the test and the claim one atomic step.
                if (inFlight->fetch_add(1) >= kMaxFramesInFlight) {
                    inFlight->fetch_sub(1);
                    skipped->fetch_add(1);
                    return;
                }
                const bool posted = gate->post([encoder, inFlight, frame] {
                    encoder->encodeFrame(frame);
                    // The place is given back only after encoding, so the picture being encoded
                    // counts towards the limit as well as those still waiting.
                    inFlight->fetch_sub(1);
                });
                // With the gate closed the posted call never runs, so its place is returned here.
                if (!posted)
                    inFlight->fetch_sub(1);
            },
            Qt::DirectConnection);
        m_cameraSettings =
            connect(camera, &Camera::settingsChanged, this, &MediaPublisher::updateVideoSettings);
        updateVideoSettings();
    }
    updateCapture();
}

void MediaPublisher::attachMicrophone(Microphone* microphone) {
    if (microphone == m_microphone)
        return;
    if (m_microphone) {
        disconnect(m_micSamples);
        disconnect(m_micSettings);
        disconnect(m_micLost);
        m_microphone->release(this);
    }
    m_microphone = microphone;
    if (microphone) {
        m_thread.start();
        PublishEncoder* encoder = m_encoder;
        auto gate = m_encoderGate;
        // Runs on the capture thread, as the pictures' hand-off above.
        m_micSamples = connect(
            microphone, &Microphone::samplesCaptured, encoder,
            [encoder, gate, fence = SlotFence()](const QVector<int16_t>& samples, qint64 captureMs,
                                                 int sampleRate) {
                const auto held = fence.enter();
                // Sound has no in-flight limit, unlike pictures: a missing chunk would be heard as
                // a gap.
                gate->post([encoder, samples, captureMs, sampleRate] {
                    encoder->encodeSamples(samples, captureMs, sampleRate);
                });
            },
            Qt::DirectConnection);
        m_micSettings =
            connect(microphone, &Microphone::settingsChanged, this, &MediaPublisher::updateAudioSettings);
        updateAudioSettings();
    }
    updateCapture();
}

// Runs when the stream changes and again after each settings change, so players are also told of
// changes made in mid-stream. Without an open stream or a device it does nothing.
void MediaPublisher::sendMetaData() {
    if (!m_stream || m_stream->isClosed() || (!m_camera && !m_microphone))
        return;
    // Players learn the picture's size and rate and the codecs before the first frame.
    flv::MetaData meta;
    if (m_camera) {
        meta.append({QStringLiteral("width"), m_camera->width()});
        meta.append({QStringLiteral("height"), m_camera->height()});
        meta.append({QStringLiteral("framerate"), m_camera->fps()});
        meta.append({QStringLiteral("videocodecid"), int(VideoCodecTraits::of(m_videoCodec).flvId)});
        // Bytes per second become kilobits per second: 16000 gives 128. A bandwidth of 0 sets no
        // rate, so the field is left out.
        if (m_camera->bandwidth() > 0)
            meta.append({QStringLiteral("videodatarate"), m_camera->bandwidth() * 8.0 / 1000.0});
    }
    if (m_microphone) {
        const AudioCodecTraits& audio = AudioCodecTraits::of(m_microphone->codec());
        meta.append({QStringLiteral("audiocodecid"), audio.metaDataId});
        meta.append({QStringLiteral("audiosamplerate"), m_microphone->sampleRate()});
        meta.append({QStringLiteral("audiosamplesize"), 16});
        meta.append({QStringLiteral("stereo"), false});
        meta.append({QStringLiteral("audiodatarate"),
                     audio.dataRateKbps(m_microphone->sampleRate(), m_microphone->encodeQuality())});
    }
    QByteArray body;
    const QByteArray name = QByteArrayLiteral("@setDataFrame");
    // An AMF0 string written by hand: type marker 2, a 16-bit length with the high byte first,
    // then the characters. The 13 characters of the name give the length bytes 0 and 13.
    body.append(char(0x02));
    body.append(char(name.size() >> 8));
    body.append(char(name.size() & 0xFF));
    body.append(name);
    body.append(flv::FlvWriter::encodeMetaData(meta));
    // Stamped with the latest media time, so metadata sent in mid-stream does not jump back to
    // zero.
    m_stream->sendData(quint32(m_timestamps.latest()), body);
}

// The settings are copied on this thread and handed over by value, so the encoder never reads the
// camera object itself.
void MediaPublisher::updateVideoSettings() {
    VideoEncoderSettings s;
    s.codec = m_videoCodec;
    if (m_camera) {
        s.width = m_camera->width();
        s.height = m_camera->height();
        s.fps = m_camera->fps();
        s.bandwidth = m_camera->bandwidth();
        s.quality = m_camera->quality();
    }
    PublishEncoder* encoder = m_encoder;
    queuedCall(encoder, [encoder, s] { encoder->setVideoSettings(s); });
    sendMetaData();
}

void MediaPublisher::updateAudioSettings() {
    if (!m_microphone)
        return;
    AudioEncoderSettings s;
    s.codec = m_microphone->codec();
    s.sampleRate = m_microphone->sampleRate();
    s.quality = m_microphone->encodeQuality();
    PublishEncoder* encoder = m_encoder;
    queuedCall(encoder, [encoder, s] { encoder->setAudioSettings(s); });
    sendMetaData();
}

// Brings both devices in line with whether a stream is set. Called after every change of device or
// stream, so it may repeat an acquire or release that is already in force.
void MediaPublisher::updateCapture() {
    const bool sending = m_stream != nullptr;
    if (m_camera) {
        if (sending)
            m_camera->acquire(this);
        else
            m_camera->release(this);
    }
    if (m_microphone) {
        if (sending)
            m_microphone->acquire(this);
        else
            m_microphone->release(this);
    }
}

void MediaPublisher::setStream(rtmp::NetStream* stream) {
    if (stream == m_stream)
        return;
    m_stream = stream;
    // Leftovers of the previous stream are discarded and the clock restarts at zero before
    // anything is sent to the new one.
    m_queue->clear();
    m_retry.stop();
    m_timestamps.restart(QDateTime::currentMSecsSinceEpoch());
    PublishEncoder* encoder = m_encoder;
    // begin() is posted before updateCapture() starts the devices, so it is ahead of their first
    // pictures in the encoder's event queue; the other way round those would be discarded as
    // inactive.
    if (stream)
        queuedCall(encoder, [encoder] { encoder->begin(); });
    else
        queuedCall(encoder, [encoder] { encoder->end(); });
    updateCapture();
    sendMetaData();
}

// Sends until the queue is empty or the connection holds kSocketHighWater unsent bytes. Leaving
// the rest in the queue, not in the socket, is what lets the queue drop late video. Without an
// open stream the queue is emptied, so nothing old is sent later.
void MediaPublisher::drain() {
    if (!m_stream || m_stream->isClosed()) {
        m_queue->clear();
        return;
    }
    rtmp::NetConnection* connection = m_stream->connection();
    OutgoingMedia m;
    while (!connection || connection->bytesToWrite() < kSocketHighWater) {
        if (!m_queue->pop(m))
            return;
        // Stamped at sending, not at encoding, so messages dropped from the queue never take a
        // timestamp.
        const qint64 ts = m_timestamps.stamp(m);
        if (m.kind == OutgoingMedia::Kind::Audio) {
            m_stream->sendAudio(quint32(ts), m.payload);
            ++m_audioSent;
        } else {
            m_stream->sendVideo(quint32(ts), m.payload);
            ++m_videoSent;
        }
        if (m_observer)
            m_observer(m, quint32(ts));
    }
    // The socket is full: try again shortly; meanwhile the queue bounds what piles up.
    m_retry.start(5);
}

MediaPublisher::Stats MediaPublisher::stats() const {
    Stats s;
    s.audioSent = m_audioSent;
    s.videoSent = m_videoSent;
    s.capturedFramesSkipped = m_framesSkipped->load();
    s.queue = m_queue->stats();
    return s;
}

} // namespace brivo::media
