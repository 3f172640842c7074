/*
 * Sends a local file to the web server as a multipart form and reads the reply. post() picks the
 * script, attaches the token and returns the running request; once that has finished, the caller
 * passes it to answer(), which gives either a stored name or a refusal text.
 */
#include "views/settings/FileUpload.h"

#include "chat/client/Options.h"
#include "rtmp/Transport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace brivo {

namespace {
// Property on the reply itself that carries the certificate error from the handler in post() to
// answer().
constexpr const char* TLS_FAILURE = "brivoTlsFailure";
} // namespace

QString FileUpload::uploadPath(const QString& fileName) {
    // The comparison is exact: "a.gif" goes to the first script, "a.GIF" to the second.
    const QString tail = fileName.right(4);
    return tail == QLatin1String(".gif") || tail == QLatin1String(".flv")
               ? QStringLiteral("/upload_swf.php")
               : QStringLiteral("/upload_image.php");
}

QString FileUpload::localPath(const QString& pathOrUrl) {
    const QUrl url(pathOrUrl);
    return url.isLocalFile() ? url.toLocalFile() : pathOrUrl;
}

QNetworkReply* FileUpload::post(QNetworkAccessManager& http, const QString& pathOrUrl) {
    const QString path = localPath(pathOrUrl);
    auto file = std::make_unique<QFile>(path);
    // Nothing has been sent yet, and the unique_ptr frees the file on this return.
    if (path.isEmpty() || !file->open(QIODevice::ReadOnly))
        return nullptr;
    const QString name = QFileInfo(path).fileName();
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    // A quote inside the name would end the quoted filename early, so quotes are removed.
    part.setHeader(
        QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"Filedata\"; filename=\"%1\"").arg(QString(name).remove(u'"')));
    part.setBodyDevice(file.get());
    // The upload reads the file after post() returns. The form owns the file and later the reply
    // owns the form, so deleting the reply frees all three.
    file.release()->setParent(form);
    form->append(part);
    QNetworkRequest request(QUrl(Options::getInstance()->serverAddress() + uploadPath(name)));
    request.setRawHeader("X-Access-Token", Options::getInstance()->accessToken().toUtf8());
    QNetworkReply* reply = http.post(request, form);
    form->setParent(reply);
    // A certificate that does not verify ends the upload; the user hears why.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError>& errors) {
        // Only records the reason; without a call to ignoreSslErrors() Qt ends the connection.
        reply->setProperty(TLS_FAILURE, rtmp::Transport::describe(errors, reply->url().host()));
    });
    return reply;
}

FileUpload::Answer FileUpload::answer(QNetworkReply& reply) {
    if (const QString tls = reply.property(TLS_FAILURE).toString(); !tls.isEmpty())
        return {{}, tls};
    // A body that is not a JSON object gives an empty one, which ends in the general refusal.
    const QJsonObject o = QJsonDocument::fromJson(reply.readAll()).object();
    const QString name = o.value(QStringLiteral("filename")).toString();
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("ok") && !name.isEmpty())
        return {name, {}};
    const QString message = o.value(QStringLiteral("message")).toString().trimmed();
    return {{},
            message.isEmpty() ? QCoreApplication::translate("FileUpload", "The upload was not accepted.")
                              : message.left(200)};
}

} // namespace brivo
