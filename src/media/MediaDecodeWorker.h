#pragma once

#include "media/AudioDecoder.h"
#include "media/DecodedVideoFrame.h"
#include "media/PcmAudio.h"
#include "media/VideoDecoder.h"

#include <QObject>
#include <atomic>

namespace brivo::media {

/// The decoders of one incoming stream, living on the stream's decoding thread. Bodies come in
/// through decodeVideo()/decodeAudio() (posted to its thread); results go out by signals, which
/// reach the player on its own thread queued.
class MediaDecodeWorker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void decodeVideo(quint32 timestamp, const QByteArray& payload);
    void decodeAudio(quint32 timestamp, const QByteArray& payload);

    /// Video bodies posted and not yet decoded (read on the player's thread to bound the queue).
    std::atomic<int> pendingVideo{0};
    std::atomic<int> pendingAudio{0};

signals:
    void videoDecoded(const brivo::media::DecodedVideoFrame& frame);
    void audioDecoded(quint32 timestamp, const brivo::media::PcmBufferPtr& pcm, const QString& codec,
                      int sourceRate);

private:
    VideoDecoder m_video;
    AudioDecoder m_audio;
};

} // namespace brivo::media
