#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace brivo::server {

/// Safe look-up of served files: a request names one file inside one served folder of one of the
/// roots (the data folder first, then the read-only assets folder). The answer is the file's
/// canonical path, which must lie inside that folder of that root: names with separators, "." or
/// "..", hidden names and symbolic links that lead elsewhere are refused.
class FileRoots {
public:
    /// One decoded path segment that may name a served file.
    static bool isSafeName(const QString& name);
    /// Canonical path of roots[i]/folder/name for the first root that has it as a regular file.
    static std::optional<QString> resolve(const QStringList& roots, const QString& folder,
                                          const QString& name);
    /// Names of the regular files in folder over all roots (each once, sorted), for listings.
    static QStringList list(const QStringList& roots, const QString& folder);
    /// Content type by file extension.
    static QByteArray mimeType(const QString& fileName);
};

} // namespace brivo::server
