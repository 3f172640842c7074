/*
 * Answers the web side of the chat: static files, uploads, and the mail links for verifying an
 * address or choosing a new password. A RequestGuard accepts each connection and bounds it,
 * HttpFrontend passes the parsed request to handle(), and handle() picks a handler by path and
 * method. Handlers answer through the responder before they return, except for an accepted upload,
 * which is stored on a thread pool and answered later straight on the socket. Mail tokens are
 * first looked at and then used up in one transaction with the change they allow. Listeners for
 * HTTP and HTTPS can be open together and share the same routes.
 */
#include "server/web/WebServer.h"

#include "support/QueuedCall.h"

#include "server/storage/ChatStore.h"
#include "server/storage/PasswordHash.h"
#include "server/web/FileRoots.h"
#include "server/web/MailSpool.h"
#include "server/web/MultipartParser.h"
#include "server/web/RequestGuard.h"
#include "server/web/SmtpRelay.h"
#include "server/web/UploadStore.h"
#include "server/web/WebAuth.h"
#include "server/web/WebLog.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace brivo::server {

using Status = QHttpServerResponder::StatusCode;

/// Hands every parsed request to the WebServer; routing is ours, not the router's.
class HttpFrontend : public QAbstractHttpServer {
public:
    explicit HttpFrontend(WebServer& owner)
        : m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        // The responder lives only for this call, so a handler that answers later must keep the
        // socket instead, as handleUpload() does.
        QHttpServerResponder responder = makeResponder(request, socket);
        m_owner.handle(request, responder);
        // True tells Qt that the request is taken; missingHandler() is meant for requests declined
        // with false.
        return true;
    }
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        makeResponder(request, socket).write(Status::NotFound);
    }

private:
    WebServer& m_owner;
};

namespace {

// The same 64 MiB as the upper bound in uploadLimit(). With a lower value here, a large upload
// could be stored but not fetched again.
constexpr qint64 kMaxServedFileBytes = 64 * 1024 * 1024;
// Room for what surrounds the file in the form: boundary lines, part headers and the token field.
// With the default limit of 5 MiB the guard lets through 5242880 + 65536 = 5308416 bytes.
constexpr qint64 kMultipartOverhead = 64 * 1024;
constexpr qint64 kMailCooldownMs = 60 * 1000;
constexpr int kVerificationHours = 48;
constexpr int kRecoveryHours = 2;

// One mail per address per minute, whatever is asked; keeps the map from growing without end.
constexpr int kMaxCooldownEntries = 10000;

void writeJson(QHttpServerResponder& responder, const QJsonObject& object, Status status = Status::Ok) {
    responder.write(QJsonDocument(object).toJson(QJsonDocument::Compact),
                    {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}}, status);
}

void uploadError(QHttpServerResponder& responder, Status status, const QString& message) {
    writeJson(responder,
              {{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), message}},
              status);
}

