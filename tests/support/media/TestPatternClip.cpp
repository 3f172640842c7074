/*
 * Encodes test pictures at 15 per second and writes them to an FLV file, interleaved with sound
 * tags that carry the same timestamps. The pictures pass through the encoder, so a tag's time
 * comes from the coded picture, not from the loop.
 */
#include "TestPatternClip.h"

#include "flv/FlvWriter.h"
#include "media/FlvPayloadWriter.h"
#include "media/TestPattern.h"
#include "media/VideoEncoder.h"

#include <QFile>

namespace brivo::test {

bool writeTestPatternClip(const QString& path, int frames, int width, int height) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    flv::FlvWriter writer(&file);
    writer.writeHeader(true, true);
    media::VideoEncoder encoder({media::VideoCodec::SorensonH263, width, height, 15, 0, 80, 10});
    if (!encoder.open())
        return false;
    auto write = [&writer](const QList<media::EncodedVideo>& coded) {
        for (const auto& v : coded)
            writer.writeTag(flv::TagType::Video, quint32(v.decodeMs),
                            media::FlvPayloadWriter::video(media::VideoCodec::SorensonH263, v));
    };
    // One picture's worth of sound: 44100 / 15 = 2940 sample pairs of 4 bytes.
    const QByteArray tone(2940 * 4, '\x40');
    for (int i = 0; i < frames; ++i) {
        // Computed from the index so rounding never adds up: 0, 66, 133, and exactly 1000 at
        // picture 15.
        const qint64 ms = i * 1000 / 15;
        write(encoder.encode(media::TestPattern::frame({quint32(i), ms}, width, height), ms));
        writer.writeTag(flv::TagType::Audio, quint32(ms),
                        QByteArray(1, '\x3E') + tone); // linear PCM, 44.1 kHz stereo
    }
    // Writes whatever pictures the encoder still holds.
    write(encoder.flush());
    return writer.errorString().isEmpty();
}

} // namespace brivo::test
