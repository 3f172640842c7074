/*
 * Finds served files by name and lists them over an ordered set of root folders. Both resolve and
 * list first turn root and folder into one link-free path through canonicalFolder, and both hold
 * names to isSafeName. Nothing is kept between calls, so each answer reflects the disk at that
 * moment.
 */
#include "server/web/FileRoots.h"

#include <QDir>
#include <QFileInfo>

namespace brivo::server {

bool FileRoots::isSafeName(const QString& name) {
    // The leading-dot test covers ".", ".." and hidden names at once; the length is counted in
    // UTF-16 units.
    if (name.isEmpty() || name.size() > 255 || name.startsWith(QLatin1Char('.')))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

namespace {

// The canonical form of root/folder when it exists and lies inside the root.
QString canonicalFolder(const QString& root, const QString& folder) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(QDir(root).filePath(folder)).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing root or folder ends
    // here.
    if (canonicalRoot.isEmpty() || canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return {};
    // The added slash keeps siblings out: with root /data, /database begins with "/data" but not
    // with "/data/".
    if (canonical != canonicalRoot && !canonical.startsWith(canonicalRoot + QLatin1Char('/')))
        return {};
    return canonical;
}

} // namespace

std::optional<QString> FileRoots::resolve(const QStringList& roots, const QString& folder,
                                          const QString& name) {
    if (!isSafeName(name))
        return std::nullopt;
    for (const QString& root : roots) {
        if (root.isEmpty())
            continue;
        const QString dir = canonicalFolder(root, folder);
        if (dir.isEmpty())
            continue;
        const QFileInfo info(dir + QLatin1Char('/') + name);
        if (!info.exists() || !info.isFile())
            continue;
        // isFile follows links, so the link's target is compared with the folder; a target
        // elsewhere moves the search on to the next root.
        const QString canonical = info.canonicalFilePath();
        if (canonical.startsWith(dir + QLatin1Char('/')) && QFileInfo(canonical).isFile())
            return canonical;
    }
    return std::nullopt;
}

QStringList FileRoots::list(const QStringList& roots, const QString& folder) {
    QStringList names;
    for (const QString& root : roots) {
        if (root.isEmpty())
            continue;
        const QString dir = canonicalFolder(root, folder);
        if (dir.isEmpty())
            continue;
        for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
            if (isSafeName(name) && !names.contains(name))
                names.append(name);
        }
    }
    // Names arrive sorted per root only, so the merged list needs its own sort.
    names.sort();
    return names;
}

QByteArray FileRoots::mimeType(const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("png"))
        return "image/png";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return "image/jpeg";
    if (ext == QLatin1String("gif"))
        return "image/gif";
    if (ext == QLatin1String("flv"))
        return "video/x-flv";
    if (ext == QLatin1String("mp3"))
        return "audio/mpeg";
    if (ext == QLatin1String("swf"))
        return "application/x-shockwave-flash";
    return "application/octet-stream";
}

} // namespace brivo::server
