/*
 * Sums clips and continuous sources into 16-bit output frames, applies the volume and reports the
 * result to the echo reference. Data moves by pull: the sink reads MixerStream, which calls
 * mixInto(), or the owner of a manual mixer calls mixInto() itself. ensureDevice() tries to open
 * the output only once; after a failure m_deviceBroken stays set, and later clips are logged and
 * announced but get no voice. Voices leave the list when they run out or the output fails, while
 * sources stay until removed.
 */
#include "media/AudioMixer.h"
#include "media/EchoReference.h"
#include "media/MediaLog.h"
#include "media/MicrophoneProcessing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QIODevice>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace brivo::media {

// The sink pulls from here; it always has data, silence when nothing plays.
class MixerStream : public QIODevice {
public:
    explicit MixerStream(AudioMixer* mixer)
        : m_mixer(mixer) {}
    /// Bytes the device holds that have not reached the speaker yet.
    std::function<qint64()> queued;
    bool isSequential() const override { return true; }
    // Positive at all times, so the sink does not take the endless stream for an empty one.
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Only whole frames are written: a request for 10 bytes gives 2 stereo frames, 8 bytes.
        // With 17640 bytes queued the delay is 4410 frames, or 100 ms.
        const qint64 frameBytes = qint64(sizeof(int16_t)) * kOutputChannels;
        const qint64 frames = maxSize / frameBytes;
        const qint64 delayMs = queued ? queued() / frameBytes * 1000 / kOutputSampleRate : 0;
        m_mixer->mixInto(reinterpret_cast<int16_t*>(data), frames, delayMs);
        return frames * frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    AudioMixer* m_mixer;
};

// The sink reads from the stream, so it is declared after it and destroyed first.
struct AudioMixer::Device {
    std::unique_ptr<MixerStream> stream;
    std::unique_ptr<QAudioSink> sink;
};

AudioMixer::AudioMixer(Output output, QObject* parent)
    : QObject(parent)
    , m_output(output)
    , m_echo(std::make_shared<EchoReference>()) {}

AudioMixer::~AudioMixer() {
    if (m_device && m_device->sink)
        m_device->sink->stop();
}

AudioMixer* AudioMixer::instance() {
    // The sound device belongs to the application's thread. A thread of its own (a headless session
    // of the load bot) gets a mixer of its own that nothing plays: its owner pulls it, and no mixer
    // is ever touched from two threads.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        static AudioMixer* mixer = new AudioMixer(Output::Device, nullptr); // lives to the end of the process
        return mixer;
    }
    // Destroyed when its thread ends, so the returned pointer must not be used beyond that.
    static thread_local std::unique_ptr<AudioMixer> own;
    if (!own)
        own = std::make_unique<AudioMixer>(Output::Manual);
    return own.get();
}

bool AudioMixer::hasDevice() const {
    return m_device != nullptr && !m_deviceBroken;
}

int AudioMixer::play(const PcmBufferPtr& clip, const QString& name) {
    if (!clip || clip->frameCount() == 0)
        return 0;
    m_started.append(name);
    const int id = m_nextId++;
    if (m_output == Output::Device) {
        ensureDevice();
        if (!hasDevice()) {
            // No device: the sound is silent, which is not an error.
            emit soundStarted(name);
            return id;
        }
    }
    m_voices.push_back(Voice{id, clip, 0});
    emit soundStarted(name);
    emit activeVoiceCountChanged(activeVoiceCount());
    return id;
}

