/*
 * Runs posted bodies through the stream's two decoders and emits what comes out.
 */
#include "media/MediaDecodeWorker.h"

namespace brivo::media {

void MediaDecodeWorker::decodeVideo(quint32 timestamp, const QByteArray& payload) {
    // Counted down before decoding, so a body that yields no picture leaves the count too.
    --pendingVideo;
    for (DecodedVideoFrame& frame : m_video.decode(timestamp, payload))
        emit videoDecoded(frame);
}

void MediaDecodeWorker::decodeAudio(quint32 timestamp, const QByteArray& payload) {
    --pendingAudio;
    auto pcm = std::make_shared<PcmBuffer>(m_audio.decode(payload));
    if (pcm->frameCount() > 0)
        emit audioDecoded(timestamp, pcm, m_audio.codecName(), m_audio.sourceRate());
}

} // namespace brivo::media
