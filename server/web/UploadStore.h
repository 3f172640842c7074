#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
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

    /// Writes one file whole or not at all; false with the system's reason in *error.
    using Writer = std::function<bool(const QString& path, const QByteArray& bytes, QString* error)>;
    /// The writer used unless another is given: QSaveFile (a temporary file renamed when complete).
    static bool writeWhole(const QString& path, const QByteArray& bytes, QString* error);

    struct Result {
        QString fileName;           // set on success
        QString error;              // set on failure, for the uploader
        bool storageFailed = false; // the upload was fine but could not be written
        QString reason;             // the system's reason of a storage failure, for the log
    };
    /// Stores bytes under a fresh random name. Pictures must decode; their variants are made here.
    /// On failure nothing of the upload is left in the folder.
    static Result store(const QString& dataDir, const QByteArray& bytes, const Writer& write = writeWhole);
    /// Writes the small and medium variants next to a PNG or JPEG file (both or neither).
    static bool makeVariants(const QString& imagePath, const Writer& write = writeWhole);
    /// The files of one stored upload (the file and its variants) that exist now.
    static QStringList filesOf(const QString& dataDir, const QString& fileName);
    /// Bytes those files take.
    static qint64 storedBytes(const QString& dataDir, const QString& fileName);
    /// Removes them.
    static void remove(const QString& dataDir, const QString& fileName);
    /// Makes the variants missing for the pictures of a folder; returns how many pictures it did.
    static int ensureVariants(const QString& folder);
};

} // namespace brivo::server