// Null and repeated sources are ignored; a repeated one would be pulled twice per mix. Unlike a
// clip, a source is kept even when there is no device.
void AudioMixer::addSource(MixerSource* source) {
    if (!source || std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
        return;
    if (m_output == Output::Device)
        ensureDevice();
    m_sources.push_back(source);
}

void AudioMixer::removeSource(MixerSource* source) {
    std::erase(m_sources, source);
}

void AudioMixer::setVolume(qreal volume) {
    m_volume = std::clamp(volume, 0.0, 1.0);
}

void AudioMixer::mixInto(int16_t* out, qint64 frames, qint64 playoutDelayMs) {
    if (frames <= 0)
        return;
    const qint64 n = frames * kOutputChannels;
    const qint64 playoutMs = QDateTime::currentMSecsSinceEpoch() + playoutDelayMs;
    if (m_voices.empty() && m_sources.empty()) {
        std::fill(out, out + n, int16_t(0));
        m_outputLevel = 0;
        m_echo->played(out, frames, playoutMs); // silence too: the far end's time runs on
        return;
    }
    // Summed in 32 bits, so overlapping sounds may pass the 16-bit range until the clamp below.
    m_accumulator.assign(size_t(n), 0);
    for (MixerSource* source : m_sources)
        source->mixInto(m_accumulator.data(), frames);
    for (Voice& v : m_voices) {
        const qint64 left = v.clip->frameCount() - v.position;
        // Counted in samples, not frames: with 100 frames left and 441 wanted, 200 stereo samples
        // are added, the position moves by 100 and the rest of the block keeps what the others put
        // there.
        const qint64 take = std::min(left, frames) * kOutputChannels;
        const int16_t* src = v.clip->samples.constData() + v.position * kOutputChannels;
        for (qint64 i = 0; i < take; ++i)
            m_accumulator[size_t(i)] += src[i];
        v.position += take / kOutputChannels;
    }
    // Volume as a 16.16 fixed-point gain keeps the inner loop integer-only.
    const int64_t gain = std::llround(m_volume * 65536.0);
    int peak = 0;
    for (qint64 i = 0; i < n; ++i) {
        // Volume comes before the clamp: a sum of 40000 at volume 0.5 (gain 32768) gives 20000,
        // while at full volume it is cut to 32767.
        const int64_t s = (int64_t(m_accumulator[size_t(i)]) * gain) >> 16;
        out[i] = int16_t(std::clamp<int64_t>(s, -32768, 32767));
        peak = std::max(peak, std::abs(int(out[i])));
    }
    // Silence counts as a peak of 1, since log10(0) is not finite. Full scale is 0 dB and gives
    // level 1; a peak at kMeterFloorDb gives 0.
    const double db = 20 * std::log10(std::max(peak, 1) / 32768.0);
    m_outputLevel = std::clamp(1.0 - db / MicrophoneProcessing::kMeterFloorDb, 0.0, 1.0);
    m_echo->played(out, frames, playoutMs);
    // Finished voices go after the mixing loop, and the signal after the erase, so a slot that
    // calls play() finds a settled list.
    const auto before = m_voices.size();
    std::erase_if(m_voices, [](const Voice& v) { return v.position >= v.clip->frameCount(); });
    if (m_voices.size() != before)
        emit activeVoiceCountChanged(activeVoiceCount());
}

void AudioMixer::dropVoices() {
    if (m_voices.empty())
        return;
    m_voices.clear();
    emit activeVoiceCountChanged(0);
}

void AudioMixer::ensureDevice() {
    if (m_deviceTried)
        return;
    m_deviceTried = true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        qCInfo(lcAudioMixer) << "no audio output device; sounds are silent";
        m_deviceBroken = true;
        emit outputMissingChanged();
        return;
    }
    QAudioFormat format;
    format.setSampleRate(kOutputSampleRate);
    format.setChannelCount(kOutputChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        qCInfo(lcAudioMixer) << "output device does not take 44.1 kHz stereo; sounds are silent";
        m_deviceBroken = true;
        emit outputMissingChanged();
        return;
    }
    m_device = std::make_unique<Device>();
    m_device->stream = std::make_unique<MixerStream>(this);
    m_device->stream->open(QIODevice::ReadOnly);
    m_device->sink = std::make_unique<QAudioSink>(device, format);
    QAudioSink* sink = m_device->sink.get();
    m_device->stream->queued = [sink] {
        return qint64(sink->bufferSize()) - qint64(sink->bytesFree());
    };
    // m_device is kept after an error, because this runs inside its sink's own signal;
    // m_deviceBroken is what turns hasDevice() false.
    connect(m_device->sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_device && m_device->sink->error() != QAudio::NoError) {
            qCInfo(lcAudioMixer) << "audio output stopped with error" << m_device->sink->error();
            m_deviceBroken = true;
            dropVoices();
            emit outputMissingChanged();
        }
    });
    // Comes last, because the sink may pull as soon as it starts: the stream must be open and its
    // queued function set by then.
    m_device->sink->start(m_device->stream.get());
}

} // namespace brivo::media
