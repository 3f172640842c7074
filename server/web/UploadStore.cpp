#include "server/web/UploadStore.h"

#include "server/storage/PasswordHash.h"
#include "server/web/WebLog.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

namespace brivo::server {

namespace {

bool isVariantName(const QString& base) {
    return base.endsWith(QLatin1String("-small")) || base.endsWith(QLatin1String("-med"));
}

// Reads a picture with its size checked before any pixel is decoded.
QImage readPicture(QIODevice* device) {
    QImageReader reader(device);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > UploadStore::kMaxPictureSide ||
        size.height() > UploadStore::kMaxPictureSide)
        return {};
    return reader.read();
}

bool writeVariant(const QImage& image, int side, const QString& path, const QByteArray& format) {
    const QImage scaled = (image.width() > side || image.height() > side)
                              ? image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : image;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !scaled.save(&file, format.constData()))
        return false;
    return file.commit();
}

} // namespace

std::optional<UploadStore::Kind> UploadStore::sniff(const QByteArray& head) {
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return Kind::Png;
    if (head.startsWith("\xff\xd8\xff"))
        return Kind::Jpeg;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return Kind::Gif;
    if (head.size() >= 9 && head.startsWith("FLV\x01"))
        return Kind::Flv;
    return std::nullopt;
}

QString UploadStore::extension(Kind kind) {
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

UploadStore::Result UploadStore::store(const QString& dataDir, const QByteArray& bytes) {
    const auto kind = sniff(bytes);
    if (!kind)
        return {{}, QStringLiteral("Only PNG, JPEG, GIF and FLV files are accepted.")};
    const bool picture = *kind == Kind::Png || *kind == Kind::Jpeg;
    if (picture) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        if (readPicture(&buffer).isNull())
            return {{}, QStringLiteral("The picture cannot be read.")};
    }
    const QString folder = QDir(dataDir).filePath(picture ? QStringLiteral("images") : QStringLiteral("swf"));
    if (!QDir().mkpath(folder))
        return {{}, QStringLiteral("The file cannot be stored.")};
    const QString name = QStringLiteral("u%1.%2").arg(PasswordHash::randomHex(12), extension(*kind));
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {{}, QStringLiteral("The file cannot be stored.")};
    if (picture && !makeVariants(path)) {
        QFile::remove(path);
        return {{}, QStringLiteral("The picture cannot be read.")};
    }
    return {name, {}};
}

bool UploadStore::makeVariants(const QString& imagePath) {
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QImage image = readPicture(&file);
    if (image.isNull())
        return false;
    const QFileInfo info(imagePath);
    const QString ext = info.suffix();
    const QByteArray format = ext.toLower() == QLatin1String("png") ? "PNG" : "JPEG";
    // The base is the name before its last ".", as clients compute it.
    const QString base =
        info.dir().filePath(info.fileName().left(info.fileName().lastIndexOf(QLatin1Char('.'))));
    return writeVariant(image, kSmallSize, base + QStringLiteral("-small.") + ext, format) &&
           writeVariant(image, kMediumSize, base + QStringLiteral("-med.") + ext, format);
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

} // namespace brivo::server
