#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace brivo::flv {

/// Tag types of an FLV file (the same ids as the RTMP message types of the payloads).
enum class TagType : quint8 { Audio = 8, Video = 9, ScriptData = 18 };

/// The 9-byte file header.
struct FlvHeader {
    quint8 version = 1;
    bool hasAudio = false;
    bool hasVideo = false;
    quint32 dataOffset = 9; ///< bytes from the file start to the first previous-tag-size field
};

/// One tag: its type, 32-bit millisecond timestamp, stream id (0 in files) and body.
struct FlvTag {
    TagType type = TagType::ScriptData;
    quint32 timestamp = 0;
    quint32 streamId = 0;
    QByteArray data;
    qint64 offset = 0; ///< where the tag header starts in the input (set by the reader)
};

/// Sizes of the fixed parts.
inline constexpr int kFlvHeaderSize = 9;
inline constexpr int kFlvTagHeaderSize = 11;
inline constexpr int kFlvPreviousTagSizeSize = 4;
inline constexpr quint32 kFlvMaxTagDataSize = 0xFFFFFF;

} // namespace brivo::flv
