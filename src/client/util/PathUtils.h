#pragma once

#include <QString>

namespace brivo {

/// Extension and last path element of a file name or address.
class PathUtils {
public:
    /// The text after the last "." of the part before the first "?"; "jpg" when there is no ".".
    static QString getFileExt(const QString& name);
    /// The text after the last "/", or the whole text when there is none.
    static QString getFileName(const QString& path);
};

} // namespace brivo
