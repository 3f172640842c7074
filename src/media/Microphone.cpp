/*
 * Takes sound from a capture source, applies the volume and the processing, and emits the result
 * for encoding. Samples pass through onSamples() on the capture thread, while the setters run on
 * the owner's thread; the volume crosses between them as an atomic. The codec determines the
 * capture rate, so changing it may restart a running device.
 */
#include "media/Microphone.h"

#include "media/CaptureSources.h"
#include "media/CodecTraits.h"
#include "media/MediaLog.h"
#include "support/QueuedCall.h"

#include <cmath>

namespace brivo::media {

Microphone::Microphone(int index, QString name, QByteArray deviceId, std::unique_ptr<MicrophoneSource> source,
                       QObject* parent)
    : CaptureDevice("microphone", index, std::move(name), std::move(deviceId), std::move(source),
                    lcMicrophone, parent) {
    if (auto* mic = static_cast<MicrophoneSource*>(this->source()))
        connect(
            mic, &MicrophoneSource::samplesCaptured, this,
            [this, fence = SlotFence()](const QVector<int16_t>& samples, qint64 captureMs, int sampleRate) {
                const auto held = fence.enter(); // made here while the capture thread runs
                onSamples(samples, captureMs, sampleRate);
            },
            Qt::DirectConnection);
}

Microphone::~Microphone() {
    shutDown(); // the capture thread reaches the processing until then
}

int Microphone::sampleRate() const {
    return AudioCodecTraits::of(m_codec).sampleRate(m_rate);
}

void Microphone::setCodec(AudioCodec codec, int rate, int quality) {
    if (codec == m_codec && rate == m_rate && quality == m_quality)
        return;
    // Read before the members change, because the rate derives from them. Capture restarts only if
    // it differs; a new quality alone is just announced.
    const int before = sampleRate();
    m_codec = codec;
    m_rate = rate;
    m_quality = quality;
    if (isRunning() && sampleRate() != before)
        restart();
    emit settingsChanged();
}

void Microphone::setVolume(double volume) {
    // NaN or infinity falls back to the default, since qBound cannot bring NaN into range.
    volume = std::isfinite(volume) ? qBound(0.0, volume, 1.0) : kDefaultVolume;
    if (m_volume.exchange(volume) != volume)
        emit volumeChanged();
}

std::function<void(CaptureSource*)> Microphone::starter() const {
    // The rate is computed now and stored in the function, so whichever thread runs it later does
    // not read the codec members.
    return [rate = sampleRate()](CaptureSource* source) {
        static_cast<MicrophoneSource*>(source)->start(rate);
    };
}

void Microphone::onSamples(QVector<int16_t> samples, qint64 captureMs, int sampleRate) {
    // Volume 0.75 gives a gain of 1.5: a sample of 1000 becomes 1500, and 30000 would be 45000 but
    // is held at 32767 instead of wrapping to a negative value.
    const double gain = m_volume.load() / kDefaultVolume;
    if (gain != 1.0)
        for (int16_t& s : samples)
            s = int16_t(qBound(-32768.0, std::round(s * gain), 32767.0));
    // Works in place and may change the capture time or leave no samples, in which case nothing is
    // emitted.
    m_processing.process(samples, captureMs, sampleRate);
    if (!samples.isEmpty())
        emit samplesCaptured(samples, captureMs, sampleRate);
}

} // namespace brivo::media
