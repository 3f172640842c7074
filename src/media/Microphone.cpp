#include "media/Microphone.h"

#include "media/CaptureSources.h"
#include "media/CodecTraits.h"
#include "media/MediaLog.h"

#include <cmath>

namespace brivo::media {

Microphone::Microphone(int index, QString name, QByteArray deviceId, std::unique_ptr<MicrophoneSource> source,
                       QObject* parent)
    : CaptureDevice(parent)
    , m_index(index)
    , m_name(std::move(name))
    , m_deviceId(std::move(deviceId))
    , m_source(std::move(source)) {
    m_thread.setObjectName(QStringLiteral("microphone ") + m_name);
    if (!m_source) {
        m_available = false;
        return;
    }
    m_thread.start();
    m_source->moveToThread(&m_thread);
    connect(m_source.get(), &MicrophoneSource::samplesCaptured, this, &Microphone::onSamples,
            Qt::DirectConnection);
    connect(m_source.get(), &MicrophoneSource::failed, this, [this](const QString& reason) {
        qCWarning(lcMicrophone) << m_name << "failed:" << reason;
        emit failed(reason);
    });
}

Microphone::~Microphone() {
    forgetUsers();
    if (m_source) {
        MicrophoneSource* source = m_source.release();
        QMetaObject::invokeMethod(
            source,
            [source] {
                source->stop();
                delete source;
            },
            Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
}

int Microphone::sampleRate() const {
    return AudioCodecTraits::of(m_codec).sampleRate(m_rate);
}

void Microphone::setCodec(AudioCodec codec, int rate, int quality) {
    if (codec == m_codec && rate == m_rate && quality == m_quality)
        return;
    const int before = sampleRate();
    m_codec = codec;
    m_rate = rate;
    m_quality = quality;
    if (m_running && sampleRate() != before)
        restart();
    emit settingsChanged();
}

void Microphone::setVolume(double volume) {
    volume = std::isfinite(volume) ? qBound(0.0, volume, 1.0) : kDefaultVolume;
    if (m_volume.exchange(volume) != volume)
        emit volumeChanged();
}

void Microphone::restart() {
    const bool want = isCapturing();
    if (!m_source || (!want && !m_running))
        return;
    MicrophoneSource* source = m_source.get();
    const int rate = sampleRate();
    QMetaObject::invokeMethod(source, [source, want, rate] {
        source->stop();
        if (want)
            source->start(rate);
    });
    m_running = want;
    if (!want)
        m_processing.captureStopped();
}

void Microphone::onSamples(QVector<int16_t> samples, qint64 captureMs, int sampleRate) {
    const double gain = m_volume.load() / kDefaultVolume;
    if (gain != 1.0)
        for (int16_t& s : samples)
            s = int16_t(qBound(-32768.0, std::round(s * gain), 32767.0));
    m_processing.process(samples, captureMs, sampleRate);
    if (!samples.isEmpty())
        emit samplesCaptured(samples, captureMs, sampleRate);
}

} // namespace brivo::media