// An answer written after the handler returned: a responder is good only while its request is.
void writeJsonLater(QTcpSocket* socket, Status status, const QJsonObject& object) {
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Only the three statuses used by handleUpload() have their own phrase. Another status would
    // go out with the last one, so extend this choice before passing a new code.
    const QByteArray reason = status == Status::Ok                    ? "OK"
                              : status == Status::InsufficientStorage ? "Insufficient Storage"
                                                                      : "Unsupported Media Type";
    // The connection may stay open for further requests, so Content-Length must be the exact
    // number of encoded bytes; the client finds the end of the answer by it.
    socket->write("HTTP/1.1 " + QByteArray::number(int(status)) + ' ' + reason +
                  "\r\nContent-Type: application/json\r\nCache-Control: no-store\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

void writeText(QHttpServerResponder& responder, const QByteArray& text, Status status = Status::Ok) {
    responder.write(text + "\n",
                    {{"Content-Type", "text/plain; charset=utf-8"}, {"Cache-Control", "no-store"}}, status);
}

void writePage(QHttpServerResponder& responder, const QString& title, const QString& bodyHtml,
               Status status = Status::Ok) {
    // The title is escaped here, but bodyHtml goes in as it is: a caller must escape any value it
    // puts there, as handleReset() does with the token. Both are filled in by one arg() call, so a
    // percent marker inside the title is not replaced by the body.
    const QByteArray html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                       "</head><body><h1>%1</h1>%2</body></html>\n")
            .arg(title.toHtmlEscaped(), bodyHtml)
            .toUtf8();
    // The token sits in the address: keep it out of referrers and caches.
    responder.write(html,
                    {{"Content-Type", "text/html; charset=utf-8"},
                     {"Cache-Control", "no-store"},
                     {"Referrer-Policy", "no-referrer"},
                     {"X-Frame-Options", "DENY"},
                     {"Content-Security-Policy", "default-src 'none'; form-action 'self'"}},
                    status);
}

// The store failed (full disk): the link stays valid for another try.
void notSaved(QHttpServerResponder& responder) {
    qCWarning(lcWebServer) << "a mail link could not be saved";
    writePage(responder, QStringLiteral("Not saved"),
              QStringLiteral("<p>The server could not save this right now. Open the link again later.</p>"),
              Status::ServiceUnavailable);
}

// Path segments after the base path, each percent-decoded on its own so "%2F" cannot join two.
std::optional<QStringList> segmentsOf(const QUrl& url, const QString& basePath) {
    // With the base path /chat, /chat/images/a%20b.png gives "images" and "a b.png", while /chat
    // alone lacks the slash and gives nullopt. The comparison uses the encoded path, so the base
    // path has to be in encoded form too.
    const QString encoded = url.path(QUrl::FullyEncoded);
    const QString prefix = basePath + QLatin1Char('/');
    if (!encoded.startsWith(prefix))
        return std::nullopt;
    QStringList segments;
    // Splitting comes before decoding. "a%2Fb" therefore stays one segment with a slash inside it
    // and does not change the segment count that handle() routes by. Empty segments are kept:
    // /chat/ gives one empty string, which matches no route.
    for (const QString& raw : encoded.mid(prefix.size()).split(QLatin1Char('/')))
        segments.append(QUrl::fromPercentEncoding(raw.toLatin1()));
    return segments;
}

QString formValue(const QUrlQuery& query, const QString& key) {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

// Nothing is served yet after construction; listen() and listenTls() open the sockets.
WebServer::WebServer(ChatStore& store, WebAuth& auth, const QString& assetsDir, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_auth(auth)
    , m_assetsDir(assetsDir)
    , m_http(std::make_unique<HttpFrontend>(*this))
    , m_mail(std::make_unique<MailSpool>(QDir(store.dataDir()).filePath(QStringLiteral("mail")))) {
    // Uploads are occasional: a couple of threads keep a burst of them from taking every core.
    m_uploads.setMaxThreadCount(2);
}

WebServer::~WebServer() {
    // The pooled jobs hold a pointer to this object, so it must not go away while one is still
    // running.
    m_uploads.waitForDone(); // their answers are dropped with this object
}

void WebServer::setBasePath(const QString& path) {
    // "/chat//" becomes "/chat" and "/" becomes empty, because segmentsOf() and baseUrl() add
    // their own slash. A base path that is not empty must begin with a slash, or no request would
    // match it.
    m_basePath = path;
    while (m_basePath.endsWith(QLatin1Char('/')))
        m_basePath.chop(1);
}

RequestGuard* WebServer::bindGuard(const QHostAddress& address, quint16 port) {
    // Shared start of both listeners. The missing variants are made before the port opens, so a
    // folder with many new pictures delays the start; a second listener finds them already there.
    const QString data = m_store.dataDir();
    for (const char* folder : {"images", "swf", "videoavatar", "mail"})
        QDir().mkpath(QDir(data).filePath(QLatin1String(folder)));
    // Pictures dropped into the data folder by hand get their variants too.
    UploadStore::ensureVariants(QDir(data).filePath(QStringLiteral("images")));

    auto* guard = new RequestGuard(m_http.get());
    guard->setMaxBodyBytes(uploadLimit() + kMultipartOverhead);
    // Must come before listen(), which hands acceptRetryMs to the accept loop it creates. The
    // other limits are read again for each connection.
    guard->setLimits(m_limits);
    if (!guard->listen(address, port)) {
        qCWarning(lcWebServer) << "cannot listen on" << address.toString() << port << guard->errorString();
        delete guard;
        return nullptr;
    }
    return guard;
}

bool WebServer::listen(const QHostAddress& address, quint16 port) {
    RequestGuard* guard = bindGuard(address, port);
    if (!guard)
        return false;
    m_http->bind(guard);
    m_guard = guard;
    m_address = address;
    // Asked from the guard and not taken from the argument, so that port 0, where the system picks
    // a free port, still gives working links.
    m_port = guard->serverPort();
    qCInfo(lcWebServer) << "web server at" << baseUrl();
    return true;
}

bool WebServer::listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls) {
    RequestGuard* guard = bindGuard(address, port);
    if (!guard)
        return false;
    // Has to be in place before the first connection is accepted, since the guard chooses between
    // a plain and a TLS socket at that moment.
    guard->setTlsConfiguration(tls);
    m_http->bind(guard);
    m_tlsGuard = guard;
    m_tlsAddress = address;
    m_tlsPort = guard->serverPort();
    qCInfo(lcWebServer) << "web server at" << baseUrl();
    return true;
}

void WebServer::setTlsConfiguration(const QSslConfiguration& tls) {
    // Replaces the configuration of an open HTTPS listener, for instance after a certificate
    // renewal. Without one the call does nothing, and the configuration is not kept for a later
    // listenTls().
    if (m_tlsGuard)
        m_tlsGuard->setTlsConfiguration(tls);
}

QString WebServer::baseUrl() const {
    // Once an HTTPS listener is open, links point to it even if plain HTTP is served as well.
    const bool secure = m_tlsGuard != nullptr;
    const QHostAddress address = secure ? m_tlsAddress : m_address;
    QString host = address.toString();
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4 || address.isNull())
        host = QStringLiteral("127.0.0.1");
    else if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("%1://%2:%3%4")
        .arg(secure ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(secure ? m_tlsPort : m_port)
        .arg(m_basePath);
}

qint64 WebServer::uploadLimit() const {
    // Read from the options on each call, so a changed setting works without a restart. A setting
    // of 0 becomes 1 byte, and 100 MiB becomes 64 MiB.
    return qBound(qint64(1), m_store.options().number(OptionKey::UploadMaxBytes, 5 * 1024 * 1024),
                  qint64(64) * 1024 * 1024);
}

QString WebServer::linkBase() const {
    // Never taken from the request's Host header, which the sender controls.
    QString base = m_store.options().text(OptionKey::MailLinkBase).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base.isEmpty() ? baseUrl() : base;
}

void WebServer::handle(const QHttpServerRequest& request, QHttpServerResponder& responder) {
    // Brings a changed upload limit to the guards. The current request has already passed under
    // the old value; the new one holds for the requests after it, and handleUpload() checks the
    // file against the current limit in any case.
    for (RequestGuard* guard : {m_guard, m_tlsGuard}) {
        if (guard)
            guard->setMaxBodyBytes(uploadLimit() + kMultipartOverhead);
    }
    const auto segments = segmentsOf(request.url(), m_basePath);
    if (!segments || segments->isEmpty())
        return responder.write(Status::NotFound);
    const QString first = segments->first();
    const int count = int(segments->size());
    // HEAD takes the same way as GET, so a handler does its full work for it too.
    const bool get = request.method() == QHttpServerRequest::Method::Get ||
                     request.method() == QHttpServerRequest::Method::Head;
    const bool post = request.method() == QHttpServerRequest::Method::Post;

    struct Folder {
        QStringList prefix;
        const char* folder;
    };
    // Maps the address to the folder on disk; the two can differ, as /static/swf does from swf. A
    // folder without an entry, such as mail, has no route.
    static const Folder folders[] = {
        {{QStringLiteral("images")}, "images"},
        {{QStringLiteral("static"), QStringLiteral("swf")}, "swf"},
        {{QStringLiteral("images-avatar")}, "images-avatar"},
        {{QStringLiteral("images-common")}, "images-common"},
        {{QStringLiteral("static"), QStringLiteral("videoavatar")}, "videoavatar"},
        {{QStringLiteral("sounds")}, "sounds"},
    };
    for (const Folder& f : folders) {
        // Exactly one segment may follow the prefix: /static/swf/a.flv has 2 + 1 = 3 and matches.
        // /images/x/y.png has one too many, matches no entry and ends as 404 below.
        if (count == f.prefix.size() + 1 && segments->mid(0, f.prefix.size()) == f.prefix) {
            if (!get)
                return responder.write(Status::MethodNotAllowed);
            return serveFile(QLatin1String(f.folder), segments->mid(f.prefix.size()), responder);
        }
    }
    if (count != 1)
        return responder.write(Status::NotFound);
    if (first == QLatin1String("predefined_avatars.php"))
        return get ? servePredefinedAvatars(responder) : responder.write(Status::MethodNotAllowed);
    if (first == QLatin1String("email_verification.php"))
        return get ? handleVerification(request, responder) : responder.write(Status::MethodNotAllowed);
    if (first == QLatin1String("send_recovery_mail.php"))
        return get ? handleRecovery(request, responder) : responder.write(Status::MethodNotAllowed);
    if (first == QLatin1String("reset_password.php"))
        return get || post ? handleReset(request, responder) : responder.write(Status::MethodNotAllowed);
    // Both addresses share one handler, because the content decides the kind and the folder, not
    // the address used.
    if (first == QLatin1String("upload_image.php") || first == QLatin1String("upload_swf.php"))
        return post ? handleUpload(request, responder) : responder.write(Status::MethodNotAllowed);
    responder.write(Status::NotFound);
}

void WebServer::serveFile(const QString& folder, const QStringList& segments,
                          QHttpServerResponder& responder) {
    QStringList roots{m_store.dataDir()};
    // Recordings exist only in the data folder; everything else may come from the assets.
    if (folder != QLatin1String("videoavatar"))
        roots.append(m_assetsDir);
    const auto path = FileRoots::resolve(roots, folder, segments.value(0));
    if (!path)
        return responder.write(Status::NotFound);
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return responder.write(Status::NotFound);
    // Checked before readAll(), which holds the whole file in memory while it is sent.
    if (file.size() > kMaxServedFileBytes)
        return responder.write(Status::InternalServerError);
    const QByteArray data = file.readAll();
    // Recordings are checked with the server again before each reuse; other files may be reused
    // for 300 seconds, so a replaced picture can show its old content for up to five minutes.
    const QByteArray cache = folder == QLatin1String("videoavatar") ? "no-cache" : "public, max-age=300";
    responder.write(data, {{"Content-Type", FileRoots::mimeType(*path)},
                           {"X-Content-Type-Options", "nosniff"},
                           {"Cache-Control", cache}});
}

void WebServer::servePredefinedAvatars(QHttpServerResponder& responder) {
    QJsonArray list;
    for (const QString& name :
         FileRoots::list({m_store.dataDir(), m_assetsDir}, QStringLiteral("images-avatar"))) {
        // Lower-cased for the comparison only: A.PNG is listed, and under its own spelling.
        const QString ext = QFileInfo(name).suffix().toLower();
        if (ext == QLatin1String("png") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") ||
            ext == QLatin1String("gif"))
            list.append(name);
    }
    responder.write(QJsonDocument(list).toJson(QJsonDocument::Compact),
                    {{"Content-Type", "application/json"}, {"Cache-Control", "no-cache"}});
}

void WebServer::handleUpload(const QHttpServerRequest& request, QHttpServerResponder& responder) {
    const auto boundary = MultipartParser::boundary(request.value("Content-Type"));
    if (!boundary)
        return uploadError(responder, Status::BadRequest, QStringLiteral("Expected a multipart form."));
    const auto parts = MultipartParser::parse(request.body(), *boundary);
    if (!parts)
        return uploadError(responder, Status::BadRequest, QStringLiteral("The form is malformed."));

    // The token can come from three places, and later ones win: the query, then the X-Access-Token
    // header, then a form field named token. An empty form field replaces the others as well and
    // ends in 401.
    QString token = request.query().queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if (const QByteArray header = request.value("X-Access-Token"); !header.isEmpty())
        token = QString::fromUtf8(header);
    const MultipartParser::Part* file = nullptr;
    for (const auto& part : *parts) {
        if (!part.hasFileName && part.name == QLatin1String("token"))
            token = QString::fromUtf8(part.data).trimmed();
        else if (part.hasFileName && !file)
            file = &part;
    }
    const auto userId = token.isEmpty() ? std::nullopt : m_auth.userIdForToken(token);
    if (!userId)
        return uploadError(responder, Status::Unauthorized, QStringLiteral("Please log in first."));
    if (!file)
        return uploadError(responder, Status::BadRequest, QStringLiteral("No file in the form."));
    if (file->data.size() > uploadLimit())
        return uploadError(responder, Status::PayloadTooLarge, QStringLiteral("The file is too large."));
    // store() makes the same check, but doing it here answers a wrong type at once and does not
    // occupy a pool thread.
    if (!UploadStore::sniff(file->data))
        return uploadError(responder, Status::UnsupportedMediaType,
                           QStringLiteral("Only PNG, JPEG, GIF and FLV files are accepted."));
    // A quota of 0 or less means none. Only the file itself counts here, since its variants do not
    // exist yet; the size recorded afterwards includes them and weighs on the next upload.
    if (m_uploadQuota > 0 && m_store.uploads().bytesOf(*userId) + file->data.size() > m_uploadQuota)
        return uploadError(
            responder, Status::PayloadTooLarge,
            QStringLiteral("Your uploads take all the space you have. Nothing more can be stored."));
    // Decoding, scaling and writing happen on the upload pool; the answer is written on this
    // thread when they are done, unless the uploader went meanwhile.
    QPointer<QTcpSocket> socket = responder.socket();
    // The job takes copies of all it needs, because the request, the form parts and the responder
    // are gone by the time it runs. The store is not used on the pool thread; even the data folder
    // is looked up beforehand.
    pooledCall(m_uploads, [this, socket, user = *userId, dataDir = m_store.dataDir(), bytes = file->data,
                           write = m_writeFile] {
        const UploadStore::Result stored = UploadStore::store(dataDir, bytes, write);
        // Back on the server's thread, where the store and the socket may be used again. The
        // QPointer has turned null if the socket was deleted in the meantime.
        queuedCall(this, [this, socket, user, dataDir, stored] {
            if (stored.storageFailed)
                qCWarning(lcWebServer) << "upload by user" << user << "not stored:" << stored.reason;
            else if (!stored.fileName.isEmpty())
                qCInfo(lcWebServer) << "upload by user" << user << "stored as" << stored.fileName;
            // Counted against the account, and removed with a guest's; a guest gone
            // meanwhile leaves nothing behind.
            if (!stored.fileName.isEmpty() &&
                (!m_store.users().byId(user) ||
                 !m_store.uploads().add(user, stored.fileName,
                                        UploadStore::storedBytes(dataDir, stored.fileName),
                                        QDateTime::currentDateTimeUtc()))) {
                // Reached when the account is gone or the upload could not be recorded. A file
                // without a record would count against nobody and never be removed with its owner,
                // so it goes again together with its variants.
                UploadStore::remove(dataDir, stored.fileName);
                if (socket)
                    writeJsonLater(
                        socket, Status::InsufficientStorage,
                        {{QStringLiteral("status"), QStringLiteral("error")},
                         {QStringLiteral("message"),
                          QStringLiteral("The server could not save the file. Try again later.")}});
                return;
            }
            // The uploader has left, but the file is stored and recorded by now and stays with the
            // account.
            if (!socket)
                return;
            // The signature was right if we get here, so a failure is either the storage (507) or
            // a picture that does not decode (415).
            if (stored.fileName.isEmpty())
                return writeJsonLater(
                    socket, stored.storageFailed ? Status::InsufficientStorage : Status::UnsupportedMediaType,
                    {{QStringLiteral("status"), QStringLiteral("error")},
                     {QStringLiteral("message"), stored.error}});
            writeJsonLater(socket, Status::Ok,
                           {{QStringLiteral("status"), QStringLiteral("ok")},
                            {QStringLiteral("filename"), stored.fileName}});
        });
    });
}

bool WebServer::mailCooldownPassed(const QString& key) {
    // A true result also books the slot, so ask only when a mail is about to be considered. After
    // a mail at 0 ms, a call at 59999 ms is refused and one at 60000 ms passes; refused calls do
    // not extend the wait.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_lastMailAt.size() > kMaxCooldownEntries) {
        // Only expired entries are dropped, because removing a fresh one would permit a second
        // mail too early. The map can therefore exceed the bound while many addresses are active
        // within one minute.
        for (auto it = m_lastMailAt.begin(); it != m_lastMailAt.end();)
            it = now - it.value() >= kMailCooldownMs ? m_lastMailAt.erase(it) : std::next(it);
    }
    const auto it = m_lastMailAt.constFind(key);
    if (it != m_lastMailAt.cend() && now - it.value() < kMailCooldownMs)
        return false;
    m_lastMailAt.insert(key, now);
    return true;
}

void WebServer::deliver(const MailSpool::Message& message) {
    const QByteArray text = MailSpool::compose(message);
    // compose() gives an empty text when a header value holds a line break; such a message is
    // neither sent nor spooled.
    if (text.isEmpty())
        return;
    const QString host = m_store.options().text(OptionKey::SmtpHost).trimmed();
    if (host.isEmpty()) {
        m_mail->writeText(text);
        return;
    }
    // Bounded before the cast to 16 bits, which would otherwise wrap: 70000 becomes 65535, not
    // 4464.
    const auto port =
        quint16(qBound(qint64(1), m_store.options().number(OptionKey::SmtpPort, 25), qint64(65535)));
    auto* relay = new SmtpRelay(host, port, this);
    // Connected before send(), so that an early failure is not missed. The relay is released with
    // deleteLater() because this code runs inside its own signal.
    connect(relay, &SmtpRelay::finished, this, [this, relay, text](bool ok) {
        // A message the relay did not take goes to the spool, so it is never lost.
        if (!ok)
            m_mail->writeText(text);
        relay->deleteLater();
    });
    relay->send(message.from, message.to, text);
}

void WebServer::handleVerification(const QHttpServerRequest& request, QHttpServerResponder& responder) {
    const QUrlQuery query = request.query();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // One address serves two steps: with a token it confirms the e-mail address, without one it
    // sends the link.
    if (query.hasQueryItem(QStringLiteral("token"))) {
        const QString token = formValue(query, QStringLiteral("token"));
        const auto purpose = MailTokenStore::Purpose::Verification;
        // peek() finds the user without using up the token. The account is checked too, as it may
        // have been deleted since the mail went out.
        const auto userId = m_store.mailTokens().peek(token, purpose, now);
        if (!userId || !m_store.users().byId(*userId))
            return writePage(responder, QStringLiteral("Link not valid"),
                             QStringLiteral("<p>This link is not valid any more.</p>"), Status::BadRequest);
        // Used up only together with the change, so a failing store leaves the link working.
        if (!m_store.database().transaction([&] {
                return m_store.mailTokens().consume(token, purpose, now) &&
                       m_store.users().setVerified(*userId, true);
            }))
            return notSaved(responder);
        qCInfo(lcWebServer) << "e-mail address verified for user" << *userId;
        // Sent only after the transaction has succeeded, so listeners find the changed account in
        // the store.
        emit emailVerified(*userId);
        return writePage(responder, QStringLiteral("Address verified"),
                         QStringLiteral("<p>Your e-mail address is verified. You can log in now.</p>"));
    }
    const QString email = formValue(query, QStringLiteral("email")).trimmed();
    const auto userId = m_store.users().idByEmail(email);
    if (userId && mailCooldownPassed(QStringLiteral("verify:") + email.toCaseFolded())) {
        const auto user = m_store.users().byId(*userId);
        // An account that is already verified gets no token and thus no mail, though its cooldown
        // has started. The token lasts 48 * 3600 = 172800 seconds.
        const QString token = user && !user->value(QStringLiteral("verified")).toBool()
                                  ? m_store.mailTokens().issue(*userId, MailTokenStore::Purpose::Verification,
                                                               now.addSecs(kVerificationHours * 3600), now)
                                  : QString();
        if (!token.isEmpty()) {
            const QString login = user->value(QStringLiteral("login")).toString();
            // The mail goes to the address stored with the account, not to the text typed into the
            // request.
            deliver({m_store.options().text(OptionKey::MailFrom),
                     user->value(QStringLiteral("email")).toString(),
                     QStringLiteral("Please verify your e-mail address"),
                     QStringLiteral("Hello %1,\n\nplease open this link to verify your e-mail address:\n\n"
                                    "%2/email_verification.php?token=%3\n\nThe link works once and for %4 "
                                    "hours.\n")
                         .arg(login, linkBase(), token)
                         .arg(kVerificationHours)});
        }
    }
    // The same answer whether or not the address belongs to an account.
    writeText(responder, "If the address belongs to an account, a message is on its way.");
}

void WebServer::handleRecovery(const QHttpServerRequest& request, QHttpServerResponder& responder) {
    const QString email = formValue(request.query(), QStringLiteral("email")).trimmed();
    const auto userId = m_store.users().idByEmail(email);
    // Same order as in handleVerification(), but with its own prefix, so a verification mail does
    // not hold back a recovery mail within the same minute.
    if (userId && mailCooldownPassed(QStringLiteral("recover:") + email.toCaseFolded())) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto user = m_store.users().byId(*userId);
        // Issued whether or not the address is verified, and valid for 2 * 3600 = 7200 seconds.
        const QString token = m_store.mailTokens().issue(*userId, MailTokenStore::Purpose::Recovery,
                                                         now.addSecs(kRecoveryHours * 3600), now);
        if (user && !token.isEmpty()) {
            deliver(
                {m_store.options().text(OptionKey::MailFrom), user->value(QStringLiteral("email")).toString(),
                 QStringLiteral("Choose a new chat password"),
                 QStringLiteral("Hello %1,\n\n%2\n\n%3/reset_password.php?token=%4\n\nThe link works once "
                                "and for %5 hours. If you did not ask for it, ignore this message.\n")
                     .arg(user->value(QStringLiteral("login")).toString(),
                          m_store.options().text(QStringLiteral("recovery_text")), linkBase(), token)
                     .arg(kRecoveryHours)});
        }
    }
    // Must stay identical for known and unknown addresses and during the cooldown, or the answer
    // would tell who has an account.
    writeText(responder, "If the address belongs to an account, a message is on its way.");
}

