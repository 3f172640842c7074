/*
 * Turns uploaded bytes into files below the data folder and, for PNG and JPEG, puts two smaller
 * copies beside the original. store() does the recognising, decoding and encoding in memory before
 * it touches the disk, then hands the finished bytes to a Writer, so a bad picture leaves nothing
 * to clean up. filesOf() leads from a stored name back to its paths, and both the size count and
 * the removal rest on it. ensureVariants() fills in the copies for pictures that came into the
 * folder some other way.
 */
#include "server/web/UploadStore.h"

#include "server/storage/PasswordHash.h"
#include "server/web/WebLog.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace brivo::server {

namespace {

// ensureVariants() skips these names; otherwise a-small.png would get its own a-small-small.png on
// the next run. A picture whose own name happens to end this way gets no variants either.
bool isVariantName(const QString& base) {
    return base.endsWith(QLatin1String("-small")) || base.endsWith(QLatin1String("-med"));
}

// Reads a picture with its size checked before any pixel is decoded.
QImage readPicture(QIODevice* device) {
    QImageReader reader(device);
    // A size the reader cannot tell is refused just like a side of 4097. The null image returned
    // for both looks to the callers like a failed decode.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > UploadStore::kMaxPictureSide ||
        size.height() > UploadStore::kMaxPictureSide)
        return {};
    return reader.read();
}

// The variant as the bytes of its file; empty when it cannot be encoded.
QByteArray encodeVariant(const QImage& image, int side, const char* format) {
    // Pictures are only ever shrunk: with side 48, 300x200 becomes 48x32, while 40x30 keeps its
    // size and is merely encoded again.
    const QImage scaled = (image.width() > side || image.height() > side)
                              ? image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, format))
        return {};
    return bytes;
}

struct PendingFile {
    QString path;
    QByteArray bytes;
};

// The variants of a picture, named after its path (the base is the name before its last ".",
// as clients compute it).
std::optional<QList<PendingFile>> variantsOf(const QImage& image, const QString& imagePath) {
    // For photo.v2.PNG the base is photo.v2 and the copies are photo.v2-small.PNG and
    // photo.v2-med.PNG. The extension keeps its case in the names; only the choice of format
    // ignores it, and whatever is not png is encoded as JPEG.
    const QFileInfo info(imagePath);
    const QString ext = info.suffix();
    const char* format = ext.toLower() == QLatin1String("png") ? "PNG" : "JPEG";
    const QString base =
        info.dir().filePath(info.fileName().left(info.fileName().lastIndexOf(QLatin1Char('.'))));
    QList<PendingFile> files{
        {base + QStringLiteral("-small.") + ext, encodeVariant(image, UploadStore::kSmallSize, format)},
        {base + QStringLiteral("-med.") + ext, encodeVariant(image, UploadStore::kMediumSize, format)}};
    for (const PendingFile& f : files)
        if (f.bytes.isEmpty())
            return std::nullopt;
    return files;
}

UploadStore::Result refused(const QString& why) {
    return {{}, why, false, {}};
}

// Writes all files or none: what was written is removed again when one fails.
bool writeAll(const QList<PendingFile>& files, const UploadStore::Writer& write, QString* error) {
    // If the third of three writes fails, files 0 and 1 are removed. The failing file itself is
    // not touched here, so a Writer must leave nothing behind when it returns false.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (write(files[i].path, files[i].bytes, error))
            continue;
        for (qsizetype j = 0; j < i; ++j)
            QFile::remove(files[j].path);
        return false;
    }
    return true;
}

} // namespace

std::optional<UploadStore::Kind> UploadStore::sniff(const QByteArray& head) {
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return Kind::Png;
    if (head.startsWith("\xff\xd8\xff"))
        return Kind::Jpeg;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return Kind::Gif;
    // An FLV header is nine bytes long, so anything shorter is refused even with the right
    // signature.
    if (head.size() >= 9 && head.startsWith("FLV\x01"))
        return Kind::Flv;
    return std::nullopt;
}

QString UploadStore::extension(Kind kind) {
    // filesOf() accepts only these four spellings. A new kind needs its extension in that pattern
    // too, or its files could be neither counted nor removed.
    switch (kind) {
    case Kind::Png:
        return QStringLiteral("png");
    case Kind::Jpeg:
        return QStringLiteral("jpg");
    case Kind::Gif:
        return QStringLiteral("gif");
    case Kind::Flv:
        return QStringLiteral("flv");
    }
    return {};
}

