#pragma once

#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace brivo {

/// One file sent to the web server's upload script that its name rule picks, as the multipart
/// field "Filedata", with the access token in a header (never in the address).
class FileUpload {
public:
    /// "/upload_swf.php" for names ending in ".gif" or ".flv" (case counts), else "/upload_image.php".
    static QString uploadPath(const QString& fileName);
    /// A local path as given, or the local file of a "file:" address (what file choosers answer).
    static QString localPath(const QString& pathOrUrl);
    /// Starts the upload; null when the file cannot be read. The reply belongs to `http`'s caller.
    static QNetworkReply* post(QNetworkAccessManager& http, const QString& pathOrUrl);
    struct Answer {
        /// The stored file's name; empty when the upload was refused.
        QString fileName;
        /// What to show for a refusal: the server's message (a full disk, a wrong kind of file),
        /// or a general refusal when it gave none.
        QString refusal;
    };
    static Answer answer(QNetworkReply& reply);
};

} // namespace brivo
