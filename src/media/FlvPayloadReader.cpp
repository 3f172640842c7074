/*
 * Splits an FLV tag body into its header fields and a copy of the codec bytes. Both readers take
 * the first byte apart by bits, let the codec or format decide how many more header bytes follow,
 * and move the offset `at` past them. What remains from `at` becomes the packet's data. A body
 * that is empty, cut inside its header or of an unknown kind ends in refuse(), so no half-filled
 * packet gets out.
 */
#include "media/FlvPayloadReader.h"

namespace brivo::media {

namespace {

template <class T>
std::optional<T> refuse(QString* error, const char* why) {
    if (error)
        *error = QString::fromLatin1(why);
    return std::nullopt;
}

// The cast keeps bytes from 0x80 up positive where char is signed; the shifts and comparisons
// below rely on that.
quint8 byteAt(QByteArrayView b, qsizetype i) {
    return quint8(b[i]);
}

} // namespace

std::optional<FlvVideoPacket> FlvPayloadReader::readVideo(QByteArrayView payload, QString* error) {
    if (payload.isEmpty())
        return refuse<FlvVideoPacket>(error, "empty video body");
    FlvVideoPacket p;
    // A first byte of 0x17 gives frame type 1 and codec 7, an AVC key frame.
    p.frameType = byteAt(payload, 0) >> 4;
    p.codecId = byteAt(payload, 0) & 0x0F;
    if (p.frameType < 1 || p.frameType > 5)
        return refuse<FlvVideoPacket>(error, "bad video frame type");
    qsizetype at = 1;
    switch (p.codecId) {
    case FlvVideoPacket::SorensonH263:
    case FlvVideoPacket::ScreenVideo:
    case FlvVideoPacket::ScreenVideo2:
        break;
    case FlvVideoPacket::Vp6:
    case FlvVideoPacket::Vp6Alpha:
        // A command frame has no codec header, so `at` stays 1 and the size check is skipped.
        if (p.frameType == 5)
            break;
        if (payload.size() < 2)
            return refuse<FlvVideoPacket>(error, "cut VP6 header");
        p.vp6Adjustment = byteAt(payload, 1);
        at = 2;
        break;
    case FlvVideoPacket::Avc: {
        if (p.frameType == 5)
            break;
        if (payload.size() < 5)
            return refuse<FlvVideoPacket>(error, "cut AVC header");
        const quint8 type = byteAt(payload, 1);
        if (type > 2)
            return refuse<FlvVideoPacket>(error, "bad AVC packet type");
        p.kind = type == 0   ? FlvVideoPacket::Kind::SequenceHeader
                 : type == 2 ? FlvVideoPacket::Kind::EndOfSequence
                             : FlvVideoPacket::Kind::Frame;
        qint32 ct =
            (qint32(byteAt(payload, 2)) << 16) | (qint32(byteAt(payload, 3)) << 8) | byteAt(payload, 4);
        // The bytes FF FF D8 read as 16777176; taking away 16777216 gives -40 ms.
        if (ct & 0x800000)
            ct -= 0x1000000; // sign-extend the 24 bits
        p.compositionTime = ct;
        at = 5;
        break;
    }
    default:
        return refuse<FlvVideoPacket>(error, "unknown video codec");
    }
    if (p.frameType == 5)
        p.kind = FlvVideoPacket::Kind::Command;
    // The copy lets the packet outlive the payload view. A body that ends right after its header
    // passes with empty data.
    p.data = payload.sliced(at).toByteArray();
    return p;
}

std::optional<FlvAudioPacket> FlvPayloadReader::readAudio(QByteArrayView payload, QString* error) {
    if (payload.isEmpty())
        return refuse<FlvAudioPacket>(error, "empty audio body");
    static constexpr int kRates[4] = {5512, 11025, 22050, 44100};
    const quint8 head = byteAt(payload, 0);
    FlvAudioPacket p;
    p.format = head >> 4;
    // A head byte of 0xAF gives format 10, 44100 Hz, 16 bits and two channels; formats with a
    // fixed rate overwrite these values below.
    p.sampleRate = kRates[(head >> 2) & 3];
    p.bitsPerSample = (head & 2) ? 16 : 8;
    p.channels = (head & 1) ? 2 : 1;
    qsizetype at = 1;
    switch (p.format) {
    case FlvAudioPacket::PcmPlatform:
    case FlvAudioPacket::PcmLittleEndian:
    case FlvAudioPacket::Adpcm:
    case FlvAudioPacket::Mp3:
    case FlvAudioPacket::Nellymoser:
        break;
    case FlvAudioPacket::Nellymoser16k:
        p.sampleRate = 16000;
        p.channels = 1;
        break;
    case FlvAudioPacket::Nellymoser8k:
    case FlvAudioPacket::G711ALaw:
    case FlvAudioPacket::G711MuLaw:
        p.sampleRate = 8000;
        p.channels = 1;
        break;
    case FlvAudioPacket::Mp3_8k:
        p.sampleRate = 8000;
        break;
    case FlvAudioPacket::Speex:
        p.sampleRate = 16000;
        p.channels = 1;
        break;
    case FlvAudioPacket::Aac:
        if (payload.size() < 2)
            return refuse<FlvAudioPacket>(error, "cut AAC header");
        if (byteAt(payload, 1) > 1)
            return refuse<FlvAudioPacket>(error, "bad AAC packet type");
        // The rate and channels stay those of the head byte; the AudioSpecificConfig in data is
        // not parsed here.
        p.aacSequenceHeader = byteAt(payload, 1) == 0;
        at = 2;
        break;
    default:
        return refuse<FlvAudioPacket>(error, "unknown audio format");
    }
    p.data = payload.sliced(at).toByteArray();
    return p;
}

} // namespace brivo::media
