#pragma once

#include "server/storage/Id.h"
#include "server/web/RequestGuard.h"
#include "support/WorkerPool.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>

#include "server/web/MailSpool.h"
#include "server/web/UploadStore.h"

class QHttpServerRequest;
class QHttpServerResponder;

namespace brivo::server {

class ChatStore;
class WebAuth;
class HttpFrontend;
class RequestGuard;

/// The HTTP side of brivo-server, under one base path (default "/server"):
///   GET  /images/F, /static/swf/F, /images-avatar/F, /images-common/F, /static/videoavatar/F
///        (query ignored), /sounds/F             files of DATA_DIR/<folder> (/static/swf/ is DATA_DIR/swf),
///                                             then of the assets folder (recordings: data folder only)
///   GET  /predefined_avatars.php                JSON array of the predefined avatar file names
///   GET  /email_verification.php?email=A        mails a verification link to a member's address
///   GET  /email_verification.php?token=T        the link: marks the account verified
///   GET  /send_recovery_mail.php?email=A        mails a password-reset link
///   GET  /reset_password.php?token=T            the link: a form for the new password
///   POST /reset_password.php (token, password, confirm; form-urlencoded)
///   POST /upload_image.php, /upload_swf.php     multipart upload of one file
/// Mail goes to DATA_DIR/mail/ as .eml files, or to the SMTP relay of the options smtp_host/smtp_port;
/// the links in it start with the option mail_link_base (default: this server's own address).
/// Uploads need an access token of a live session: multipart field "token", header "X-Access-Token" or
/// query "token". The file is the first part with a filename; it must be PNG, JPEG, GIF or FLV by its
/// first bytes and at most the option upload_max_bytes (5 MiB by default). The answer is JSON
/// {"status":"ok","filename":NAME} or {"status":"error","message":TEXT}; a file the server could not
/// write (full disk) is answered 507 and nothing of it is kept. Pictures are decoded, scaled and
/// written on a worker pool, never on the thread that serves the chat. Everything else is a bare
/// status code. No request can read outside DATA_DIR's served folders and the assets folder.
class WebServer : public QObject {
    Q_OBJECT
public:
    /// Files come from the store's data folder, then from assetsDir (read-only fallback, may be "").
    WebServer(ChatStore& store, WebAuth& auth, const QString& assetsDir, QObject* parent = nullptr);
    ~WebServer() override;

    /// Listens on address:port (0 picks a free port). False when the port cannot be bound.
    bool listen(const QHostAddress& address, quint16 port);
    /// HTTPS on address:port, beside (or instead of) listen(): the same paths, over TLS.
    bool listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls);
    /// Connections accepted from now on use this (a renewed certificate); open ones keep theirs.
    void setTlsConfiguration(const QSslConfiguration& tls);
    quint16 tlsPort() const { return m_tlsPort; }
    /// Connection caps and time-outs (before listen()).
    void setConnectionLimits(const RequestGuard::Limits& limits) { m_limits = limits; }
    /// The bound port (0 before listen()).
    quint16 port() const { return m_port; }
    /// The web server address clients use, e.g. "http://127.0.0.1:8080/server"; the HTTPS one
    /// ("https://...") when HTTPS is served.
    QString baseUrl() const;
    QString basePath() const { return m_basePath; }
    /// Changes the base path (before listen()); "" serves at the root.
    void setBasePath(const QString& path);
    /// What one account may keep of uploaded files (0: no bound).
    void setUploadQuota(qint64 bytes) { m_uploadQuota = bytes; }
    /// How uploads are written to disk; tests put a failing one here, as a full disk would be.
    void setFileWriter(UploadStore::Writer write) { m_writeFile = std::move(write); }

signals:
    /// An account's e-mail address was verified through its link.
    void emailVerified(Id userId);

private:
    friend class HttpFrontend;
    void handle(const QHttpServerRequest& request, QHttpServerResponder& responder);
    void serveFile(const QString& folder, const QStringList& segments, QHttpServerResponder& responder);
    void servePredefinedAvatars(QHttpServerResponder& responder);
    void handleUpload(const QHttpServerRequest& request, QHttpServerResponder& responder);
    void handleVerification(const QHttpServerRequest& request, QHttpServerResponder& responder);
    void handleRecovery(const QHttpServerRequest& request, QHttpServerResponder& responder);
    void handleReset(const QHttpServerRequest& request, QHttpServerResponder& responder);
    bool mailCooldownPassed(const QString& key);
    /// Sends through the SMTP relay when the option smtp_host names one, else (or when it fails) spools.
    void deliver(const MailSpool::Message& message);
    QString linkBase() const;
    qint64 uploadLimit() const;

    ChatStore& m_store;
    WebAuth& m_auth;
    QString m_assetsDir;
    QString m_basePath = QStringLiteral("/server");
    QHostAddress m_address;
    quint16 m_port = 0;
    QHostAddress m_tlsAddress;
    quint16 m_tlsPort = 0;
    RequestGuard::Limits m_limits;
    std::unique_ptr<HttpFrontend> m_http;
    RequestGuard* m_guard = nullptr;    // owned by m_http once bound
    RequestGuard* m_tlsGuard = nullptr; // likewise
    /// A guard listening on address:port, bound to the HTTP server; null when it cannot listen.
    RequestGuard* bindGuard(const QHostAddress& address, quint16 port);
    std::unique_ptr<MailSpool> m_mail;
    UploadStore::Writer m_writeFile = UploadStore::writeWhole;
    WorkerPool m_uploads;
    qint64 m_uploadQuota = 0;
    QHash<QString, qint64> m_lastMailAt; // address -> ms since epoch, against mail floods
};

} // namespace brivo::server