bool UploadStore::writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // A full disk often shows only when the buffered bytes are flushed or the blocks allocated,
    // which QSaveFile::commit() does not report: both are checked before the file takes its name.
    QString failure;
    // The order matters: flush() moves Qt's buffer to the system, and fsync() can only push out
    // what the system already has. A short write counts as a failure as well.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        failure = file.errorString();
    else if (::fsync(file.handle()) != 0)
        failure = QString::fromLocal8Bit(std::strerror(errno));
    else if (file.commit())
        return true;
    else
        failure = file.errorString();
    if (error)
        *error = failure;
    file.cancelWriting();
    return false; // the temporary file goes with the QSaveFile
}

UploadStore::Result UploadStore::store(const QString& dataDir, const QByteArray& bytes, const Writer& write) {
    const auto kind = sniff(bytes);
    if (!kind)
        return refused(QStringLiteral("Only PNG, JPEG, GIF and FLV files are accepted."));
    // GIF and FLV are stored on their signature alone; only PNG and JPEG must decode.
    const bool picture = *kind == Kind::Png || *kind == Kind::Jpeg;
    QImage image;
    if (picture) {
        // QBuffer needs a non-const array. The copy shares its data with the upload, so no second
        // buffer is filled.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        image = readPicture(&buffer);
        if (image.isNull())
            return refused(QStringLiteral("The picture cannot be read."));
    }
    const QString name = QStringLiteral("u%1.%2").arg(PasswordHash::randomHex(12), extension(*kind));
    const QString folder = QDir(dataDir).filePath(picture ? QStringLiteral("images") : QStringLiteral("swf"));
    // The original goes in byte for byte, and the variants take their names from this same path,
    // which is how filesOf() finds them later.
    QList<PendingFile> files{{QDir(folder).filePath(name), bytes}};
    if (picture) {
        const auto variants = variantsOf(image, files.first().path);
        if (!variants)
            return refused(QStringLiteral("The picture cannot be read."));
        files += *variants;
    }
    // The upload itself was fine from here on: what fails is the server's storage.
    QString reason;
    if (!QDir().mkpath(folder))
        reason = QStringLiteral("cannot create ") + folder;
    else if (writeAll(files, write, &reason))
        return {name, {}, false, {}};
    // storageFailed tells the caller that the upload was acceptable; the uploader gets the general
    // text, and the system's reason travels separately for the log.
    return {{}, QStringLiteral("The server could not save the file. Try again later."), true, reason};
}

bool UploadStore::makeVariants(const QString& imagePath, const Writer& write) {
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QImage image = readPicture(&file);
    if (image.isNull())
        return false;
    const auto variants = variantsOf(image, imagePath);
    QString reason;
    return variants && writeAll(*variants, write, &reason);
}

int UploadStore::ensureVariants(const QString& folder) {
    int made = 0;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                               QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const QFileInfo info(QDir(folder).filePath(name));
        const QString base = name.left(name.lastIndexOf(QLatin1Char('.')));
        if (isVariantName(base))
            continue;
        const QString ext = info.suffix();
        // Both copies must exist for a picture to be skipped. With just one there, makeVariants()
        // writes both again.
        if (QFile::exists(QDir(folder).filePath(base + QStringLiteral("-small.") + ext)) &&
            QFile::exists(QDir(folder).filePath(base + QStringLiteral("-med.") + ext)))
            continue;
        if (makeVariants(info.filePath()))
            ++made;
        else
            qCWarning(lcWebServer) << "no variants for unreadable picture" << name;
    }
    return made;
}

QStringList UploadStore::filesOf(const QString& dataDir, const QString& fileName) {
    QStringList out;
    // Only names this store makes: a stored name never leads outside its folder.
    static const QRegularExpression stored(QStringLiteral("^u[0-9a-f]+\\.(png|jpg|gif|flv)$"));
    if (!stored.match(fileName).hasMatch())
        return out;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = fileName.left(dot), ext = fileName.mid(dot + 1);
    const QDir images(QDir(dataDir).filePath(QStringLiteral("images")));
    const QDir swf(QDir(dataDir).filePath(QStringLiteral("swf")));
    // The name does not say which folder was used, so each possible path is tried and only
    // existing files are kept. A GIF yields just its swf path, a PNG normally three paths below
    // images.
    for (const QString& path :
         {images.filePath(fileName), images.filePath(base + QStringLiteral("-small.") + ext),
          images.filePath(base + QStringLiteral("-med.") + ext), swf.filePath(fileName)})
        if (QFileInfo(path).isFile())
            out.append(path);
    return out;
}

qint64 UploadStore::storedBytes(const QString& dataDir, const QString& fileName) {
    qint64 bytes = 0;
    // The sum covers the original and its variants, so it is larger than the upload for a picture.
    for (const QString& path : filesOf(dataDir, fileName))
        bytes += QFileInfo(path).size();
    return bytes;
}

void UploadStore::remove(const QString& dataDir, const QString& fileName) {
    for (const QString& path : filesOf(dataDir, fileName))
        QFile::remove(path);
}

} // namespace brivo::server
