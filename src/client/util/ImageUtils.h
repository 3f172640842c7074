#pragma once

#include <QString>

namespace brivo {

/// Addresses of the variants the web server keeps of an image file name. Flash-era kinds ("swf",
/// "gif", "flv") are served whole from /static/swf/; pictures from /images/ with a variant suffix.
class ImageUtils {
public:
    /// server + "/images/" + base + "-small." + ext (or the /static/swf/ address).
    static QString getSmallImageUrl(const QString& name);
    /// server + "/images/" + base + "-med." + ext (or the /static/swf/ address).
    static QString getMediumImageUrl(const QString& name);
    /// server + "/images/" + name + "." + ext (or the /static/swf/ address); the extension repeats.
    static QString getImageUrl(const QString& name);
    static QString getSmallImageFileName(const QString& name);
    static QString getMediumImageFileName(const QString& name);
    /// The text before the last ".", or the whole name.
    static QString getFileName(const QString& name);

private:
    static bool isStatic(const QString& ext);
    static QString server();
};

} // namespace brivo
