#pragma once

#include "media/CaptureFrame.h"
#include "media/MediaCodecs.h"

#include <QList>
#include <QString>
#include <deque>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace brivo::media {

/// What the camera asks of the encoder.
struct VideoEncoderSettings {
    VideoCodec codec = VideoCodec::SorensonH263;
    int width = 320;
    int height = 240;
    int fps = 30;
    int bandwidth = 0; ///< bytes per second; 0 = no limit
    int quality = 0;   ///< 1..100; 0 = whatever holds the bandwidth
    int keyFrameSeconds = 2;
    bool operator==(const VideoEncoderSettings&) const = default;
};

/// Encodes captured pictures with libavcodec, through the encoder and options of the codec's traits
/// (Sorenson H.263 through `flv`, H.264 through libx264 in baseline with zero latency). Pictures of
/// another size are scaled to the settings' size.
///
/// Rate and quality: a quality of 1..100 maps linearly onto the quantiser, 100 -> 2 and 1 -> 31 for
/// H.263 (constant quantiser), 100 -> 18 and 1 -> 51 as x264's constant rate factor. A bandwidth sets
/// the bit rate (and, for H.264, a one-second buffer); with both set the quantiser may not go above
/// the quality's value. With neither, 16384 bytes per second is the target.
class VideoEncoder {
public:
    explicit VideoEncoder(const VideoEncoderSettings& settings);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    bool open(QString* error = nullptr);
    bool isOpen() const { return m_ctx != nullptr; }
    const VideoEncoderSettings& settings() const { return m_settings; }

    /// The FLV body to send before the first frame (H.264's decoder configuration); empty for a codec
    /// without one.
    const QByteArray& sequenceHeader() const { return m_sequenceHeader; }

    /// The next picture will be a key frame (after frames were dropped on the way out).
    void requestKeyFrame() { m_forceKey = true; }

    /// Encodes one picture taken at ms; returns the coded frames that came out (none, one or more).
    QList<EncodedVideo> encode(const CaptureFrame& frame, qint64 ms);
    QList<EncodedVideo> flush();

    static int h263Quantiser(int quality);
    static int h264RateFactor(int quality);

private:
    QList<EncodedVideo> drain();

    VideoEncoderSettings m_settings;
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scale = nullptr;
    QByteArray m_sequenceHeader;
    std::deque<std::pair<qint64, qint64>> m_times; // pts -> capture ms
    qint64 m_lastPts = -1;
    qint64 m_firstMs = 0;
    bool m_forceKey = false;
};

} // namespace brivo::media
