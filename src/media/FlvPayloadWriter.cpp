/*
 * Each body is a header byte followed by the codec's bytes, and AVC puts a packet type and a
 * 24-bit composition time between the two. The Sorenson and AVC builders lay out their bytes here,
 * while audio() takes its header byte, and video() its whole body, from the codec's traits.
 */
#include "media/FlvPayloadWriter.h"

#include "media/CodecTraits.h"

namespace brivo::media {

namespace {

constexpr quint8 kSorensonCodec = 2, kAvcCodec = 7;
constexpr quint8 kKeyFrame = 1, kInterFrame = 2;

quint8 videoHeader(bool key, quint8 codec) {
    // An AVC key frame gives 1 << 4 | 7 = 0x17, a Sorenson inter frame 0x22.
    return quint8(((key ? kKeyFrame : kInterFrame) << 4) | codec);
}

} // namespace

// Each limit belongs to the field above it: 8000 and 16000 both give 1, 22050 gives 2 and 44100
// gives 3.
quint8 FlvPayloadWriter::rateField(int rate) {
    if (rate < 8000)
        return 0;
    if (rate < 16538)
        return 1;
    if (rate < 33075)
        return 2;
    return 3;
}

// Format 6 with rate field 1 gives 0x60 | 0x04 | 0x02 = 0x66. The mask keeps a larger rate field
// from spilling into the format bits.
quint8 FlvPayloadWriter::soundHeader(quint8 format, quint8 rateField) {
    // Low bits: 16-bit samples (0x02), mono (0x00).
    return quint8(format << 4 | (rateField & 3) << 2 | 0x02);
}

quint8 FlvPayloadWriter::audioHeader(AudioCodec codec, int sampleRate) {
    return AudioCodecTraits::of(codec).flvHeader(sampleRate);
}

QByteArray FlvPayloadWriter::audio(AudioCodec codec, int sampleRate, const QByteArray& frame) {
    QByteArray out;
    out.reserve(frame.size() + 1);
    out.append(char(audioHeader(codec, sampleRate)));
    out.append(frame);
    return out;
}

QByteArray FlvPayloadWriter::sorenson(bool keyFrame, const QByteArray& picture) {
    QByteArray out;
    out.reserve(picture.size() + 1);
    out.append(char(videoHeader(keyFrame, kSorensonCodec)));
    out.append(picture);
    return out;
}

static QByteArray avcPacket(bool key, quint8 packetType, int compositionMs, const QByteArray& body) {
    QByteArray out;
    out.reserve(body.size() + 5);
    out.append(char(videoHeader(key, kAvcCodec)));
    out.append(char(packetType));
    // Without the bound, a larger value would lose its top bits and could change sign; -1 is
    // written as FF FF FF.
    const qint32 ct = qBound(-0x800000, compositionMs, 0x7FFFFF); // signed 24 bits
    out.append(char((ct >> 16) & 0xFF));
    out.append(char((ct >> 8) & 0xFF));
    out.append(char(ct & 0xFF));
    out.append(body);
    return out;
}

QByteArray FlvPayloadWriter::avcSequenceHeader(const QByteArray& configurationRecord) {
    // Marked as a key frame, so isKeyFrame() is true for a sequence header too.
    return avcPacket(true, 0, 0, configurationRecord);
}

QByteArray FlvPayloadWriter::avcNalUnits(bool keyFrame, int compositionMs, const QByteArray& nalUnits) {
    return avcPacket(keyFrame, 1, compositionMs, nalUnits);
}

QByteArray FlvPayloadWriter::video(VideoCodec codec, const EncodedVideo& frame) {
    return VideoCodecTraits::of(codec).payload(frame);
}

bool FlvPayloadWriter::isKeyFrame(const QByteArray& videoPayload) {
    return !videoPayload.isEmpty() && (quint8(videoPayload[0]) >> 4) == kKeyFrame;
}

} // namespace brivo::media
