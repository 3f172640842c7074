#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace brivo::media {

/// Video tag body: U8 frameType(4) codecId(4), then by codec
///   2 Sorenson H.263, 3 Screen Video, 6 Screen Video 2: the frame
///   4 VP6, 5 VP6 with alpha: U8 crop adjustment, the frame (VP6 alpha starts with its U24 alpha offset)
///   7 AVC: U8 packetType (0 sequence header, 1 NAL units, 2 end of sequence), SI24 composition time, data
/// Frame type 5 is a command frame that carries no picture.
struct FlvVideoPacket {
    enum Codec : quint8 {
        SorensonH263 = 2,
        ScreenVideo = 3,
        Vp6 = 4,
        Vp6Alpha = 5,
        ScreenVideo2 = 6,
        Avc = 7
    };
    enum class Kind { Frame, SequenceHeader, EndOfSequence, Command };

    quint8 codecId = 0;
    quint8 frameType = 0;
    Kind kind = Kind::Frame;
    qint32 compositionTime = 0; ///< AVC only, milliseconds
    quint8 vp6Adjustment = 0;
    QByteArray data; ///< the codec's bytes (for an AVC sequence header, its configuration record)

    bool isKeyFrame() const { return frameType == 1; }
};

/// Audio tag body: U8 soundFormat(4) rate(2) size(1) channels(1), then by format
///   10 AAC: U8 packetType (0 AudioSpecificConfig, 1 raw frame), data
///   otherwise the codec's bytes.
/// Nellymoser 8/16 kHz, Speex, G.711 and MP3 8 kHz have fixed rates whatever the rate bits say.
struct FlvAudioPacket {
    enum Format : quint8 {
        PcmPlatform = 0,
        Adpcm = 1,
        Mp3 = 2,
        PcmLittleEndian = 3,
        Nellymoser16k = 4,
        Nellymoser8k = 5,
        Nellymoser = 6,
        G711ALaw = 7,
        G711MuLaw = 8,
        Aac = 10,
        Speex = 11,
        Mp3_8k = 14,
    };

    quint8 format = 0;
    int sampleRate = 0;
    int bitsPerSample = 16;
    int channels = 1;
    bool aacSequenceHeader = false;
    QByteArray data;
};

/// Splits FLV tag bodies (as RTMP audio and video messages carry them) into header and codec bytes.
class FlvPayloadReader {
public:
    /// nullopt with *error for an empty or cut body or an unknown codec.
    static std::optional<FlvVideoPacket> readVideo(QByteArrayView payload, QString* error = nullptr);
    static std::optional<FlvAudioPacket> readAudio(QByteArrayView payload, QString* error = nullptr);
};

} // namespace brivo::media