void WebServer::handleReset(const QHttpServerRequest& request, QHttpServerResponder& responder) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto invalid = [&responder] {
        writePage(responder, QStringLiteral("Link not valid"),
                  QStringLiteral("<p>This link is not valid any more.</p>"), Status::BadRequest);
    };
    // GET only shows the form and leaves the token unused, so the page can be reloaded. The form
    // posts to a relative address, which works under any base path, and carries the token along in
    // a hidden field.
    if (request.method() != QHttpServerRequest::Method::Post) {
        const QString token = formValue(request.query(), QStringLiteral("token"));
        if (!m_store.mailTokens().peek(token, MailTokenStore::Purpose::Recovery, now))
            return invalid();
        return writePage(
            responder, QStringLiteral("New password"),
            QStringLiteral("<form method=\"post\" action=\"reset_password.php\">"
                           "<input type=\"hidden\" name=\"token\" value=\"%1\">"
                           "<p><label>New password <input type=\"password\" name=\"password\"></label></p>"
                           "<p><label>Again <input type=\"password\" name=\"confirm\"></label></p>"
                           "<p><button type=\"submit\">Save</button></p></form>")
                .arg(token.toHtmlEscaped()));
    }
    QByteArray form = request.body();
    // Must happen before the percent-decoding: a typed space arrives as "+", a typed plus as
    // "%2B". Done afterwards, it would turn real plus signs in a password into spaces.
    form.replace('+', ' ');
    const QUrlQuery fields(QString::fromUtf8(form));
    const QString token = formValue(fields, QStringLiteral("token"));
    const QString password = formValue(fields, QStringLiteral("password"));
    if (!m_store.mailTokens().peek(token, MailTokenStore::Purpose::Recovery, now))
        return invalid();
    // A rejected password does not use up the token, so the same link can be opened again until it
    // expires.
    if (password.isEmpty() || password.size() > 200 ||
        password != formValue(fields, QStringLiteral("confirm")))
        return writePage(responder, QStringLiteral("New password"),
                         QStringLiteral("<p>The two passwords must be the same and not empty. Open the link "
                                        "again to retry.</p>"),
                         Status::BadRequest);
    const auto userId = m_store.mailTokens().peek(token, MailTokenStore::Purpose::Recovery, now);
    if (!userId || !m_store.users().byId(*userId))
        return invalid();
    if (!m_store.database().transaction([&] {
            // The token is used up first, and the password is set only if that worked.
            // setPassword() gets the digest of the typed password, not the password itself.
            return m_store.mailTokens().consume(token, MailTokenStore::Purpose::Recovery, now) &&
                   m_store.users().setPassword(*userId, PasswordHash::clientDigest(password));
        }))
        return notSaved(responder);
    qCInfo(lcWebServer) << "password reset through mail link for user" << *userId;
    writePage(responder, QStringLiteral("Password changed"),
              QStringLiteral("<p>Your password is changed. You can log in with it now.</p>"));
}

} // namespace brivo::server
