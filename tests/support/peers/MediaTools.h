#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace brivo::interop {

/// The codec pairs the proofs use.
enum class MediaKind {
    SorensonSpeex, ///< Sorenson H.263 video, Speex 16 kHz mono
    H264Aac,       ///< H.264 baseline-ish, AAC 44.1 kHz
};

/// ffprobe's codec names for a kind's video and audio.
QString videoCodecName(MediaKind kind);
QString audioCodecName(MediaKind kind);

/// ffmpeg arguments of a synthetic source (test pattern + sine) encoded as kind, up to the output.
QStringList sourceArgs(MediaKind kind, double seconds, bool realTime = false);

/// Writes a short FLV of kind with ffmpeg; false with *error when ffmpeg fails.
bool makeMediaFile(const QString& path, MediaKind kind, double seconds, QString* error);

struct StreamInfo {
    QString type; ///< "video" or "audio"
    QString codec;
    double duration = -1;
    int frames = -1;
};
struct ProbeInfo {
    QList<StreamInfo> streams;
    double duration = -1;
    const StreamInfo* find(const QString& type) const;
};
/// Runs ffprobe on a file (with frame counting); false with *error when it fails.
bool probeFile(const QString& path, ProbeInfo& info, QString* error);

/// ffmpeg arguments that decode every frame of input and print one CRC line per frame.
QStringList decodeArgs(const QString& input);
/// From ffmpeg's framecrc text: per media type ("video"/"audio"), "size crc" of each decoded frame.
QMap<QString, QStringList> decodedFrames(const QByteArray& framecrc);

} // namespace brivo::interop
