#pragma once

#include "media/AvHandles.h"
#include "media/FlvPayloadReader.h"
#include "media/PcmAudio.h"

#include <memory>

namespace brivo::media {

class PcmResampler;

/// Decodes one stream's audio tag bodies with libavcodec into the mixer's format, whatever codec
/// and rate each body names (a change reopens the decoder). Corrupt or unknown input yields no
/// samples and is logged once. Used by one thread at a time.
class AudioDecoder {
public:
    /// A body never yields more than this (a second of output).
    static constexpr qint64 kMaxFramesPerBody = kOutputSampleRate;

    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    /// Decodes one body; the samples it produced (possibly none) in the mixer's format.
    PcmBuffer decode(QByteArrayView payload);

    QString codecName() const { return m_codecName; }
    /// Sample rate the publisher sends at, 0 before the first body.
    int sourceRate() const { return m_rate; }
    qint64 errorCount() const { return m_errors; }

private:
    struct Setup {
        int format = -1;
        int rate = 0;
        int channels = 0;
        int bits = 0;
        bool operator==(const Setup&) const = default;
    };
    bool open(const FlvAudioPacket& p, const Setup& setup);
    void fail(const QString& why);

    AvCodecContextPtr m_ctx;
    AvParserPtr m_parser;
    AvPacketPtr m_packet;
    AvFramePtr m_frame;
    PcmBuffer m_pending;
    std::unique_ptr<PcmResampler> m_resampler;
    Setup m_setup;
    QByteArray m_aacConfig;
    bool m_loggedFailure = false;
    QString m_codecName;
    int m_rate = 0;
    qint64 m_errors = 0;
};

} // namespace brivo::media
