/*
 * Builds image addresses from a file name and the server address in Options. The extension chooses
 * between the static folder, where the name is used unchanged, and the image folder, where a
 * variant name is formed. The server address is read on each call, so a changed option takes
 * effect at once.
 */
#include "util/ImageUtils.h"

#include "chat/client/Options.h"
#include "util/PathUtils.h"

namespace brivo {

QString ImageUtils::server() {
    return Options::getInstance()->serverAddress();
}

bool ImageUtils::isStatic(const QString& ext) {
    // An exact, case-sensitive comparison with what getFileExt() returned.
    return ext == QLatin1String("swf") || ext == QLatin1String("gif") || ext == QLatin1String("flv");
}

QString ImageUtils::getFileName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a.b.png" gives "a.b".
    return dot < 0 ? name : name.left(dot);
}

QString ImageUtils::getSmallImageFileName(const QString& name) {
    // "cat.png" becomes "cat-small.png".
    return getFileName(name) + QStringLiteral("-small.") + PathUtils::getFileExt(name);
}

QString ImageUtils::getMediumImageFileName(const QString& name) {
    return getFileName(name) + QStringLiteral("-med.") + PathUtils::getFileExt(name);
}

QString ImageUtils::getSmallImageUrl(const QString& name) {
    if (isStatic(PathUtils::getFileExt(name)))
        return server() + QStringLiteral("/static/swf/") + name;
    return server() + QStringLiteral("/images/") + getSmallImageFileName(name);
}

QString ImageUtils::getMediumImageUrl(const QString& name) {
    if (isStatic(PathUtils::getFileExt(name)))
        return server() + QStringLiteral("/static/swf/") + name;
    return server() + QStringLiteral("/images/") + getMediumImageFileName(name);
}

QString ImageUtils::getImageUrl(const QString& name) {
    const QString ext = PathUtils::getFileExt(name);
    if (isStatic(ext))
        return server() + QStringLiteral("/static/swf/") + name;
    // "cat.png" is requested as "/images/cat.png.png".
    return server() + QStringLiteral("/images/") + name + QLatin1Char('.') + ext;
}

} // namespace brivo
