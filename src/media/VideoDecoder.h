#pragma once

#include "media/AvHandles.h"
#include "media/DecodedVideoFrame.h"
#include "media/FlvPayloadReader.h"

#include <QList>

namespace brivo::media {

/// Decodes one stream's video tag bodies with libavcodec, whatever codec each body names: a codec
/// switch reopens the decoder, an AVC sequence header configures it. After an error or a switch,
/// input is skipped up to the next key frame so no broken picture is shown. Pictures larger than
/// kMaxPixels are refused. Not thread-bound, but used by one thread at a time.
class VideoDecoder {
public:
    static constexpr qint64 kMaxPixels = 1920 * 1088;

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    /// Decodes one body received at `timestamp`; returns the pictures it produced (0 or 1).
    QList<DecodedVideoFrame> decode(quint32 timestamp, QByteArrayView payload);

    /// The decoder's name, empty before the first body.
    QString codecName() const { return m_codecName; }
    /// Bodies that could not be used (bad header, unknown codec, decode errors).
    qint64 errorCount() const { return m_errors; }

private:
    bool open(const FlvVideoPacket& p);
    void fail(const QString& why);
    bool toFrame(const AVFrame* f, DecodedVideoFrame& out);

    AvCodecContextPtr m_ctx;
    AvPacketPtr m_packet;
    AvFramePtr m_frame;
    SwsPtr m_sws;
    int m_codecId = -1;
    QByteArray m_avcConfig;
    bool m_needKeyFrame = true;
    bool m_loggedFailure = false;
    QString m_codecName;
    qint64 m_errors = 0;
};

} // namespace brivo::media
