#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace brivo::server {

/// Stores uploaded pictures and videos under generated names and makes the picture variants.
/// PNG and JPEG go to DATA_DIR/images/ (served under "/images/") with NAME-small.EXT and NAME-med.EXT
/// beside them; GIF and FLV go to DATA_DIR/swf/ (served unchanged under "/static/swf/").
class UploadStore {
public:
    enum class Kind { Png, Jpeg, Gif, Flv };
    /// Longest side of the variants, in pixels.
    static constexpr int kSmallSize = 48;
    static constexpr int kMediumSize = 150;
    /// Pictures larger than this on either side are refused (decompression bombs).
    static constexpr int kMaxPictureSide = 4096;

    /// The kind from the first bytes, or nullopt for anything else.
    static std::optional<Kind> sniff(const QByteArray& head);
    static QString extension(Kind kind);

    struct Result {
        QString fileName; // set on success
        QString error;    // set on failure
    };
    /// Stores bytes under a fresh random name. Pictures must decode; their variants are made here.
    static Result store(const QString& dataDir, const QByteArray& bytes);
    /// Writes the small and medium variants next to a PNG or JPEG file.
    static bool makeVariants(const QString& imagePath);
    /// Makes the variants missing for the pictures of a folder; returns how many pictures it did.
    static int ensureVariants(const QString& folder);
};

} // namespace brivo::server
