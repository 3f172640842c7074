/*
 * Cuts the extension or last element out of a name by text search alone.
 */
#include "util/PathUtils.h"

namespace brivo {

QString PathUtils::getFileExt(const QString& name) {
    // The query goes first, so "a.png?v=1.2" gives "png", not "2".
    const qsizetype query = name.indexOf(QLatin1Char('?'));
    const QString path = query < 0 ? name : name.left(query);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("jpg");
    return path.mid(dot + 1);
}

QString PathUtils::getFileName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace brivo
