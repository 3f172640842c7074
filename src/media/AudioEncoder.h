#pragma once

#include "media/MediaCodecs.h"

#include <QList>
#include <QString>
#include <QVector>
#include <cstdint>
#include <deque>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace brivo::media {

struct AudioEncoderSettings {
    AudioCodec codec = AudioCodec::Speex;
    int sampleRate =
        16000;       ///< Speex is always 16 kHz wideband; Nellymoser takes 8, 11.025, 16, 22.05, 44.1 kHz
    int quality = 8; ///< Speex 0..10
    bool operator==(const AudioEncoderSettings&) const = default;
};

/// Encodes mono 16-bit samples with libavcodec (the encoder of the codec's traits: libspeex,
/// nellymoser) into frames of the codec's size.
class AudioEncoder {
public:
    explicit AudioEncoder(const AudioEncoderSettings& settings);
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    bool open(QString* error = nullptr);
    bool isOpen() const { return m_ctx != nullptr; }
    const AudioEncoderSettings& settings() const { return m_settings; }
    int sampleRate() const { return m_settings.sampleRate; }
    /// Samples per coded frame.
    int frameSize() const;

    /// Encodes samples captured from captureMs on; consecutive calls continue the same clock unless
    /// their start is more than a frame away from where the last one ended.
    QList<EncodedAudio> encode(const int16_t* samples, int count, qint64 captureMs);

private:
    AudioEncoderSettings m_settings;
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    QVector<int16_t> m_pending;
    bool m_started = false;
    qint64 m_baseMs = 0;   // capture time where the clock last started
    qint64 m_consumed = 0; // samples encoded since then
    qint64 m_nextPts = 0;
    std::deque<std::pair<qint64, qint64>> m_times; // pts -> capture ms
};

} // namespace brivo::media
